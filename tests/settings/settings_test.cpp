/*
 * Checks how ClientPrefs moves settings between its static fields and the rhymba slot, and what a
 * load applies to the engine. Tests that store values write the slot, call rebindMain, then
 * loadPrefs, and compare the fields with the expected conversion, range or fallback. Others save
 * and read the slot back, or reach the same fields by name as scripts do. Key bindings go to a
 * slot of their own, controls_v2. The fields are static, so a restart is simulated by restoring
 * the defaults before loading again.
 */
#include "SettingsFixture.h"

#include "core/Type.h"
#include "support/TraceCapture.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using Prefs = ClientPrefs;

const ClassInfo* prefs() { return Type::resolveClass("ClientPrefs"); }

// A name that cannot be read is reported as a failure without stopping the test, and the caller
// gets an empty Dynamic.
Dynamic readByName(const char* name) {
    Dynamic out;
    EXPECT_TRUE(Reflect::readStatic(prefs(), name, out)) << name;
    return out;
}

}  // namespace

TEST_F(SettingsTest, EmptySlotKeepsEveryDefaultAndTouchesNothing) {
    // The engine values below are set apart from the defaults, for example 144 and 120 against a
    // framerate of 60. If the load applied a setting that the slot does not hold, it would show.
    Main::fpsVar = std::make_shared<FlxFPS>();
    Main::fpsVar->visible = false;
    sound.setVolume(0.3);
    FlxG::updateFramerate = 144;
    FlxG::drawFramerate = 120;

    Prefs::loadPrefs();

    EXPECT_FALSE(Prefs::downScroll);
    EXPECT_TRUE(Prefs::opponentStrums);
    EXPECT_EQ(Prefs::framerate, 60);
    EXPECT_EQ(Prefs::timeBarType, "Time Left");
    EXPECT_EQ(Prefs::pauseMusic, "Tea Time");
    EXPECT_EQ(Prefs::safeFrames, 10.0);
    EXPECT_EQ(Prefs::arrowHSV, (std::vector<std::vector<int>>(4, std::vector<int>{0, 0, 0})));
    EXPECT_EQ(Prefs::gameplaySettings.toString(), Prefs::defaultGameplaySettings().toString());
    EXPECT_EQ(Prefs::keyBinds.at("reset"), (std::vector<int>{FlxKey::R, FlxKey::NONE}));
    EXPECT_EQ(Prefs::keyBinds.size(), 17u);
    // Nothing was applied: rates, volume, mute and the counter stay, the sound keys are the engine's own.
    EXPECT_EQ(FlxG::updateFramerate, 144);
    EXPECT_EQ(FlxG::drawFramerate, 120);
    EXPECT_DOUBLE_EQ(sound.volume(), 0.3);
    EXPECT_FALSE(sound.muted());
    EXPECT_FALSE(Main::fpsVar->visible);
    // Loading writes nothing back.
    EXPECT_FALSE(std::filesystem::exists(FlxG::save.filePath()));
    EXPECT_TRUE(readSlot("controls_v2").asObject().empty());
}

TEST_F(SettingsTest, SaveWritesExactlyTheSettingsKeysInOrder) {
    Achievements::achievementsMap = {{"week1_nomiss", true}};
    Achievements::henchmenDeath = 7;
    // These two fields are changed but are missing from the expected keys, so the check also
    // proves that they are not written.
    Prefs::cursing = false;
    Prefs::violence = false;
    Prefs::saveSettings();

    const Dynamic data = readSlot("rhymba");
    const std::vector<std::string> expected = {
        "downScroll",         "middleScroll",    "opponentStrums",   "showFPS",        "flashing",
        "globalAntialiasing", "noteSplashes",    "lowQuality",       "shaders",        "framerate",
        "camZooms",           "noteOffset",      "hideHud",          "arrowHSV",       "ghostTapping",
        "timeBarType",        "scoreZoom",       "noReset",          "healthBarAlpha", "comboOffset",
        "achievementsMap",    "henchmenDeath",   "ratingOffset",     "sickWindow",     "goodWindow",
        "badWindow",          "safeFrames",      "gameplaySettings", "controllerMode", "hitsoundVolume",
        "pauseMusic",         "checkForUpdates", "comboStacking"};
    // Compares the whole ordered list, so a missing key, an extra key or a changed order fails. A
    // new saved setting has to be added here at its place.
    EXPECT_EQ(data.asObject().keys(), expected);
    // The stored type matters as well as the value: safeFrames is the whole number 10.0 and must
    // still be written as a float.
    EXPECT_TRUE(data["framerate"].isInt());
    EXPECT_TRUE(data["safeFrames"].isFloat());
    EXPECT_TRUE(data["healthBarAlpha"].isFloat());
    EXPECT_TRUE(data["gameplaySettings"].isMap());
    EXPECT_EQ(data["arrowHSV"].toString(), "[[0,0,0],[0,0,0],[0,0,0],[0,0,0]]");
    EXPECT_EQ(data["henchmenDeath"], 7);
    EXPECT_EQ(data["achievementsMap"].asMap().get(Dynamic("week1_nomiss")), true);

    // The bindings are alone in their slot, and their empty second slots are stored as -1.
    const Dynamic controls = readSlot("controls_v2");
    EXPECT_EQ(controls.asObject().keys(), std::vector<std::string>{"customControls"});
    EXPECT_EQ(controls["customControls"].asMap().get(Dynamic("reset")).toString(), "[82,-1]");
    EXPECT_EQ(controls["customControls"].asMap().size(), 17u);
}

TEST_F(SettingsTest, SavedSettingsComeBackAfterARestart) {
    // Each value differs from its default, so a setting that was not saved or not loaded cannot
    // pass by accident.
    Prefs::downScroll = true;
    Prefs::noteOffset = -25;
    Prefs::arrowHSV[2] = {10, -20, 30};
    Prefs::comboOffset = {1, 2, 3, 4};
    Prefs::timeBarType = "Song Name";
    Prefs::hitsoundVolume = 0.5;
    Prefs::keyBinds["accept"] = {FlxKey::Z, FlxKey::NONE};
    Prefs::cursing = false;
    Prefs::saveSettings();

    // A new run: statics back at their defaults, the slot read from disk.
    restoreDefaults();
    PlayerSettings::reset();
    rebindMain();
    // Confirms that the defaults are back, so the true found after the load can only come from the
    // slot.
    EXPECT_FALSE(Prefs::downScroll);
    // The player comes before the load, so the saved accept key can reach its controls, which are
    // checked at the end.
    PlayerSettings::init();
    Prefs::loadPrefs();

    EXPECT_TRUE(Prefs::downScroll);
    EXPECT_EQ(Prefs::noteOffset, -25);
    EXPECT_EQ(Prefs::arrowHSV[2], (std::vector<int>{10, -20, 30}));
    EXPECT_EQ(Prefs::comboOffset, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Prefs::timeBarType, "Song Name");
    EXPECT_DOUBLE_EQ(Prefs::hitsoundVolume, 0.5);
    EXPECT_EQ(Prefs::keyBinds.at("accept"), (std::vector<int>{FlxKey::Z, FlxKey::NONE}));
    // Never saved, so back at true.
    EXPECT_TRUE(Prefs::cursing);
    EXPECT_EQ(PlayerSettings::player1->controls->getInputsFor(Control::ACCEPT, Device::Keys()),
              std::vector<int>{FlxKey::Z});
}

TEST_F(SettingsTest, StoredValuesAreConvertedToTheFieldsTypes) {
    // Numbers are cut towards zero: 143.9 gives 143 and -2.5 gives -2, not -3. Booleans follow the
    // same cut, so 2 is true but 0.5 becomes 0 and is false. A number in a text field turns into
    // its text, and a null inside a list of ints becomes 0.
    writeSlot("rhymba", {
                            {"framerate", Dynamic(143.9)},
                            {"noteOffset", Dynamic(-2.5)},
                            {"downScroll", Dynamic(2)},
                            {"middleScroll", Dynamic(0.5)},
                            {"safeFrames", Dynamic(7)},
                            {"timeBarType", Dynamic(12)},
                            {"comboOffset", list({Dynamic(1.9), Dynamic(), Dynamic(-3), Dynamic(4)})},
                            {"arrowHSV", list({list({Dynamic(1.5), Dynamic(2), Dynamic(3)}), list({4, 5, 6}),
                                               list({7, 8, 9}), list({10, 11, 12})})},
                        });
    rebindMain();
    Prefs::loadPrefs();

    EXPECT_EQ(Prefs::framerate, 143);
    EXPECT_EQ(Prefs::noteOffset, -2);
    EXPECT_TRUE(Prefs::downScroll);
    EXPECT_FALSE(Prefs::middleScroll);
    EXPECT_DOUBLE_EQ(Prefs::safeFrames, 7.0);
    EXPECT_EQ(Prefs::timeBarType, "12");
    EXPECT_EQ(Prefs::comboOffset, (std::vector<int>{1, 0, -3, 4}));
    EXPECT_EQ(readByName("arrowHSV").toString(), "[[1,2,3],[4,5,6],[7,8,9],[10,11,12]]");
}

TEST_F(SettingsTest, FramerateIsHeldToTheOfferedRangeAndReachesTheEngine) {
    struct Case {
        Dynamic stored;
        int engineBefore;
        int expected;
    };
    // The range is 60 to 240 and values outside move to the nearer end: 30 and -5 give 60, 1000
    // gives 240. The engine starts both below and above the target, because both of its rates must
    // arrive there from either side.
    const Case cases[] = {
        {120, 60, 120},   // raising
        {90, 144, 90},    // lowering
        {30, 60, 60},     // below the range
        {1000, 60, 240},  // above it
        {-5, 120, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString());
        writeSlot("rhymba", {{"framerate", c.stored}});
        // The slot was just rewritten, so the main save is bound again before each load.
        rebindMain();
        FlxG::updateFramerate = c.engineBefore;
        FlxG::drawFramerate = c.engineBefore;
        Prefs::loadPrefs();
        EXPECT_EQ(Prefs::framerate, c.expected);
        EXPECT_EQ(FlxG::updateFramerate, c.expected);
        EXPECT_EQ(FlxG::drawFramerate, c.expected);
    }

    // Scripts writing by name are held to the range as well.
    EXPECT_TRUE(Reflect::writeStatic(prefs(), "framerate", Dynamic(10)));
    // The limit belongs to the field and not only to loading: 10 written by name also ends at 60.
    EXPECT_EQ(Prefs::framerate, 60);
    // NaN compares false with every number, so simple lower and upper checks would let it through.
    // It has to end inside the range too.
    EXPECT_TRUE(Reflect::writeStatic(prefs(), "framerate", Dynamic(std::nan(""))));
    EXPECT_EQ(Prefs::framerate, 60);
}

TEST_F(SettingsTest, VolumeMuteAndCounterFollowTheSlot) {
    // The counter must exist before the load, as the stored showFPS is applied to it directly.
    Main::fpsVar = std::make_shared<FlxFPS>();
    // Volume and mute are read from this slot although saveSettings does not write them among its
    // own keys. The number 1 counts as true for mute.
    writeSlot("rhymba", {{"volume", Dynamic(0.4)}, {"mute", Dynamic(1)}, {"showFPS", Dynamic(false)}});
    rebindMain();
    Prefs::loadPrefs();
    EXPECT_DOUBLE_EQ(sound.volume(), 0.4);
    EXPECT_TRUE(sound.muted());
    EXPECT_FALSE(Prefs::showFPS);
    EXPECT_FALSE(Main::fpsVar->visible);
}

// Stored modifiers are laid over the defaults one key at a time. A stored key replaces its
// default, a key missing from the slot keeps it, and an unknown key is added.
TEST_F(SettingsTest, GameplaySettingsMergeKeepsUnknownKeysAndDefaults) {
    Dynamic stored = Dynamic::map();
    stored.asMap().set(Dynamic("botplay"), Dynamic(true));
    stored.asMap().set(Dynamic("modchart"), Dynamic("wavy"));
    writeSlot("rhymba", {{"gameplaySettings", stored}});
    rebindMain();
    Prefs::loadPrefs();

    EXPECT_EQ(Prefs::getGameplaySetting("botplay", false), true);
    // The second argument is used only when the key is missing. Here scrollspeed exists with 1.0,
    // so 5.0 is ignored, while the absent key below returns its 42.
    EXPECT_EQ(Prefs::getGameplaySetting("scrollspeed", 5.0), 1.0);
    EXPECT_EQ(Prefs::getGameplaySetting("scrolltype", Dynamic()), Dynamic("multiplicative"));
    EXPECT_EQ(Prefs::getGameplaySetting("modchart", Dynamic()), Dynamic("wavy"));
    EXPECT_EQ(Prefs::getGameplaySetting("absent", 42), 42);
    // Nine defaults plus modchart make ten; botplay was already one of the nine.
    EXPECT_EQ(Prefs::gameplaySettings.asMap().size(), 10u);

    Prefs::saveSettings();
    // The unknown key also survives the next save, so a load and save cycle does not strip it from
    // the slot.
    EXPECT_EQ(readSlot("rhymba")["gameplaySettings"].asMap().get(Dynamic("modchart")), Dynamic("wavy"));
}

TEST_F(SettingsTest, StoredValuesOfTheWrongKindAreIgnoredEntryByEntry) {
    // Each modifier is judged against the kind of its default. Text for scrollspeed and a list for
    // practice are refused, and the number for healthgain is taken.
    Dynamic badModifiers = Dynamic::map();
    badModifiers.asMap().set(Dynamic("scrollspeed"), Dynamic("fast"));
    badModifiers.asMap().set(Dynamic("healthgain"), Dynamic(2));
    badModifiers.asMap().set(Dynamic("practice"), Dynamic::array());
    writeSlot("rhymba", {
                            {"arrowHSV", list({list({1, 2, 3}), Dynamic("oops"), Dynamic(), list({4})})},
                            {"comboOffset", Dynamic(12)},
                            {"gameplaySettings", badModifiers},
                            {"noteOffset", Dynamic(5)},
                        });
    rebindMain();
    Prefs::loadPrefs();

    // Rows are repaired one by one: text and null leave a row of zeros, and the short row 4 is
    // filled up to 4, 0, 0.
    EXPECT_EQ(readByName("arrowHSV").toString(), "[[1,2,3],[0,0,0],[0,0,0],[4,0,0]]");
    // A plain number is no list, so all four offsets keep their default of 0.
    EXPECT_EQ(Prefs::comboOffset, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Prefs::getGameplaySetting("scrollspeed", 0), 1.0);
    EXPECT_EQ(Prefs::getGameplaySetting("healthgain", 0), 2);
    EXPECT_EQ(Prefs::getGameplaySetting("practice", 0), false);
    // The rest of the slot still loads.
    EXPECT_EQ(Prefs::noteOffset, 5);

    // A map that is no map at all leaves every modifier.
    writeSlot("rhymba", {{"gameplaySettings", Dynamic("botplay")}});
    rebindMain();
    Prefs::loadPrefs();
    // The first load brought only known keys, so the count is still the nine defaults.
    EXPECT_EQ(Prefs::gameplaySettings.asMap().size(), 9u);
}

TEST_F(SettingsTest, FieldsAndOperationsByName) {
    const std::vector<std::string> names = prefs()->staticNames();
    // The order is checked too: the fields come first and end with defaultKeys at 34, and the
    // operations follow from 35 to 40. Adding a static moves these numbers.
    ASSERT_EQ(names.size(), 41u);
    EXPECT_EQ(names.front(), "downScroll");
    EXPECT_EQ(names[34], "defaultKeys");
    EXPECT_EQ(names[35], "loadDefaultKeys");
    EXPECT_EQ(names.back(), "copyKey");

    EXPECT_TRUE(Reflect::writeStatic(prefs(), "sickWindow", Dynamic(50.7)));
    EXPECT_EQ(Prefs::sickWindow, 50);
    EXPECT_EQ(readByName("sickWindow"), 50);
    // The int 0 is converted to the field's type, so it reads back as a float.
    EXPECT_TRUE(Reflect::writeStatic(prefs(), "healthBarAlpha", Dynamic(0)));
    EXPECT_TRUE(readByName("healthBarAlpha").isFloat());

    Dynamic unknown;
    // False means that the name cannot be read or written: either it is unknown or, as with
    // saveSettings, it is an operation and cannot be replaced.
    EXPECT_FALSE(Reflect::readStatic(prefs(), "nothing", unknown));
    EXPECT_FALSE(Reflect::writeStatic(prefs(), "nothing", Dynamic(1)));
    EXPECT_FALSE(Reflect::writeStatic(prefs(), "saveSettings", Dynamic(1)));

    const Dynamic copyKey = readByName("copyKey");
    ASSERT_TRUE(copyKey.isFunction());
    // Arguments from a script are converted like stored lists: 82.5 is cut to 82, then the empty
    // slot is dropped.
    EXPECT_EQ(copyKey.call({list({Dynamic(82.5), Dynamic(-1)})}).toString(), "[82]");
    const Dynamic lookup = readByName("getGameplaySetting");
    EXPECT_EQ(lookup.call({Dynamic("songspeed"), Dynamic(3)}), 1.0);
    EXPECT_EQ(lookup.call({Dynamic("nope"), Dynamic(3)}), 3);

    // Values of the wrong kind written by a script keep the setting.
    EXPECT_TRUE(Reflect::writeStatic(prefs(), "arrowHSV", Dynamic(3)));
    EXPECT_EQ(Prefs::arrowHSV.size(), 4u);
    EXPECT_TRUE(Reflect::writeStatic(prefs(), "gameplaySettings", Dynamic("x")));
    EXPECT_TRUE(Prefs::gameplaySettings.isMap());
    EXPECT_TRUE(Reflect::writeStatic(prefs(), "keyBinds", Dynamic(true)));
    EXPECT_EQ(Prefs::keyBinds.size(), 17u);
}

TEST_F(SettingsTest, FailedWriteKeepsTheSettingsInMemory) {
    // A folder where the slot file should be: the write cannot replace it.
    std::filesystem::create_directories(FlxG::save.filePath() / "blocker");
    // Set before the failing save, so the last check can tell that the value in memory was not
    // rolled back.
    Prefs::downScroll = true;
    TraceCapture capture;
    // A failed write is reported as a trace message and not as an exception, so the caller carries
    // on.
    EXPECT_NO_THROW(Prefs::saveSettings());
    const std::string out = capture.text();
    EXPECT_NE(out.find("the settings could not be saved"), std::string::npos) << out;
    EXPECT_TRUE(Prefs::downScroll);
    // The bindings slot is a separate file and still written.
    EXPECT_TRUE(readSlot("controls_v2")["customControls"].isMap());
}
