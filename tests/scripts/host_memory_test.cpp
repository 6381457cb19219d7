#include "FreePlaySongFixture.h"
#include "ResidentSize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Conductor.h"
#include "FreeplayState.h"
#include "LuaMemoryBudget.h"
#include "ModchartSprite.h"
#include "ModchartText.h"
#include "Paths.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "audio/SoundBuffer.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "flixel/tweens/FlxTween.h"
#include "flixel/util/FlxTimer.h"
#include "support/LongSilence.h"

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

namespace {

// What ten minutes of stereo take once decoded: a little over 100 MiB, so that two fit in a song's
// budget and a third does not.
constexpr double TEN_MINUTES = 600;

// Runs the song's frames until the sound's samples are there (a few seconds at most); the frames
// it took.
int untilLoaded(const std::shared_ptr<SoundBuffer>& buffer, const std::function<void()>& frame) {
    int frames = 0;
    while (buffer && buffer->loading() && frames < 60 * 60) {
        frame();
        ++frames;
    }
    return frames;
}

}  // namespace

// Long sounds a script loads take their decoded samples from the song's budget while they live.
// Past it every route a script has to a sound is refused before the sound is decoded, the song
// playing on, and what the sounds held goes with the song.
TEST_F(HostMemory, LongSoundsAreRefusedPastTheBudgetAndGoWithTheSong) {
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/host.lua", EVAL_LUA);
        const std::string silence = longSilentOgg(TEN_MINUTES);
        for (const char* name : {"sounds/first", "sounds/second", "sounds/third", "music/third"})
            writeFile("mods/" + std::string(name) + ".ogg", silence);
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    const std::shared_ptr<LuaMemoryBudget> budget = g.scriptMemory;
    const size_t start = ResidentSize::afterFreeing();
    const size_t limit = ResidentSize::limit(start);
    const size_t decoded = size_t(TEN_MINUTES * 44100) * 4;
    const size_t before = budget->used();
    ASSERT_EQ(eval(g, "playSound('first', 1, 'first') playSound('second', 1, 'second') return 'ok'"), "ok");
    EXPECT_GE(budget->used(), before + 2 * decoded);
    const std::shared_ptr<FlxSound> music = FlxG::sound->music;
    const std::shared_ptr<SoundBuffer> track = music ? music->buffer() : nullptr;

    struct Case {
        const char* route;
        std::string code;
        std::string result;
    };
    const std::string refused = "false not enough memory";
    const Case cases[] = {
        {"a sound", attempt("playSound, 'third'"), refused},
        {"a tagged sound", attempt("playSound, 'third', 1, 'third'"), refused},
        {"music", attempt("playMusic, 'third'"), refused},
        {"a sound made ready", attempt("precacheSound, 'third'"), refused},
        {"music made ready", attempt("precacheMusic, 'third'"), refused},
        {"inline code", "return tostring(runHaxeCode(\"Paths.sound('third'); 'made'\"))", "nil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(eval(g, c.code), c.result);
        const std::string traced = ::testing::internal::GetCapturedStdout();
        const size_t line = traced.find("Sound: not decoding \"mods/");
        EXPECT_NE(traced.find("third.ogg\": its ", line), std::string::npos) << traced.substr(0, 2000);
        EXPECT_NE(traced.find(" bytes decoded do not fit in the script's memory", line), std::string::npos)
            << traced.substr(0, 2000);
        EXPECT_LE(budget->used(), LuaMemoryBudget::CAP);
        EXPECT_EQ(g.modchartSounds.count("third"), 0u);
        EXPECT_EQ(FlxG::sound->music, music);
        EXPECT_EQ(music ? music->buffer() : nullptr, track) << "the song's music stays";
    }
    for (const char* key : {"mods/sounds/third.ogg", "mods/music/third.ogg"})
        EXPECT_EQ(Paths::currentTrackedSounds.count(key), 0u) << key;

    // The two that fit play once decoded, and the song goes on meanwhile and after.
    ASSERT_EQ(g.modchartSounds.count("first") + g.modchartSounds.count("second"), 2u);
    const std::weak_ptr<SoundBuffer> first = g.modchartSounds["first"]->buffer();
    const std::weak_ptr<SoundBuffer> second = g.modchartSounds["second"]->buffer();
    const double position = Conductor::songPosition;
    untilLoaded(first.lock(), [&] { run(1); });
    untilLoaded(second.lock(), [&] { run(1); });
    ASSERT_FALSE(first.lock()->loading() || second.lock()->loading());
    runFor(0.5);
    EXPECT_EQ(current<PlayState>(), game);
    EXPECT_GT(Conductor::songPosition, position + 400);
    EXPECT_EQ(eval(g, "return tostring(getSoundTime('first') > 300) .. ' ' .. tostring(getSoundTime('second') > 300)"),
              "true true");
    EXPECT_LT(ResidentSize::now(), limit);

    tap(SDLK_ESCAPE);
    run(1);
    leaveThroughThePauseMenu<FreeplayState>(game);
    EXPECT_TRUE(first.expired() && second.expired()) << "no cache keeps what the song's scripts loaded";
    EXPECT_LT(budget->used(), size_t(1) << 20);
    EXPECT_LT(ResidentSize::afterFreeing(), ResidentSize::leftLimit(start));
}

// A long sound is decoded beside the game thread: the song's frames go on while it loads, the
// sound waiting at its start, and it is heard from there once its samples are in.
TEST_F(HostMemory, ALongSoundLoadsWhileTheSongsFramesGoOn) {
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/host.lua", EVAL_LUA);
        writeFile("mods/sounds/long.ogg", longSilentOgg(TEN_MINUTES / 2));
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    ASSERT_EQ(eval(g, "playSound('long', 1, 'long') return 'ok'"), "ok");
    ASSERT_EQ(g.modchartSounds.count("long"), 1u);
    const std::shared_ptr<FlxSound> sound = g.modchartSounds["long"];
    const std::shared_ptr<SoundBuffer> buffer = sound->buffer();
    ASSERT_TRUE(buffer && buffer->loading()) << "the call returned before the sound was decoded";
    EXPECT_NEAR(sound->length(), TEN_MINUTES / 2 * 1000, 50);
    EXPECT_TRUE(sound->playing());
    const double position = Conductor::songPosition;
    double standing = 0;
    const int frames = untilLoaded(buffer, [&] {
        run(1);
        standing = std::max(standing, sound->time());
    });
    EXPECT_GE(frames, 2) << "the song's frames went on while the sound was decoded";
    EXPECT_EQ(standing, 0) << "its time waited at its start";
    EXPECT_GT(Conductor::songPosition, position);
    ASSERT_FALSE(buffer->loading());
    runFor(0.5);
    EXPECT_TRUE(sound->playing());
    EXPECT_GT(sound->time(), 300);
}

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
    // Disposed of while the script still holds it: the pixels and the texture's share go at once,
    // so a script makes room by it.
    EXPECT_EQ(eval(g, "makeLuaSprite('kept', '', 0, 0) makeGraphic('kept', 1000, 1000, 'FF0000') "
                      "addLuaSprite('kept') return 'made'"),
              "made");
    run(2);
    const size_t made = budget->used();
    const size_t pixels = size_t(1000) * 1000 * 4;
    EXPECT_EQ(eval(g, "return tostring(runHaxeCode(\"game.getLuaObject('kept').pixels.dispose(); 'gone'\"))"), "gone");
    EXPECT_LT(budget->used() + 2 * pixels, made + (size_t(1) << 20));
    run(2);
    tap(SDLK_ESCAPE);
    run(1);
    leaveThroughThePauseMenu<FreeplayState>(game);
    EXPECT_LT(budget->used(), size_t(1) << 20) << "the song's scripts and what they made are gone";
}

namespace {

// What a tag holds, as the host keeps it, and whether it still does its work: a sprite or text on
// the screen, a sound playing, a tween or timer running.
enum class Tagged { Sprite, Text, Sound, Tween, Timer };

const void* heldUnder(PlayState& g, Tagged kind, const std::string& tag) {
    auto find = [&](auto& tags) -> const void* {
        auto it = tags.find(tag);
        return it == tags.end() ? nullptr : it->second.get();
    };
    switch (kind) {
        case Tagged::Sprite:
            return find(g.modchartSprites);
        case Tagged::Text:
            return find(g.modchartTexts);
        case Tagged::Sound:
            return find(g.modchartSounds);
        case Tagged::Tween:
            return find(g.modchartTweens);
        case Tagged::Timer:
            return find(g.modchartTimers);
    }
    return nullptr;
}

bool working(PlayState& g, Tagged kind, const std::string& tag) {
    switch (kind) {
        case Tagged::Sprite: {
            auto it = g.modchartSprites.find(tag);
            return it != g.modchartSprites.end() && it->second->alive && g.indexOfBasic(it->second) >= 0;
        }
        case Tagged::Text: {
            auto it = g.modchartTexts.find(tag);
            return it != g.modchartTexts.end() && it->second->alive && g.indexOfBasic(it->second) >= 0;
        }
        case Tagged::Sound: {
            auto it = g.modchartSounds.find(tag);
            return it != g.modchartSounds.end() && it->second->playing();
        }
        case Tagged::Tween: {
            auto it = g.modchartTweens.find(tag);
            return it != g.modchartTweens.end() && it->second->active && !it->second->finished;
        }
        case Tagged::Timer: {
            auto it = g.modchartTimers.find(tag);
            return it != g.modchartTimers.end() && it->second->active && !it->second->finished;
        }
    }
    return false;
}

}  // namespace

// A host call that makes an object under a tag the script already uses, refused for memory at any
// point of its work, leaves the tag's object as it was: under its tag, on the screen, playing or
// running. The call is tried with the script's memory spent but for a room that grows from none
// until the call is made.
TEST_F(HostMemory, ARefusedMakeLeavesTheTagsObjectAsItWas) {
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/host.lua", "function onCreate() luaDebugMode = true end\n" + std::string(EVAL_LUA));
        writeFile("mods/images/small.png", pngBytes(64, 64, std::vector<uint32_t>(64 * 64, 0xFF2080FFu)));
        writeDancerSheet();
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    struct Case {
        Tagged kind;
        const char* tag;
        const char* first;  // makes the tag's object
        const char* again;  // the arguments of pcall that make another under the same tag
    };
    const Case cases[] = {
        {Tagged::Sprite, "s", "makeLuaSprite('s', 'small', 0, 0) addLuaSprite('s')",
         "makeLuaSprite, 's', 'small', 5, 5"},
        {Tagged::Sprite, "a", "makeAnimatedLuaSprite('a', 'dancer', 0, 0) addLuaSprite('a')",
         "makeAnimatedLuaSprite, 'a', 'dancer', 5, 5"},
        {Tagged::Text, "t", "makeLuaText('t', 'old', 100, 0, 0) addLuaText('t')",
         "makeLuaText, 't', 'a new text', 300, 0, 0"},
        {Tagged::Sound, "snd", "playSound('confirmMenu', 1, 'snd')", "playSound, 'confirmMenu', 0.5, 'snd'"},
        {Tagged::Tween, "tx", "doTweenX('tx', 'boyfriend', 500, 100)", "doTweenX, 'tx', 'boyfriend', 600, 100"},
        {Tagged::Tween, "ty", "doTweenY('ty', 'boyfriend', 500, 100)", "doTweenY, 'ty', 'boyfriend', 600, 100"},
        {Tagged::Tween, "ta", "doTweenAngle('ta', 'boyfriend', 90, 100)", "doTweenAngle, 'ta', 'boyfriend', 45, 100"},
        {Tagged::Tween, "tl", "doTweenAlpha('tl', 'boyfriend', 0.5, 100)", "doTweenAlpha, 'tl', 'boyfriend', 0.2, 100"},
        {Tagged::Tween, "tz", "doTweenZoom('tz', 'camGame', 2, 100)", "doTweenZoom, 'tz', 'camGame', 3, 100"},
        {Tagged::Tween, "tc", "doTweenColor('tc', 'dad', 'FF0000', 100)", "doTweenColor, 'tc', 'dad', '00FF00', 100"},
        {Tagged::Tween, "nx", "noteTweenX('nx', 0, 100, 100)", "noteTweenX, 'nx', 0, 200, 100"},
        {Tagged::Tween, "ny", "noteTweenY('ny', 1, 100, 100)", "noteTweenY, 'ny', 1, 200, 100"},
        {Tagged::Tween, "na", "noteTweenAngle('na', 2, 90, 100)", "noteTweenAngle, 'na', 2, 45, 100"},
        {Tagged::Tween, "nd", "noteTweenDirection('nd', 3, 90, 100)", "noteTweenDirection, 'nd', 3, 45, 100"},
        {Tagged::Tween, "nl", "noteTweenAlpha('nl', 4, 0.5, 100)", "noteTweenAlpha, 'nl', 4, 0.2, 100"},
        {Tagged::Timer, "tm", "runTimer('tm', 100)", "runTimer, 'tm', 50"},
    };
    MemoryBudget& budget = *g.scriptMemory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.again);
        ASSERT_EQ(eval(g, std::string(c.first) + " return 'made'"), "made");
        ASSERT_TRUE(working(g, c.kind, c.tag));
        const void* old = heldUnder(g, c.kind, c.tag);
        ASSERT_EQ(eval(g, std::string("made = false function again() made = pcall(") + c.again + ") end return 'ok'"),
                  "ok");
        bool made = false;
        for (size_t room = 0; !made && room < (size_t(64) << 20); room = std::max(room + 64, room * 6 / 5)) {
            // The script's memory spent but for the room, as if it held that much.
            const size_t spent = budget.cap() > budget.used() + room ? budget.cap() - budget.used() - room : 0;
            budget.resized(0, spent);
            g.luaArray.back()->call("again"sv, std::vector<Dynamic>{});
            budget.resized(spent, 0);
            made = eval(g, "return made") == "true";
            if (made) break;
            ASSERT_EQ(heldUnder(g, c.kind, c.tag), old) << "refused with " << room << " bytes of room";
            ASSERT_TRUE(working(g, c.kind, c.tag)) << "refused with " << room << " bytes of room";
        }
        EXPECT_TRUE(made) << "the call is made once it has the room";
        EXPECT_NE(heldUnder(g, c.kind, c.tag), old) << "the new object replaces the old";
    }
}
