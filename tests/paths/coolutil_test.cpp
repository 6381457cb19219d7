/*
 * Checks the CoolUtil helpers for difficulty names, text lines, number ranges, dominant colours,
 * opening addresses and precaching. The tests that need files or game statics run on PathsFixture,
 * while the number and colour tests run without it. The address test puts its own opener script at
 * the front of PATH and reads back what that script recorded.
 */
#include "paths/PathsFixture.h"

#include "CoolUtil.h"
#include "Paths.h"
#include "PlayState.h"

#include "flixel/FlxSprite.h"
#include "gfx/BitmapData.h"
#include "sys/FileSystem.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

TEST_F(PathsFixture, DifficultySuffixes) {
    CoolUtil::difficulties = {"Easy", "Normal", "Hard", "Erect Mode", "normal", "a.b.c", "x:y:z"};
    struct Case {
        int num;
        const char* expected;
    };
    // "Normal" gives no suffix, but "normal" does, so the comparison minds case. Just the first
    // dot is dropped ("a.b.c" to "-ab.c") and just the first colon becomes a dash ("x:y:z" to
    // "-x-y:z").
    const Case cases[] = {
        {0, "-easy"}, {1, ""}, {2, "-hard"}, {3, "-erect-mode"}, {4, "-normal"}, {5, "-ab.c"}, {6, "-x-y:z"},
    };
    for (const Case& c : cases) EXPECT_EQ(CoolUtil::getDifficultyFilePath(c.num), c.expected) << c.num;

    PlayState::storyDifficulty = 2;
    EXPECT_EQ(CoolUtil::getDifficultyFilePath(), "-hard");
    EXPECT_EQ(CoolUtil::difficultyString(), "HARD");

    TraceCapture traces;
    // The list has seven entries, 0 to 6, so 7 is the first index past its end. The suffix then
    // falls back to nothing and the name to NORMAL.
    PlayState::storyDifficulty = 7;
    EXPECT_EQ(CoolUtil::getDifficultyFilePath(), "");
    EXPECT_EQ(CoolUtil::difficultyString(), "NORMAL");
    EXPECT_EQ(CoolUtil::getDifficultyFilePath(-1), "");
    EXPECT_TRUE(traces.has("difficulty 7 is outside the list"));
}

TEST_F(PathsFixture, TextFilesAsTrimmedLines) {
    using Lines = std::vector<std::string>;
    // The whole text is trimmed before it is split, so the newlines at the end add no empty lines;
    // each line is then trimmed too, which takes off the \r.
    write("two.txt", "  first line \r\n\tsecond\r\n\n");
    write("blank.txt", " \n ");
    write("inner.txt", "a\n\n b ");
    write("folder/x.txt", "x");
    EXPECT_EQ(CoolUtil::coolTextFile("two.txt"), (Lines{"first line", "second"}));
    // A blank file still gives one empty line, unlike a missing file or a folder, which give an
    // empty list.
    EXPECT_EQ(CoolUtil::coolTextFile("blank.txt"), (Lines{""}));
    EXPECT_EQ(CoolUtil::coolTextFile("inner.txt"), (Lines{"a", "", "b"}));
    EXPECT_EQ(CoolUtil::coolTextFile("missing.txt"), Lines{});
    EXPECT_EQ(CoolUtil::coolTextFile("folder"), Lines{});
    EXPECT_EQ(CoolUtil::listFromString("\x0b x|1 \x0c\n y "), (Lines{"x|1", "y"}));
}

TEST(CoolUtilNumbers, ClampQuantizeAndRanges) {
    EXPECT_EQ(CoolUtil::boundTo(5, 0, 3), 3);
    EXPECT_EQ(CoolUtil::boundTo(-1, 0, 3), 0);
    // With the bounds the wrong way round the lower one wins: 9 is capped to 2, then raised to 4.
    EXPECT_EQ(CoolUtil::boundTo(1, 4, 2), 4);
    EXPECT_EQ(CoolUtil::boundTo(9, 4, 2), 4);

    EXPECT_DOUBLE_EQ(CoolUtil::quantize(0.126, 100), 0.13);
    // 0.125 * 100 is 12.5, and the half rounds up to 13, giving 0.13.
    EXPECT_DOUBLE_EQ(CoolUtil::quantize(0.125, 100), 0.13);
    EXPECT_DOUBLE_EQ(CoolUtil::quantize(0.7, 0), 0.7) << "a zero snap leaves the value alone";

    EXPECT_EQ(CoolUtil::numberArray(4), (std::vector<int>{0, 1, 2, 3}));
    // The end comes first and is left out, the start second: (4, 2) gives 2 and 3.
    EXPECT_EQ(CoolUtil::numberArray(4, 2), (std::vector<int>{2, 3}));
    EXPECT_TRUE(CoolUtil::numberArray(2, 2).empty());
    EXPECT_TRUE(CoolUtil::numberArray(1, 3).empty());
}

TEST(CoolUtilColor, DominantColorSkipsTransparentAndOpaqueBlack) {
    auto sprite = std::make_shared<FlxSprite>();
    sprite->makeGraphic(3, 2, 0xFF000000);
    auto bitmap = sprite->pixels();
    // One white pixel wins against five opaque black ones, because those are not counted.
    bitmap->setPixel32(2, 1, 0xFFFFFFFF);
    EXPECT_EQ(CoolUtil::dominantColor(*sprite), 0xFFFFFFFFu);

    sprite->makeGraphic(2, 2, 0x00000000);
    EXPECT_EQ(CoolUtil::dominantColor(*sprite), 0xFF000000u) << "nothing counted";
    sprite->pixels()->setPixel32(0, 0, 0x00FF0000);  // transparent, but not zero: counted
    EXPECT_EQ(CoolUtil::dominantColor(*sprite), 0x00FF0000u);

    sprite->makeGraphic(3, 2, 0xFFFF0000);
    for (int x = 0; x < 3; ++x) sprite->pixels()->setPixel32(x, 1, 0xFF0000FF);
    // Three red pixels against three blue: either answer is accepted, so the order of a tie is
    // left open.
    const uint32_t tie = CoolUtil::dominantColor(*sprite);
    EXPECT_TRUE(tie == 0xFFFF0000u || tie == 0xFF0000FFu);
}

TEST_F(PathsFixture, BrowserLoadHandsTheAddressToTheOpenerAsOneArgument) {
    // A stand-in opener on PATH records its arguments.
    const std::filesystem::path bin = folder->root() / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path out = folder->root() / "opened.txt";
    {
        std::ofstream script(bin / "xdg-open");
        // The script writes the argument count and then each argument on its own line. It writes
        // to a .tmp name and renames it, so the waiting test never reads a half-written file.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << out.string() << ".tmp\"\nmv \"" << out.string()
               << ".tmp\" \"" << out.string() << "\"\n";
    }
    chmod((bin / "xdg-open").c_str(), 0755);
    // Copied into a string at once, as setenv may invalidate the pointer that getenv returned.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);

    auto opened = [&](const std::string& site) {
        // The previous result is removed, or the wait below would end at once on the old file.
        std::filesystem::remove(out);
        CoolUtil::browserLoad(site);
        // Waits up to 500 * 10 ms = 5 seconds, since the opener may finish after browserLoad
        // returns. On a timeout the text is empty and the comparison fails.
        for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    struct Case {
        const char* site;
        const char* expected;
    };
    const Case cases[] = {
        {"https://grimtune.invalid/a", "1\nhttps://grimtune.invalid/a\n"},
        {"http://grimtune.invalid", "1\nhttp://grimtune.invalid\n"},
        {"grimtune.invalid/x y", "1\nhttp://grimtune.invalid/x y\n"},
        {"HTTPS://grimtune.invalid", "1\nhttp://HTTPS://grimtune.invalid\n"},
        {"a;touch pwned `touch pwned2` $(touch pwned3)", "1\nhttp://a;touch pwned `touch pwned2` $(touch pwned3)\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(opened(c.site), c.expected) << c.site;
    // The last address holds three touch commands, which a shell would run instead of passing on
    // as text.
    EXPECT_FALSE(std::filesystem::exists(folder->root() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(folder->root() / "pwned2"));
    EXPECT_FALSE(std::filesystem::exists(folder->root() / "pwned3"));
    setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(PathsFixture, PrecachingFillsTheSoundCache) {
    library("default", {{"sounds/tick.ogg", ogg()}, {"music/song.ogg", ogg()}});
    CoolUtil::precacheSound("tick");
    CoolUtil::precacheMusic("song");
    // The default library has an empty root, so the key has no library name between assets/ and
    // sounds/.
    EXPECT_EQ(Paths::currentTrackedSounds.count("assets/sounds/tick.ogg"), 1u);
    EXPECT_EQ(Paths::currentTrackedSounds.count("assets/music/song.ogg"), 1u);
}
