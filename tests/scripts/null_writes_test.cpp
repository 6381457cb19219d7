#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "FreeplayState.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "RhymbaLuaHost.h"
#include "core/ClassInfo.h"
#include "core/Reflect.h"
#include "flixel/system/FlxG.h"
#include "support/RegistryWalk.h"

// What a script writes into a field or a static the game relies on never takes the game down:
// the write takes its conversion, or the field keeps its object and the script is told.
namespace {

using registry_walk::writableMembers;

// One write of null: a path from the song (its own fields and the fields of the objects they
// hold), or a static of a class by name.
struct NullWrite {
    const ClassInfo* cls;  // null for a path from the song
    std::string path;
};

std::string nameOf(const NullWrite& w) { return w.cls ? w.cls->name() + "." + w.path : w.path; }

// Every writable member of the song and of each object its members hold now.
std::vector<NullWrite> songWrites(const Dynamic& song) {
    std::vector<NullWrite> out;
    for (const std::string& name : writableMembers(song)) {
        out.push_back({nullptr, name});
        const Dynamic held = Reflect::getProperty(song, name);
        for (const std::string& member : writableMembers(held)) out.push_back({nullptr, name + "." + member});
    }
    return out;
}

// Every writable static of every class a script can name.
std::vector<NullWrite> staticWrites() {
    std::vector<NullWrite> out;
    for (const ClassInfo* cls : ClassInfo::all()) {
        if (!cls->registered()) continue;
        for (const StaticInfo& s : cls->statics())
            if (s.kind != MemberKind::Method && (s.plainSet || s.propertySet)) out.push_back({cls, s.name});
    }
    return out;
}

}  // namespace

class NullWritesTest : public FreePlaySongTest {
protected:
    // The song from free play: opened from the main menu the first time, then again from free play
    // as the player comes back to it.
    std::shared_ptr<PlayState> playWith(const std::string& script) {
        auto freeplay = current<FreeplayState>();
        if (!freeplay)
            return playFromFreePlay("Dad Aduder", [&] { writeFile("mods/scripts/probe.lua", script + EVAL_LUA); });
        writeFile("mods/scripts/probe.lua", script + EVAL_LUA);
        runFor(0.8);
        for (int i = 0; i < 40 && freeplay->songs[size_t(FreeplayState::curSelected)]->songName != "Dad Aduder"; ++i)
            tap(SDLK_DOWN);
        tap(SDLK_RETURN);
        runFor(0.7);
        auto game = current<PlayState>();
        for (int i = 0; game && game->startingSong && i < 60 * 10; ++i) run(1);
        return game;
    }

    // Writes null as setProperty and setPropertyFromClass do, through the one write a script's
    // paths end at; a refused write is the script's error, not the game's.
    static void writeNull(PlayState& game, const NullWrite& w) {
        // Named before the write, so that a crash says which write it was.
        std::fprintf(stderr, "null into %s\n", nameOf(w).c_str());
        try {
            const HostLookup::PathEnd end =
                w.cls ? HostLookup::holderFrom(Dynamic(w.cls), w.path, RhymbaLua::getVarInArray)
                      : HostLookup::holderOf(w.path, dynamicOfInstance(&game));
            HostLookup::writePath(end, Dynamic());
        } catch (const DynamicError&) {}
    }

    // The song ends as a script's endSong() ends it, or the player leaves the game-over screen,
    // and free play is reached.
    void endAndLeave(const std::shared_ptr<PlayState>& game, const std::string& batch) {
        run(5);
        if (current<PlayState>() == game && !game->isDead) game->endSong();
        for (int i = 0; i < 60 * 25 && !current<FreeplayState>(); ++i) {
            run(1);
            if (i % 60 == 59 && game->isDead) tap(SDLK_ESCAPE);
        }
        ASSERT_NE(current<FreeplayState>(), nullptr) << "free play after " << batch << "; the screen is "
                                                     << (FlxG::state() && ClassInfo::exactOf(FlxG::state().get())
                                                             ? ClassInfo::exactOf(FlxG::state().get())->name()
                                                             : "unnamed");
    }

    // Each write of a batch is played a frame, the batch's writes kept, then the song is ended and
    // left. The player's health is given back after a write that took it, so that the song plays
    // on; the engine's own globals are put back after their frame, as a value that stops the clock
    // has a guard of its own.
    void playThrough(const std::function<std::vector<NullWrite>(PlayState&)>& list, size_t batchSize) {
        std::vector<NullWrite> writes;
        for (size_t first = 0; first == 0 || first < writes.size(); first += batchSize) {
            const registry_walk::EveryStatic statics;
            auto game = playWith("function onCreate() luaDebugMode = true end\n");
            ASSERT_NE(game, nullptr);
            if (first == 0) writes = list(*game);
            ASSERT_GT(writes.size(), 50u);
            const size_t last = std::min(writes.size(), first + batchSize);
            const std::string name = nameOf(writes[first]) + " .. " + nameOf(writes[last - 1]);
            SCOPED_TRACE(name);
            for (size_t i = first; i < last; ++i) {
                const NullWrite& w = writes[i];
                writeNull(*game, w);
                if (game->health <= 0) game->health = 1;
                run(1);
                if (w.cls == ClassInfo::of<FlxG>()) statics.putBack();
            }
            endAndLeave(game, name);
            statics.putBack();
            if (HasFatalFailure()) return;
        }
    }
};

// The tester's cases: the write is refused with a line, the script goes on, and the song ends
// and is left as the game's own objects are kept.
TEST_F(NullWritesTest, TheReportedWritesAreRefusedWithALineAndTheSongEnds) {
    struct Case {
        const char* write;
        const char* line;  // the red line, without its place
    };
    const Case cases[] = {
        {"setPropertyFromClass('PlayerSettings', 'player1.controls', nil)",
         "setPropertyFromClass: PlayerSettings.player1.controls holds an object the game relies on; nil is refused"},
        {"setPropertyFromClass('PlayerSettings', 'player1', nil)",
         "setPropertyFromClass: PlayerSettings.player1 holds an object the game relies on; nil is refused"},
        {"setPropertyFromClass('PlayerSettings', 'player1', 'me')",
         "setPropertyFromClass: PlayerSettings.player1 holds an object the game relies on; a value of kind String is "
         "refused"},
        {"setProperty('notes', nil)", "setProperty: notes holds an object the game relies on; nil is refused"},
        {"setProperty('vocals', nil)", "setProperty: vocals holds an object the game relies on; nil is refused"},
        {"setProperty('vocals', {1})",
         "setProperty: vocals holds an object the game relies on; a value of kind Array is refused"},
        {"setPropertyFromGroup('playerStrums', 0, 'graphic', nil)",
         "setPropertyFromGroup: playerStrums[0].graphic holds an object the game relies on; nil is refused"},
        {"makeLuaSprite('d', '', 0, 0); makeGraphic('d', 4, 4, 'FF0000'); setPropertyLuaSprite('d', 'graphic', nil)",
         "setPropertyLuaSprite: d.graphic holds an object the game relies on; nil is refused"},
        {"addHaxeLibrary('PlayerSettings'); runHaxeCode('PlayerSettings.player1.controls = null;')", nullptr},
        {"addHaxeLibrary('PlayerSettings'); runHaxeCode('PlayerSettings.player1 = null;')", nullptr},
        {"runHaxeCode('game.notes = null;')", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        auto game = playWith(std::string("function onCreatePost() luaDebugMode = true; ") + c.write +
                             "; after = true end\nfunction onSongStart() endSong() end\n");
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(eval(*game, "return after"), "true") << "the script goes on";
        const auto red = messages(*game, FlxColor::RED);
        ASSERT_FALSE(red.empty());
        if (c.line) EXPECT_EQ(red.back(), c.line);
        else
            EXPECT_NE(red.back().find("holds an object the game relies on; null cannot replace it"), std::string::npos)
                << red.back();
        for (int i = 0; i < 60 * 25 && !current<FreeplayState>(); ++i) run(1);
        ASSERT_NE(current<FreeplayState>(), nullptr);
        ASSERT_NE(PlayerSettings::player1, nullptr);
        EXPECT_NE(PlayerSettings::player1->controls, nullptr);
    }
}

TEST_F(NullWritesTest, NullInEveryFieldOfTheSongPlaysOnEndsAndLeaves) {
    playThrough([](PlayState& game) { return songWrites(dynamicOfInstance(&game)); }, 600);
}

TEST_F(NullWritesTest, NullInEveryStaticPlaysOnEndsAndLeaves) {
    playThrough([](PlayState&) { return staticWrites(); }, 200);
}
