#include "FolderSnapshot.h"
#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PlayState.h"
#include "support/TraceCapture.h"

// Files in a mod that are not what they seem: a hard link to a file elsewhere, a named pipe where
// a script or a picture should be, a font named by a path outside the game's folders. A mod's
// scripts and the game's loaders neither write through them, wait on them nor open them.
namespace {

namespace fs = std::filesystem;

using FolderSnapshot::readAll;
using FolderSnapshot::snapshot;

class ScriptOddFiles : public FreePlaySongTest {
protected:
    // A song script the test asks things of.
    static std::string askingScript() {
        return std::string("function onCreate() luaDebugMode = true end\n") + EVAL_LUA;
    }
};

// A folder beside the temporary game folder (on the same disk, so that a hard link can reach it),
// removed with the object: the player's files elsewhere on the machine.
class OutsideFolder {
public:
    OutsideFolder() {
        std::string pattern = (fs::temp_directory_path() / "grimtune-outside-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a folder outside");
        root_ = pattern;
    }
    ~OutsideFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    OutsideFolder(const OutsideFolder&) = delete;
    OutsideFolder& operator=(const OutsideFolder&) = delete;
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

// Named pipes that cannot stop a test for good: while the guard lives, a thread holds each pipe's
// reading end open (a writer never waits for one) and keeps opening its writing end and writing
// "UNBLOCKED" (a reader waiting for a writer goes on and reads that). So a loader that waits on a
// pipe is seen by what it read, and the test fails instead of hanging.
class PipeGuard {
public:
    explicit PipeGuard(std::vector<std::string> pipes) : pipes_(std::move(pipes)) {
        for (const std::string& pipe : pipes_) {
            fs::create_directories(fs::path(pipe).parent_path());
            if (::mkfifo(pipe.c_str(), 0644) != 0) throw std::runtime_error("cannot make " + pipe);
        }
        thread_ = std::thread([this] { keepOpen(); });
    }
    ~PipeGuard() {
        stop_ = true;
        thread_.join();
    }
    PipeGuard(const PipeGuard&) = delete;
    PipeGuard& operator=(const PipeGuard&) = delete;

private:
    void keepOpen() {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        std::vector<int> readEnds;
        for (const std::string& pipe : pipes_) readEnds.push_back(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
        while (!stop_) {
            for (size_t i = 0; i < pipes_.size(); ++i) {
                // One line waiting at a time is enough to wake a reader.
                int waiting = 0;
                if (readEnds[i] >= 0 && ::ioctl(readEnds[i], FIONREAD, &waiting) == 0 && waiting > 0) continue;
                const int fd = ::open(pipes_[i].c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) continue;
                [[maybe_unused]] const ssize_t n = ::write(fd, "UNBLOCKED\n", 10);
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int fd : readEnds)
            if (fd >= 0) ::close(fd);
    }

    std::vector<std::string> pipes_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

// A hard link in mods/ shares its file with a name outside the game's folders: every mode of
// io.open that would write it in place refuses it, so the file outside keeps its words. saveFile
// puts a new file in the link's place, after which the mod's file is its own and opens for
// writing. A write through a symbolic link is refused too; reading through one inside mods/ works.
TEST_F(ScriptOddFiles, AHardLinkInAModIsNeverWrittenThrough) {
    OutsideFolder outside;
    const fs::path secret = outside.root() / "secret.txt";
    auto game = playFromFreePlay("Dad Aduder", [&] {
        writeFile("mods/scripts/files.lua", askingScript());
        writeFile("mods/notes/own.txt", "mine");
        std::ofstream(secret) << "hidden words";
        fs::create_hard_link(secret, "mods/notes/hard.txt");
        fs::create_symlink("own.txt", "mods/notes/alias.txt");
    });
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    PlayState& g = *game;
    const std::string before = snapshot(outside.root());
    ASSERT_EQ(fs::hard_link_count(secret), 2u);

    const std::string hardRefusal = "mods/notes/hard.txt: the file has other names (hard links); refused";
    // Each mode writes "+" into the mod's own file too, which holds this after it.
    struct Case {
        const char* mode;
        const char* own;
    };
    const Case cases[] = {{"w", "+"},    {"wb", "+"},    {"a", "++"}, {"ab", "+++"},
                          {"r+", "+++"}, {"rb+", "+++"}, {"w+", "+"}, {"a+", "++"}};
    const std::string write = "local f, err = io.open(%p, '%m') if not f then return err end f:write('+') f:close() "
                              "return 'written'";
    const auto writeIn = [&](const std::string& path, const std::string& mode) {
        std::string code = write;
        code.replace(code.find("%p"), 2, "'" + path + "'");
        code.replace(code.find("%m"), 2, mode);
        return code;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(eval(g, writeIn("mods/notes/hard.txt", c.mode)), hardRefusal);
        EXPECT_EQ(eval(g, writeIn("mods/notes/own.txt", c.mode)), "written");
        EXPECT_EQ(readAll("mods/notes/own.txt"), c.own);
    }
    EXPECT_EQ(snapshot(outside.root()), before) << "the file outside was not written through its other name";
    EXPECT_EQ(fs::hard_link_count(secret), 2u);

    EXPECT_EQ(eval(g, writeIn("mods/notes/alias.txt", "w")),
              "mods/notes/alias.txt: a link, not a file to write; refused");
    EXPECT_EQ(eval(g, "return io.open('mods/notes/alias.txt'):read('*a')"), "++");
    EXPECT_EQ(readAll("mods/notes/own.txt"), "++");

    // saveFile replaces: the link's name gets a file of its own, the file outside stays.
    EXPECT_EQ(eval(g, "return saveFile('notes/hard.txt', 'fresh')"), "true");
    EXPECT_EQ(readAll(secret), "hidden words");
    EXPECT_EQ(fs::hard_link_count(secret), 1u);
    EXPECT_EQ(eval(g, writeIn("mods/notes/hard.txt", "a")), "written");
    EXPECT_EQ(readAll("mods/notes/hard.txt"), "fresh+");
    EXPECT_EQ(readAll(secret), "hidden words");
}

// A named pipe in a mod, where a script, a text, a picture, a sound or a font should be: io and the
// Lua loaders refuse it at once, and so do the game's own loaders (the song's script folder among
// them), with a line naming it; the song goes on.
TEST_F(ScriptOddFiles, ANamedPipeInAModIsRefusedAtOnce) {
    TraceCapture traced;
    std::unique_ptr<PipeGuard> guard;
    auto game = playFromFreePlay("Dad Aduder", [&] {
        writeFile("mods/scripts/files.lua", askingScript());
        guard = std::make_unique<PipeGuard>(std::vector<std::string>{
            "mods/pipe/fifo.txt", "mods/pipe/fifo.lua", "mods/scripts/a_fifo.lua", "mods/images/fifo.png",
            "mods/sounds/fifo.ogg", "mods/fonts/fifo.ttf", "mods/data/fifo.txt"});
    });
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    PlayState& g = *game;

    const std::string refusal = "mods/pipe/fifo.txt: not a regular file; refused";
    struct Case {
        const char* how;
        std::string code;
        std::string answer;
    };
    const Case cases[] = {
        {"io.open", "return select(2, io.open('mods/pipe/fifo.txt'))", refusal},
        {"io.open rb", "return select(2, io.open('mods/pipe/fifo.txt', 'rb'))", refusal},
        {"io.open w", "return select(2, io.open('mods/pipe/fifo.txt', 'w'))", refusal},
        {"io.open a", "return select(2, io.open('mods/pipe/fifo.txt', 'a'))", refusal},
        {"io.open r+", "return select(2, io.open('mods/pipe/fifo.txt', 'r+'))", refusal},
        {"io.lines", "return select(2, pcall(io.lines, 'mods/pipe/fifo.txt'))", refusal},
        {"dofile", "return select(2, pcall(dofile, 'mods/pipe/fifo.lua'))", "cannot open mods/pipe/fifo.lua"},
        {"loadfile", "return select(2, loadfile('mods/pipe/fifo.lua'))", "cannot open mods/pipe/fifo.lua"},
        {"require", "return select(2, pcall(require, 'mods.pipe.fifo'))",
         "module 'mods.pipe.fifo' not found:\n\tno file './mods/pipe/fifo.lua'\n\tno file "
         "'./mods/pipe/fifo/init.lua'"},
        {"getTextFromFile", "return getTextFromFile('data/fifo.txt')", "nil"},
        {"picture", "makeLuaSprite('piped', 'fifo', 0, 0) addLuaSprite('piped') return 'made'", "made"},
        {"sound", "playSound('fifo') return 'played'", "played"},
        {"font",
         "makeLuaText('pipedText', 'Piped', 0, 0, 0) local before = getTextWidth('pipedText') "
         "setTextFont('pipedText', 'fifo.ttf') return getTextWidth('pipedText') > 0",
         "true"},
    };
    std::vector<std::string> answers;
    for (const Case& c : cases) answers.push_back(eval(g, c.code));
    run(5);
    const std::string log = traced.text();
    for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], cases[i].answer) << cases[i].how;
    EXPECT_EQ(log.find("UNBLOCKED"), std::string::npos) << "nothing was read from a pipe";
    for (const char* pipe : {"mods/scripts/a_fifo.lua", "mods/pipe/fifo.lua", "mods/images/fifo.png",
                             "mods/sounds/fifo.ogg", "mods/data/fifo.txt"}) {
        SCOPED_TRACE(pipe);
        EXPECT_NE(log.find("FileSystem: \"" + std::string(pipe) + "\": not a regular file; refused"),
                  std::string::npos);
    }
    // The song's loader met the pipe among its scripts: that script failed, the others run.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Error on lua script! | cannot open mods/scripts/a_fifo.lua");
    EXPECT_EQ(g.luaArray.size(), 2u);
    for (int i = 0; i < 60; ++i) run(1);
    EXPECT_EQ(current<PlayState>().get(), &g);
    EXPECT_EQ(eval(g, "return 1 + 1"), "2");
}

// A text's font named by a path is a file of the game's folders; a path that leaves them (absolute,
// by "..", or through a link in mods/) is a missing font, from a script's property and from inline
// code alike: the text keeps the default font (its width says so) and the confinement's line is
// written. The game's family names and the mod's own font files work.
TEST_F(ScriptOddFiles, AFontOutsideTheGameFoldersIsAMissingFont) {
    OutsideFolder outside;
    const fs::path mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!fs::exists(mono)) GTEST_SKIP() << "no " << mono;
    const fs::path font = outside.root() / "font.ttf";
    fs::copy_file(mono, font);
    auto game = playFromFreePlay("Dad Aduder", [&] {
        writeFile("mods/scripts/files.lua", askingScript());
        fs::create_directories("mods/fonts");
        fs::copy_file(mono, "mods/fonts/own.ttf");
        fs::create_symlink(font, "mods/fonts/linked.ttf");
    });
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    PlayState& g = *game;
    ASSERT_EQ(eval(g, "makeLuaText('myText', 'Hello there, all', 0, 0, 0) addLuaText('myText') return 'made'"), "made");
    const auto widthWith = [&](const std::string& setFont) {
        // Each from the same format: setFormat sets the border too.
        return eval(g, "runHaxeCode(\"game.getLuaObject('myText').setFormat('VCR OSD Mono', 16);\") " + setFont +
                           " return getProperty('myText.width')");
    };
    const std::string byDefault = widthWith("setProperty('myText.font', '')");
    const std::string own = widthWith("setProperty('myText.font', 'mods/fonts/own.ttf')");
    const std::string vcr = widthWith("");
    ASSERT_NE(own, byDefault) << "the two fonts tell apart by width";
    ASSERT_NE(vcr, byDefault);
    EXPECT_EQ(widthWith("setTextFont('myText', 'own.ttf')"), own);
    EXPECT_EQ(widthWith("setProperty('myText.font', 'assets/fonts/vcr.ttf')"), vcr);

    // From the game folder, the folder outside is one step up.
    const std::string up = "../" + outside.root().filename().string() + "/font.ttf";
    struct Case {
        const char* how;
        std::string path;
    };
    const Case cases[] = {
        {"absolute", font.string()},
        {"dot-dot", "mods/../" + up},
        {"beside the game folder", up},
        {"link in mods", "mods/fonts/linked.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TraceCapture traced;
        const std::string widths[] = {
            widthWith("setProperty('myText.font', '" + c.path + "')"),
            widthWith("runHaxeCode(\"game.getLuaObject('myText').font = '" + c.path + "';\")"),
            widthWith("runHaxeCode(\"game.getLuaObject('myText').setFormat('" + c.path + "', 16);\")"),
        };
        const std::string kept = eval(g, "setProperty('myText.font', '" + c.path +
                                             "') return getProperty('myText.font') == '" + c.path + "'");
        const std::string log = traced.text();
        for (const std::string& width : widths) EXPECT_EQ(width, byDefault);
        EXPECT_EQ(kept, "false");
        EXPECT_NE(log.find("Paths: \"" + c.path + "\" leaves the game folders; refused"), std::string::npos) << log;
    }
}
