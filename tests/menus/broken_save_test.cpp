/*
 * Writes damaged settings and key bindings to the save slots, then plays the program's start
 * through to free play with the default keys. The helpers build the records, writeControls and
 * writeMainSave put them in their slots, and the test goes through its cases in a loop. Every pass
 * stands for a new run of the program, so the earlier game and the statics are cleared first, and
 * the saves are written before the title screen is up.
 */
#include "MenusFixture.h"

#include "FreeplayState.h"
#include "support/TraceCapture.h"

#include "flixel/sound/FlxSoundFrontEnd.h"
#include "input/FlxKey.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Save files the game cannot be played with as they stand (a mod wrote them, or a person): the
// game still starts, and the player reaches the menus with keys that work.
namespace {

using Bindings = std::map<std::string, std::vector<int>>;

// The key-binding slot holding `bindings` as its map.
void writeControls(const Dynamic& bindings) {
    FlxSave slot;
    ASSERT_TRUE(slot.bind(ClientPrefs::CONTROLS_SLOT, ClientPrefs::SAVE_PATH));
    slot.data.asObject().set("customControls", bindings);
    ASSERT_TRUE(slot.flush());
}

// The value comes from a function called anew for every action, so no two bindings share one
// array. The action names are those in keyBinds at the time of the call.
Dynamic everyBinding(const std::function<Dynamic()>& value) {
    Dynamic map = Dynamic::map();
    for (const auto& [action, codes] : ClientPrefs::keyBinds) map.asMap().set(Dynamic(action), value());
    return map;
}

Dynamic codes(std::vector<Dynamic> items) { return Dynamic::array(std::move(items)); }

// Every key the settings, the scores and the menus keep in the main slot, of a kind it never has.
Dynamic wrongKinds(bool withFlashing) {
    Dynamic record = Dynamic::object();
    DynObject& data = record.asObject();
    for (const char* key : {"downScroll", "middleScroll", "opponentStrums", "showFPS", "globalAntialiasing",
                            "noteSplashes", "lowQuality", "shaders", "camZooms", "hideHud", "ghostTapping", "scoreZoom",
                            "noReset", "controllerMode", "checkForUpdates", "comboStacking", "mute", "fullscreen"})
        data.set(key, Dynamic("junk"));
    for (const char* key : {"framerate", "noteOffset", "ratingOffset", "sickWindow", "goodWindow", "badWindow",
                            "henchmenDeath", "healthBarAlpha", "safeFrames", "hitsoundVolume", "volume"})
        data.set(key, codes({Dynamic(1), Dynamic("2")}));
    for (const char* key : {"timeBarType", "pauseMusic"}) data.set(key, Dynamic::object());
    data.set("arrowHSV", Dynamic("junk"));
    data.set("comboOffset", Dynamic(7));
    data.set("gameplaySettings", Dynamic("junk"));
    data.set("achievementsMap", Dynamic("junk"));
    data.set("weekCompleted", codes({Dynamic("tutorial")}));
    data.set("songScores", Dynamic("junk"));
    data.set("weekScores", Dynamic(5));
    data.set("songRating", codes({Dynamic(0.5)}));
    // The warning is skipped when this key exists, even with junk in it, so the flag decides
    // whether a case expects the warning screen.
    if (withFlashing) data.set("flashing", Dynamic("junk"));
    return record;
}

class BrokenSave : public MenusTest {};

}  // namespace

TEST_F(BrokenSave, StartsToTheMenusWithTheDefaultKeys) {
    // Copied before the loop, because starting the game loads the saved bindings into keyBinds.
    const Bindings builtIn = ClientPrefs::keyBinds;
    struct Case {
        const char* name;
        std::function<Dynamic()> controls;
        Dynamic main;
        bool warning;
    };
    const Case cases[] = {
        {"every binding unbound, the settings of wrong kinds",
         [] { return everyBinding([] {
                  return codes({Dynamic(-1), Dynamic(-1)});
              }); }, wrongKinds(true), false},
        {"every binding unbound, the warning never answered",
         [] { return everyBinding([] {
                  return codes({Dynamic(-1), Dynamic(-1)});
              }); }, wrongKinds(false), true},
        {"bindings of wrong kinds",
         [] {
             Dynamic map = everyBinding([] { return codes({Dynamic("space"), Dynamic("enter")}); });
             // Two more shapes: a list with a name and a null in place of codes, then an object in
             // place of a list.
             map.asMap().set(Dynamic("ui_down"), codes({Dynamic("DOWN"), Dynamic()}));
             map.asMap().set(Dynamic("back"), Dynamic::object());
             return map;
         },
         Dynamic::object(), true},
        {"codes that name no key", [] { return everyBinding([] {
                                            return codes({Dynamic(9999), Dynamic(-7)});
                                        }); },
         Dynamic::object(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The next start of the program: the last game gone first, the statics as at its start.
        harness.reset();
        restorePrefs();
        PlayerSettings::reset();
        resetMenuStatics();
        // Opened before startGame, because the message checked below is traced while the saved
        // bindings load.
        TraceCapture log;
        startGame([&] {
            writeControls(c.controls());
            writeMainSave(c.main);
        });
        EXPECT_EQ(ClientPrefs::keyBinds.at("accept"), builtIn.at("accept"));
        EXPECT_EQ(ClientPrefs::keyBinds.at("ui_down"), builtIn.at("ui_down"));
        EXPECT_EQ(ClientPrefs::keyBinds.at("note_left"), builtIn.at("note_left"));
        startToFreePlay(c.warning);
        const std::string text = log.text();
        EXPECT_NE(text.find("ClientPrefs: the saved binding \"accept\" has no key; its default is used"),
                  std::string::npos)
            << text;
        // Where the main save comes from wrongKinds, its "volume" is an array; reading that must
        // not leave the volume as NaN.
        EXPECT_TRUE(std::isfinite(FlxG::sound->volume()));
    }
}
