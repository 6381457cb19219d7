#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FreeplayState.h"
#include "PlayState.h"
#include "PlayerSettings.h"
#include "RhymbaLuaHost.h"
#include "core/ClassInfo.h"
#include "core/Reflect.h"

// What a script writes into a field or a static the game relies on never takes the game down:
// the write takes its conversion, or the field keeps its object and the script is told.
namespace {

// The names of an object's members a script can write, in the registry's order.
std::vector<std::string> writableMembers(const Dynamic& holder) {
    std::vector<std::string> out;
    if (!holder.isInstance() || !holder.asInstance().cls) return out;
    for (const std::string& name : holder.asInstance().cls->instanceFields()) {
        InstanceRef self = holder.asInstance();
        const MemberInfo* m = holder.asInstance().cls->findMember(name, self);
        if (m && m->kind != MemberKind::Method && (m->plainSet || m->propertySet)) out.push_back(name);
    }
    return out;
}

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

// The statics' values, to put back once a batch of null writes has been played through.
struct StaticValues {
    StaticValues() {
        for (const ClassInfo* cls : ClassInfo::all())
            for (const StaticInfo& s : cls->statics())
                if (s.kind != MemberKind::Method && s.get && (s.plainSet || s.propertySet))
                    kept.push_back({&s, s.get()});
    }
    void putBack() const {
        for (const auto& [s, value] : kept) try {
                if (s->plainSet) s->plainSet(value);
                else s->propertySet(value);
            } catch (const std::exception&) {}
    }
    std::vector<std::pair<const StaticInfo*, Dynamic>> kept;
};

}  // namespace

class NullWritesTest : public FreePlaySongTest {
protected:
    std::shared_ptr<PlayState> playWith(const std::string& script) {
        return playFromFreePlay("Dad Aduder", [&] { writeFile("mods/scripts/probe.lua", script + EVAL_LUA); });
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
        for (int i = 0; i < 60 * 12 && !current<FreeplayState>(); ++i) {
            run(1);
            if (i % 60 == 59 && game->isDead) tap(SDLK_ESCAPE);
        }
        ASSERT_NE(current<FreeplayState>(), nullptr) << "free play after " << batch;
    }

    // Each write of a batch is played a frame, the batch's writes kept, then the song is ended and
    // left. The player's health is given back after a write that took it, so that the song plays on.
    void playThrough(const std::vector<NullWrite>& writes, size_t batchSize) {
        for (size_t first = 0; first < writes.size(); first += batchSize) {
            const std::vector<NullWrite> batch(writes.begin() + std::ptrdiff_t(first),
                                               writes.begin() +
                                                   std::ptrdiff_t(std::min(writes.size(), first + batchSize)));
            const std::string name = nameOf(batch.front()) + " .. " + nameOf(batch.back());
            SCOPED_TRACE(name);
            const StaticValues statics;
            auto game = playWith("function onCreate() luaDebugMode = true end\n");
            ASSERT_NE(game, nullptr);
            for (const NullWrite& w : batch) {
                writeNull(*game, w);
                if (game->health <= 0) game->health = 1;
                run(1);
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
         "setPropertyFromClass: PlayerSettings.player1 holds an object the game relies on; a String is refused"},
        {"setProperty('notes', nil)", "setProperty: notes holds an object the game relies on; nil is refused"},
        {"setProperty('vocals', nil)", "setProperty: vocals holds an object the game relies on; nil is refused"},
        {"setProperty('vocals', getProperty('boyfriend'))",
         "setProperty: vocals holds an object the game relies on; a Instance is refused"},
        {"runHaxeCode('PlayerSettings.player1.controls = null;')", nullptr},
        {"runHaxeCode('PlayerSettings.player1 = null;')", nullptr},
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
        for (int i = 0; i < 60 * 10 && !current<FreeplayState>(); ++i) run(1);
        ASSERT_NE(current<FreeplayState>(), nullptr);
        ASSERT_NE(PlayerSettings::player1, nullptr);
        EXPECT_NE(PlayerSettings::player1->controls, nullptr);
    }
}

TEST_F(NullWritesTest, NullInEveryFieldOfTheSongPlaysOnEndsAndLeaves) {
    auto game = playWith("");
    ASSERT_NE(game, nullptr);
    const std::vector<NullWrite> writes = songWrites(dynamicOfInstance(game.get()));
    ASSERT_GT(writes.size(), 100u);
    eval(*game, "exitSong(true)");
    for (int i = 0; i < 120 && !current<FreeplayState>(); ++i) run(1);
    playThrough(writes, 600);
}

TEST_F(NullWritesTest, NullInEveryStaticPlaysOnEndsAndLeaves) {
    const std::vector<NullWrite> writes = staticWrites();
    ASSERT_GT(writes.size(), 50u);
    playThrough(writes, 200);
}
