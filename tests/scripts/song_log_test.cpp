#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "FreeplayState.h"
#include "Paths.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "support/TraceCapture.h"
#include "sys/Alert.h"

// What a mod author following the game's log reads while a song plays: a script's own output as
// it is written, a chart event that nothing runs, a track that is not there.
namespace {

using SongLog = FreePlaySongTest;

// The game's log (standard output) kept in a file while it lives, as a player running the game
// with its output sent to a file does.
class LogFile {
public:
    // With `errorsToo`, the standard error goes to the same file, as with `> game.log 2>&1`.
    explicit LogFile(const std::string& path, bool errorsToo = false)
        : path_(std::filesystem::absolute(path).string()) {
        std::fflush(stdout);
        std::fflush(stderr);
        saved_ = dup(STDOUT_FILENO);
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        dup2(fd, STDOUT_FILENO);
        if (errorsToo) {
            savedErrors_ = dup(STDERR_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        close(fd);
    }
    ~LogFile() {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        if (savedErrors_ >= 0) {
            dup2(savedErrors_, STDERR_FILENO);
            close(savedErrors_);
        }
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
    int savedErrors_ = -1;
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

class SongLogTold : public SongLog {
protected:
    // A hook that fails on every frame, whatever fails in it (Lua's own error, a host call that
    // raises, a required argument left out): its line is in the log once, named after the hook, with
    // the count written later; the red line over the song comes only with luaDebugMode.
    void expectHookErrorsTold(bool debug) {
        struct Failing {
            const char* file;
            const char* body;
            const char* line;
        };
        const Failing failing[] = {
            {"nilfield", "local x = nil; x.field = 1", "attempt to index local 'x' (a nil value)"},
            {"raising", "setProperty('boyfriend.noSuchField', 1)", "C++ exception"},
            {"argument", "callOnLuas()", "bad argument #1 to 'callOnLuas' (string expected, got nil)"},
        };
        {
            std::optional<TraceCapture> trace;
            trace.emplace();
            auto game = playFromFreePlay("Dad Aduder", [&] {
                for (const Failing& f : failing)
                    writeFile(std::string("mods/scripts/") + f.file + ".lua",
                              std::string("function onCreate() luaDebugMode = ") + (debug ? "true" : "false") +
                                  " end\nfunction onUpdate()\n    " + f.body + "\nend\n");
                writeFile("mods/stages/stage.lua", EVAL_LUA);
            });
            if (game) runFor(1);
            const std::string traced = trace->text();
            trace.reset();
            ASSERT_NE(game, nullptr);
            for (const Failing& f : failing) {
                SCOPED_TRACE(f.file);
                const std::string line = std::string("ERROR (onUpdate): mods/scripts/") + f.file + ".lua:3: " + f.line;
                // Under luaDebugMode a host call's own red line comes between two of the hook's.
                if (debug) {
                    EXPECT_GE(count(traced, line + "\n"), 1u) << traced;
                } else {
                    EXPECT_EQ(count(traced, line + "\n"), 1u) << traced;
                }
                bool red = false;
                for (const std::string& shown : lines(*game, FlxColor::RED)) red = red || shown.rfind(line, 0) == 0;
                EXPECT_EQ(red, debug);
            }
            // Leaving the song ends the scripts: each writes how often its line came.
            trace.emplace();
            eval(*game, "exitSong(true)");
            game.reset();
            for (int i = 0; i < 120 && !current<FreeplayState>(); ++i) run(1);
            const std::string after = trace->text();
            trace.reset();
            if (!debug) {
                for (const Failing& f : failing)
                    EXPECT_NE(after.find(std::string("ERROR (onUpdate): mods/scripts/") + f.file + ".lua:3: " + f.line +
                                         " (\xC3\x97"),
                              std::string::npos)
                        << after;
            }
        }
    }

    // A picture, a sound or a script a call asked for that is not there: the line begins with the
    // call's place and comes once in each song, however often the call is made; red under
    // luaDebugMode.
    void expectMissingFilesTold(bool debug) {
        struct Asked {
            const char* call;
            const char* line;
        };
        const Asked asked[] = {
            {"makeLuaSprite('pic', 'nosuchpicture')", "makeLuaSprite: Paths: no image images/nosuchpicture.png in "},
            {"playSound('nosuchsound')", "playSound: Paths: no sound sounds/nosuchsound.ogg in "},
            {"addLuaScript('scripts/nosuchscript')", "addLuaScript: no script scripts/nosuchscript.lua in "},
        };
        {
            std::optional<TraceCapture> trace;
            trace.emplace();
            auto game = playFromFreePlay("Dad Aduder", [&] {
                std::string script = std::string("function onCreate() luaDebugMode = ") + (debug ? "true" : "false") +
                                     " end\nfunction onCreatePost()\n    for i = 1, 3 do\n";
                for (const Asked& a : asked) script += std::string("        ") + a.call + "\n";
                script += "    end\nend\n";
                writeFile("mods/scripts/ask.lua", script + EVAL_LUA);
            });
            for (int song = 0; song < 2; ++song) {
                SCOPED_TRACE(song == 0 ? "the first song" : "the song again");
                const std::string traced = trace->text();
                trace.reset();
                ASSERT_NE(game, nullptr);
                for (size_t i = 0; i < std::size(asked); ++i) {
                    SCOPED_TRACE(asked[i].call);
                    const std::string place = "mods/scripts/ask.lua:" + std::to_string(4 + i) + ": ";
                    EXPECT_EQ(count(traced, asked[i].line), 1u) << traced;
                    EXPECT_EQ(count(traced, place + asked[i].line), 1u) << traced;
                    bool red = false;
                    for (const std::string& shown : lines(*game, FlxColor::RED))
                        red = red || shown.rfind(place + asked[i].line, 0) == 0;
                    EXPECT_EQ(red, debug);
                }
                trace.emplace();
                eval(*game, "restartSong(true)");
                std::shared_ptr<PlayState> again;
                for (int i = 0; i < 240 && !(again && again != game && !again->startingSong); ++i) {
                    run(1);
                    again = current<PlayState>();
                }
                if (again == game) again = nullptr;
                game = again;
            }
        }
    }
};

TEST_F(SongLogTold, AHooksErrorIsInTheLogOnceWithLuaDebugModeOff) { expectHookErrorsTold(false); }
TEST_F(SongLogTold, AHooksErrorIsInTheLogAndRedWithLuaDebugModeOn) { expectHookErrorsTold(true); }
TEST_F(SongLogTold, AMissingFileAScriptAskedForIsItsCallsLineOnceEachSong) { expectMissingFilesTold(false); }
TEST_F(SongLogTold, AMissingFileAScriptAskedForIsRedWithLuaDebugModeOn) { expectMissingFilesTold(true); }

// A script that does not load is one line in the log, its message once, also when the player's
// alert writes to the log as well.
TEST_F(SongLog, AScriptThatFailsToLoadIsOneLine) {
    Alert::setHandler(nullptr);
    std::string written;
    bool played = false;
    {
        LogFile log("game.log", true);
        played = playFromFreePlay("Dad Aduder", [] { writeFile("mods/scripts/broken.lua", "this is not lua\n"); }) !=
                 nullptr;
        written = log.text();
    }
    ASSERT_TRUE(played);
    EXPECT_EQ(count(written, "'=' expected near 'is'"), 1u) << written;
    EXPECT_EQ(count(written, "Error on lua script! mods/scripts/broken.lua:1: '=' expected near 'is'\n"), 1u)
        << written;
}

// With luaDebugMode a hook failing every frame is one red line that counts up; the log has the
// line once and, when the song ends, the count it reached, as without luaDebugMode.
TEST_F(SongLog, ARedLinesCountIsInTheLogAtTheSongsEnd) {
    std::optional<TraceCapture> trace;
    trace.emplace();
    auto game = playFromFreePlay("Dad Aduder", [&] {
        writeFile("mods/scripts/nilfield.lua", "function onCreate() luaDebugMode = true end\n"
                                               "function onUpdate()\n    local x = nil; x.field = 1\nend\n");
        writeFile("mods/stages/stage.lua", EVAL_LUA);
    });
    ASSERT_NE(game, nullptr);
    runFor(0.5);
    const std::string line = "ERROR (onUpdate): mods/scripts/nilfield.lua:3: attempt to index local 'x' (a nil value)";
    const std::string counting = line + " (\xC3\x97";
    const auto shown = lines(*game, FlxColor::RED);
    ASSERT_FALSE(shown.empty());
    ASSERT_EQ(shown.front().rfind(counting, 0), 0u) << shown.front();
    const int countShown = std::stoi(shown.front().substr(counting.size()));
    const std::string playing = trace->text();
    EXPECT_EQ(count(playing, line + "\n"), 1u) << playing;
    EXPECT_EQ(playing.find(counting), std::string::npos) << "no count is written before the run ends";

    trace.emplace();
    eval(*game, "exitSong(true)");
    game.reset();
    for (int i = 0; i < 120 && !current<FreeplayState>(); ++i) run(1);
    const std::string traced = trace->text();
    trace.reset();
    ASSERT_EQ(count(traced, counting), 1u) << traced;
    EXPECT_GE(std::stoi(traced.substr(traced.find(counting) + counting.size())), countShown);
}
