#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Paths.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "support/TraceCapture.h"

// What a mod author following the game's log reads while a song plays: a script's own output as
// it is written, a chart event that nothing runs, a track that is not there.
namespace {

using SongLog = FreePlaySongTest;

// The game's log (standard output) kept in a file while it lives, as a player running the game
// with its output sent to a file does.
class LogFile {
public:
    explicit LogFile(std::string path) : path_(std::move(path)) {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDOUT_FILENO);
        close(fd);
    }
    ~LogFile() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // What the file holds now, nothing flushed for it.
    std::string text() const {
        std::ifstream file(path_);
        std::stringstream all;
        all << file.rdbuf();
        return all.str();
    }

private:
    std::string path_;
    int saved_ = -1;
};

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace

// A script's output is in the log file the moment it is written, while the song goes on: the
// game's own lines did not have to push it out.
TEST_F(SongLog, AScriptsOutputIsInTheLogFileAtOnce) {
    auto game = playFromFreePlay("Dad Aduder", [] { writeFile("mods/stages/stage.lua", EVAL_LUA); });
    ASSERT_NE(game, nullptr);
    struct Case {
        const char* code;
        const char* line;
    };
    const Case cases[] = {
        {"print('from print', 2)", "from print\t2\n"},
        {"io.write('from io.write\\n')", "from io.write\n"},
        {"io.stdout:write('from io.stdout\\n')", "from io.stdout\n"},
        {"io.write('part ') io.write('of a line\\n')", "part of a line\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::string written;
        {
            LogFile log("game.log");
            eval(*game, c.code);
            written = log.text();
        }
        EXPECT_EQ(written, c.line);
    }
    EXPECT_EQ(current<PlayState>(), game);
}

// A chart event that is not built in and has no script of its own still reaches the scripts'
// onEvent, and the log names it once a song with its chart file; built-in events and those with a
// script say nothing.
TEST_F(SongLog, AChartEventThatNothingRunsIsNamedOnce) {
    TraceCapture trace;
    auto game = playFromFreePlay("Dad Aduder", [] {
        // The event's script starts last: the test asks it.
        writeFile("mods/custom_events/My Event.lua", std::string(EVAL_LUA) +
                                                         "seen = {}\n"
                                                         "function onEvent(name) seen[#seen + 1] = name end\n");
        writeFile("mods/data/dad-aduder/events.json",
                  R"({"song": {"events": [[0, [["No Such Event", "1", "2"], ["Hey!", "", ""]]],
                                          [50, [["No Such Event", "", ""], ["My Event", "", ""]]]]}})");
    });
    ASSERT_NE(game, nullptr);
    runFor(0.5);
    const std::string traced = trace.text();
    struct Case {
        const char* event;
        size_t lines;
    };
    const Case cases[] = {{"No Such Event", 1}, {"Hey!", 0}, {"My Event", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        const std::string line = std::string("data/dad-aduder/events.json: the event \"") + c.event +
                                 "\" is not built in and has no custom_events/" + c.event +
                                 ".lua; only the scripts' onEvent hooks see it\n";
        EXPECT_EQ(count(traced, line), c.lines) << traced;
    }
    EXPECT_EQ(count(traced, "is not built in"), 1u) << traced;
    EXPECT_EQ(eval(*game, "return table.concat(seen, '|')"), "No Such Event|Hey!|No Such Event|My Event");
}

// A script asking for music that is not there leaves the song's own music playing: the song goes
// on to its end, and the log names the missing file.
TEST_F(SongLog, MissingMusicLeavesTheSongToPlayToItsEnd) {
    TraceCapture trace;
    auto game = playFromFreePlay("Dad Aduder", [] { writeFile("mods/stages/stage.lua", EVAL_LUA); });
    if (game) {
        // The notes passed over would end the song in a game over first.
        eval(*game, "setProperty('practiceMode', true) playMusic('nosuchmusic')");
        // The last seconds of the song, as the chart editor starts one part way.
        game->setSongTime(game->songLength - 1500);
    }
    const bool playing = FlxG::sound->music && FlxG::sound->music->playing();
    for (int i = 0; game && i < 60 * 8 && current<PlayState>() == game; ++i) run(1);
    const std::string traced = trace.text();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(playing) << "the song's music plays on";
    EXPECT_NE(current<PlayState>(), game) << "the song ended and free play came back";
    EXPECT_NE(current<FreeplayState>(), nullptr);
    EXPECT_NE(traced.find("Paths: no sound music/nosuchmusic.ogg in " + Paths::searchedFolders()), std::string::npos);
}
