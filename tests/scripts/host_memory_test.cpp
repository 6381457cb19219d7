#include "FreePlaySongFixture.h"
#include "ResidentSize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Conductor.h"
#include "FreeplayState.h"
#include "LuaMemoryBudget.h"
#include "PlayState.h"
#include "RhymbaLua.h"

using namespace std::literals;

// What a song's scripts make through the host draws on the song's one memory budget, as their Lua
// states and inline values do: values converted from Lua, what a host function makes, a file's
// text read for them and the pictures they make. Past it the script gets "not enough memory", the
// game stays under a gigabyte and the song plays on.
namespace {

// A table of 1,000 numbers referred to 100,000 times: about a megabyte in Lua, a copy per
// reference once converted.
constexpr const char* SHARED_TABLE = "local inner = {} for i = 1, 1000 do inner[i] = i end "
                                     "local outer = {} for i = 1, 100000 do outer[i] = inner end ";

std::string attempt(const std::string& call) {
    return "local ok, e = pcall(" + call + ") return tostring(ok) .. ' ' .. tostring(e)";
}

class HostMemory : public FreePlaySongTest {
protected:
    // A song whose script answers eval, with a save slot open and the mod's texts laid out.
    std::shared_ptr<PlayState> playWithEval() {
        return playFromFreePlay("Dad Aduder", [] {
            writeFile("mods/scripts/host.lua", "function onCreate() initSaveData('xs') end\n" + std::string(EVAL_LUA));
            writeFile("mods/data/big.txt", "x");
            // Three gigabytes of nothing: the file system keeps no blocks for them.
            std::filesystem::resize_file("mods/data/big.txt", size_t(3) << 30);
            writeFile("mods/data/small.txt", "a small text");
        });
    }
};

}  // namespace

// Each way through the host is refused past the budget, before the game takes the memory.
TEST_F(HostMemory, EachRouteThroughTheHostIsRefusedPastTheBudget) {
    auto game = playWithEval();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    const size_t limit = ResidentSize::limit(ResidentSize::now());
    const std::string refused = "false not enough memory";
    struct Case {
        const char* route;
        std::string code;
        // What the script gets, and what the log says (nothing to look for when empty).
        std::string result;
        std::string traced;
    };
    const Case cases[] = {
        {"a value converted from Lua", SHARED_TABLE + attempt("setDataFromSave, 'xs', 'big', outer"), refused, ""},
        {"a host function's result", attempt("stringSplit, string.rep('a', 40 * 1048576), 'a'"), refused, ""},
        {"a file's text", attempt("getTextFromFile, 'data/big.txt'"), refused,
         "not reading \"mods/data/big.txt\": its 3221225472 bytes do not fit"},
        {"pictures made",
         "local last for i = 1, 12 do makeLuaSprite('g' .. i, '', 0, 0) addLuaSprite('g' .. i) "
         "local ok, e = pcall(makeGraphic, 'g' .. i, 8192, 8192, 'FF0000') "
         "if ok then return 'made ' .. i end last = e end return 'false ' .. tostring(last)",
         refused, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        ::testing::internal::CaptureStdout();
        const std::string result = eval(g, c.code);
        const std::string traced = ::testing::internal::GetCapturedStdout();
        if (!c.result.empty()) {
            EXPECT_EQ(result, c.result);
        }
        if (!c.traced.empty()) {
            EXPECT_NE(traced.find(c.traced), std::string::npos) << traced.substr(0, 2000);
        }
        EXPECT_LE(g.scriptMemory->used(), LuaMemoryBudget::CAP);
        EXPECT_LT(ResidentSize::now(), limit);
    }
    // A hook's answer the game takes is converted as well: not made, the hook's failure its line.
    ASSERT_EQ(eval(g, std::string("function answer() ") + SHARED_TABLE + "return outer end return 'ok'"), "ok");
    ::testing::internal::CaptureStdout();
    const Dynamic answer = g.luaArray.back()->call("answer"sv, std::vector<Dynamic>{});
    const std::string traced = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(answer.isArray());
    EXPECT_NE(traced.find("ERROR (answer): not enough memory"), std::string::npos) << traced.substr(0, 2000);
    EXPECT_LE(g.scriptMemory->used(), LuaMemoryBudget::CAP);
    EXPECT_LT(ResidentSize::now(), limit);

    // What fits is still made.
    EXPECT_EQ(eval(g, "return getTextFromFile('data/small.txt')"), "a small text");
    EXPECT_EQ(eval(g, "return #stringSplit(string.rep('a,', 1000), ',')"), "1001");

    const double position = Conductor::songPosition;
    runFor(1);
    EXPECT_EQ(current<PlayState>(), game);
    EXPECT_GT(Conductor::songPosition, position + 500);
}

// What the host keeps for a script is charged while it is kept and given back when it goes: a
// saved value when the script lets it go, a picture when the game's cache lets it go as the
// player leaves the song.
TEST_F(HostMemory, WhatTheHostKeepsForAScriptIsGivenBackWhenItGoes) {
    auto game = playWithEval();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    const std::shared_ptr<LuaMemoryBudget> budget = g.scriptMemory;
    // A thousand copies of the table once converted, kept in the save.
    size_t before = budget->used();
    EXPECT_EQ(eval(g, "local inner = {} for i = 1, 1000 do inner[i] = i end local outer = {} "
                      "for i = 1, 1000 do outer[i] = inner end setDataFromSave('xs', 'kept', outer) return 'done'"),
              "done");
    EXPECT_GT(budget->used(), before + size_t(1000) * 1000 * 16);
    EXPECT_EQ(eval(g, "setDataFromSave('xs', 'kept', nil) collectgarbage() return 'done'"), "done");
    EXPECT_LT(budget->used(), before + (size_t(1) << 20));

    // A picture: its pixels and the texture's copy of them.
    before = budget->used();
    EXPECT_EQ(eval(g, "makeLuaSprite('pic', '', 0, 0) addLuaSprite('pic') makeGraphic('pic', 1024, 1024, 'FF0000') "
                      "return 'done'"),
              "done");
    EXPECT_GT(budget->used(), before + (size_t(8) << 20));
    run(2);
    EXPECT_EQ(eval(g, "removeLuaSprite('pic', true) return 'done'"), "done");
    tap(SDLK_ESCAPE);
    run(1);
    tap(SDLK_UP);  // Exit to menu
    tap(SDLK_RETURN);
    game.reset();
    runFor(1.5);
    EXPECT_NE(current<FreeplayState>(), nullptr);
    EXPECT_LT(budget->used(), size_t(1) << 20) << "the song's scripts and what they made are gone";
}
