#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Conductor.h"
#include "Main.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "core/ClassInfo.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "support/TraceCapture.h"
#include "ui/FlxButton.h"

using namespace std::literals;

// A callback member read by name from inline code is the callback as it was when read: code that
// wraps it (keeps the old one and stores a function calling it) has the old one run once and its
// own once, and the value read adds no hold on its object.
namespace {

class CallbacksRead : public FreePlaySongTest {
protected:
    std::shared_ptr<PlayState> play(const std::function<void()>& more = nullptr) {
        return playFromFreePlay("Dad Aduder", [&] {
            writeFile("mods/scripts/wrap.lua",
                      std::string("function haxe(code) return tostring(runHaxeCode(code)) end\n") + EVAL_LUA);
            if (more) more();
        });
    }
    static std::string haxe(PlayState& game, const std::string& code) {
        return Std::string(game.luaArray.back()->call("haxe"sv, std::vector<Dynamic>{Dynamic(code)}));
    }
};

// "a, b" for two parameters.
std::string parameters(int arity) {
    std::string out;
    for (int i = 0; i < arity; ++i) out += (i ? ", " : "") + std::string(1, char('a' + i));
    return out;
}

}  // namespace

// Every callback member of the registry, on an object made by name as a script makes it: given a
// callback of the game's, wrapped by inline code in the usual way, then called as the game calls
// it (what the member holds, with the arguments it passes), runs the callback once and the
// wrapper once. Stored back into its own object as it was read, the value leaves the object with
// no more holders than before.
TEST_F(CallbacksRead, EveryCallbackMemberWrappedRunsTheOldOneOnceAndItsWrapperOnce) {
    auto game = play();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    g.cpuControlled = true;

    std::string calls;
    const Dynamic original = Dynamic::function(-1, [&](std::vector<Dynamic>&) -> Dynamic {
        calls += "original;";
        return {};
    });
    g.variables["note"] = Dynamic::function(1, [&](std::vector<Dynamic>& a) -> Dynamic {
        calls += (a.empty() ? std::string() : Std::string(a[0])) + ";";
        return {};
    });

    int members = 0;
    for (const ClassInfo* cls : ClassInfo::all()) {
        for (const MemberInfo& member : cls->members()) {
            if (member.kind != MemberKind::Field || member.holds != ValueKind::Function) continue;
            ++members;
            SCOPED_TRACE(cls->name() + "." + member.name);
            std::vector<Dynamic> none;
            std::shared_ptr<Main> main;
            Dynamic object;
            if (cls->canCreate()) {
                object = cls->create(none);
            } else if (cls->name() == "flixel.ui.FlxButton") {
                // The buttons scripts reach are an overlay's.
                object = dynamicOf(std::make_shared<FlxButton>());
            } else if (cls->name() == "Main") {
                // The game's own, owned by nothing a script holds.
                if (!Main::instance) main = std::make_shared<Main>();
                object = dynamicRef<Main>(nullptr, Main::instance);
            } else {
                ADD_FAILURE() << "no object of the class to test its callback on";
                continue;
            }
            ASSERT_TRUE(object.isInstance());
            Reflect::setField(object, member.name, original);
            const Dynamic read = Reflect::field(object, member.name);
            ASSERT_TRUE(read.isFunction()) << "the callback given reads as a function";
            const std::string params = parameters(std::max(0, read.asFunction().arity));
            g.variables["held"] = object;
            calls.clear();
            EXPECT_EQ(haxe(g, "var o = getVar('held'); var old = o." + member.name + "; o." + member.name +
                                  " = function(" + params + ") { old(" + params +
                                  "); getVar('note')('wrapper'); }; "
                                  "'wrapped'"),
                      "wrapped");
            // As the game calls it: what the member holds now.
            Reflect::field(object, member.name).call({});
            EXPECT_EQ(calls, "original;wrapper;");

            // The old one stored back: no cycle through its own object.
            Reflect::setField(object, member.name, original);
            const long holders = object.asInstance().ptr.use_count();
            EXPECT_EQ(haxe(g, "var o = getVar('held'); o." + member.name + " = o." + member.name + "; 'kept'"), "kept");
            EXPECT_EQ(object.asInstance().ptr.use_count(), holders);
            calls.clear();
            Reflect::field(object, member.name).call({});
            EXPECT_EQ(calls, "original;");
            g.variables.erase("held");
        }
    }
    EXPECT_GT(members, 20) << "the registry's callback members";
    g.variables.erase("note");
}

// The game's own dialogue, opened by the song's script before the countdown and its two callbacks
// wrapped by inline code: each line goes on once, the box closes and the song starts.
TEST_F(CallbacksRead, TheDialogueWrappedByInlineCodeStillStartsTheSong) {
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/data/dad-aduder/talk.json", R"({"dialogue": [
            {"portrait": "bf", "expression": "talk", "text": "one", "boxState": "normal", "speed": 0.01},
            {"portrait": "bf", "expression": "talk", "text": "two", "boxState": "normal", "speed": 0.01}]})");
        writeFile("mods/data/dad-aduder/script.lua", std::string(R"(
local allow = false
function onStartCountdown()
    if allow then return Function_Continue end
    allow = true
    startDialogue('talk')
    runHaxeCode("setVar('finished', 0); setVar('next', 0);"
        .. "var d = game.vexelDialogue;"
        .. "var finish = d.finishThing; d.finishThing = function() { finish(); setVar('finished', getVar('finished') + 1); };"
        .. "var next = d.nextDialogueThing; d.nextDialogueThing = function() { next(); setVar('next', getVar('next') + 1); };")
    return Function_Stop
end
)") + EVAL_LUA);
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    TraceCapture capture;
    // Each line typed out, then ENTER for the next, and for the end.
    for (int line = 0; line < 2; ++line) {
        runFor(1);
        ASSERT_NE(g.vexelDialogue, nullptr) << "the box waits for the player";
        tap(SDLK_RETURN);
    }
    runFor(2);
    EXPECT_TRUE(g.startedCountdown) << "the countdown after the dialogue";
    EXPECT_EQ(Std::string(g.variables["finished"]), "1");
    EXPECT_EQ(Std::string(g.variables["next"]), "1");
    EXPECT_EQ(g.dialogueCount, 1) << "the game's own next-line callback ran once";
    EXPECT_FALSE(capture.has("recursion")) << capture.text();
    runFor(3);
    EXPECT_GT(Conductor::songPosition, 0) << "the song plays";
}
