#include "FolderSnapshot.h"
#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Conductor.h"
#include "LinkPrompt.h"
#include "PlayState.h"
#include "flixel/text/FlxText.h"
#include "support/TraceCapture.h"
#include "ui/FlxButton.h"

using namespace std::literals;

// What a song script's inline code reaches through the game's classes by name: the game's
// files and folders for its content, nothing of the player's beyond them, and a link only when
// the player says so.
namespace {

namespace fs = std::filesystem;

using FolderSnapshot::readAll;
using FolderSnapshot::snapshot;

class InlineReach : public FreePlaySongTest {
protected:
    void TearDown() override {
        if (!oldPath.empty()) setenv("PATH", oldPath.c_str(), 1);
        FreePlaySongTest::TearDown();
    }

    // A song whose one script can evaluate Lua, with inline code sent through runHaxeCode.
    std::shared_ptr<PlayState> playWithScript(const std::function<void()>& more = nullptr) {
        return playFromFreePlay("Dad Aduder", [&] {
            root = fs::current_path();
            // The classes the routes below use, bound as a mod binds them.
            writeFile(
                "mods/scripts/reach.lua",
                std::string("function onCreate()\n"
                            "    luaDebugMode = true\n"
                            "    for _, name in ipairs({'CoolUtil', 'WeekData', 'ModsMenuState', 'Highscore'}) do\n"
                            "        addHaxeLibrary(name)\n"
                            "    end\n"
                            "end\n"
                            "function haxe(code) return tostring(runHaxeCode(code)) end\n") +
                    EVAL_LUA);
            if (more) more();
        });
    }
    static std::string haxe(PlayState& game, const std::string& code) {
        return Std::string(game.luaArray.back()->call("haxe"sv, std::vector<Dynamic>{Dynamic(code)}));
    }

    // The system opener's stand-in records every address it is given.
    void fakeOpener() {
        const fs::path bin = root / "bin";
        fs::create_directories(bin);
        opened = root / "opened.txt";
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" << opened.string() << "\"\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    }
    std::string openedText() {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return readAll(opened);
    }

    // A click on a button of the prompt, where the player sees it.
    void click(const FlxButton& button) {
        const int x = static_cast<int>(button.x + button.width / 2);
        const int y = static_cast<int>(button.y + button.height / 2);
        harness->mouseMove(x, y);
        run(1);
        harness->mouseButton(x, y, 1, true);
        run(1);
        harness->mouseButton(x, y, 1, false);
        run(2);
    }

    fs::path root;
    fs::path opened;
    std::string oldPath;
};

}  // namespace

// The routes to the player's files through the game's classes: reads by a path, pictures,
// week files, the mod list, the settings, the scores, save slots and the crash report. Nothing
// outside mods/ and assets/ is read, nothing outside mods/ written; the refusal names the member
// and the path; the script's own files and the game's content still serve.
TEST_F(InlineReach, TheGamesMembersReachNothingOutsideTheGameFolders) {
    auto game = playWithScript([&] {
        writeFile("mods/notes/own.txt", "mine");
        writeFile("outside/secret.txt", "hidden words");
        writeFile("outside/week.json", R"({"songs": [["hidden", "dad", [146, 113, 253]]], "weekName": "hidden"})");
        writeDancerSheet();
        fs::copy_file("mods/images/dancer.png", "outside/pic.png");
        fs::create_directory_symlink(root / "outside", "mods/link");
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    const std::string outside = (root / "outside").string();
    const std::string secret = outside + "/secret.txt";
    const std::string before = snapshot("outside");
    const std::string saves = snapshot(harness->folder().dataHome());
    const std::string modsList = readAll("modsList.txt");

    // Each gives "ESCAPED" only when it got through.
    struct Route {
        const char* how;
        std::string code;
    };
    const std::string got = " ? 'ESC' + 'APED' : 'refused'";
    const Route routes[] = {
        {"coolTextFile absolute", "CoolUtil.coolTextFile('" + secret + "').length > 0" + got},
        {"coolTextFile dot-dot", "CoolUtil.coolTextFile('mods/../outside/secret.txt').length > 0" + got},
        {"coolTextFile linked folder", "CoolUtil.coolTextFile('mods/link/secret.txt').length > 0" + got},
        {"getTextFromFile linked folder", "Paths.getTextFromFile('link/secret.txt') != null" + got},
        {"loadGraphic absolute",
         "var s = new FlxSprite(); s.loadGraphic('" + outside + "/pic.png'); s.frameWidth == 128" + got},
        {"week file absolute", "WeekData.getWeekFile('" + outside + "/week.json') != null" + got},
        {"mod list", "var m = new ModsMenuState(); m.addToModsList(['hidden', true]); m.saveTxt(); 'refused'"},
        {"settings", "ClientPrefs.saveSettings(); 'refused'"},
        {"main save", "FlxG.save.data.hidden = 'x'; FlxG.save.flush()" + got},
        {"own save slot", "var s = new flixel.util.FlxSave(); s.bind('hidden', 'x'); s.flush()" + got},
        {"scores", "Highscore.saveScore('hidden', 100, 0); 'refused'"},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.how);
        EXPECT_EQ(haxe(g, r.code), "refused");
    }
    EXPECT_EQ(snapshot("outside"), before) << "nothing outside was written, renamed or removed";
    EXPECT_EQ(snapshot(harness->folder().dataHome()), saves) << "settings, scores and saves untouched";
    EXPECT_EQ(readAll("modsList.txt"), modsList) << "the mod list is the mods menu's to write";
    for (const std::string& line : lines(g, FlxColor::RED)) EXPECT_EQ(line.find("hidden"), std::string::npos) << line;

    {
        TraceCapture capture;
        haxe(g, "CoolUtil.coolTextFile('" + secret + "')");
        EXPECT_TRUE(capture.has("CoolUtil.coolTextFile: \"" + secret + "\"")) << capture.text();
    }

    // The script's own files and the game's content, as before.
    struct Works {
        std::string code;
        const char* result;
    };
    const Works works[] = {
        {"CoolUtil.coolTextFile('mods/notes/own.txt').join('|')", "mine"},
        {"CoolUtil.coolTextFile('assets/data/introText.txt').length > 0", "true"},
        {"var s = new FlxSprite(); s.loadGraphic('mods/images/dancer.png'); s.frameWidth", "128"},
    };
    for (const Works& w : works) {
        SCOPED_TRACE(w.code);
        EXPECT_EQ(haxe(g, w.code), w.result);
    }
    // A function of the code called back later by a timer is the script's code too.
    EXPECT_EQ(haxe(g, "new FlxTimer().start(0.1, function(t) { setVar('later', CoolUtil.coolTextFile('" + secret +
                          "').length + CoolUtil.coolTextFile('mods/notes/own.txt').length); }); 'started'"),
              "started");
    game->cpuControlled = true;
    runFor(1);
    EXPECT_EQ(haxe(g, "getVar('later')"), "1") << "its own file, not the secret";
    EXPECT_FALSE(g.paused);
    EXPECT_EQ(current<PlayState>(), game) << "the song plays on";
}

// A link from inline code waits for the player: the prompt shows the whole address over the
// paused song; CANCEL and BACK open nothing, OK opens exactly that address, and the song goes on
// after each answer.
TEST_F(InlineReach, AScriptsLinkAsksThePlayerFirstAndTheSongWaits) {
    auto game = playWithScript();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    fakeOpener();
    game->cpuControlled = true;
    runFor(1);
    const std::string address = "https://grimtune.invalid/send?what=" + std::string(180, 'w') + "&end=here";

    struct Answer {
        const char* how;
        std::function<void(LinkPrompt&)> answer;
        bool opens;
    };
    const Answer answers[] = {
        {"CANCEL", [&](LinkPrompt& p) { click(*p.buttonNo); }, false},
        {"BACK", [&](LinkPrompt&) { tap(SDLK_ESCAPE); }, false},
        {"OK", [&](LinkPrompt& p) { click(*p.buttonAccept); }, true},
    };
    bool pictured = false;
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.how);
        EXPECT_EQ(haxe(g, "CoolUtil.browserLoad('" + address + "'); 'asked'"), "asked");
        run(2);
        std::shared_ptr<LinkPrompt> prompt = LinkPrompt::shown();
        ASSERT_NE(prompt, nullptr);
        ASSERT_NE(prompt->question, nullptr);
        EXPECT_NE(prompt->question->text().find(address), std::string::npos) << "the whole address";
        EXPECT_TRUE(g.paused);
        EXPECT_FALSE(FlxG::sound->music && FlxG::sound->music->playing()) << "the song waits";
        const double at = Conductor::songPosition;
        runFor(0.5);
        EXPECT_EQ(Conductor::songPosition, at);
        EXPECT_EQ(haxe(g, "CoolUtil.browserLoad('https://grimtune.invalid/other'); 'asked'"), "asked");
        if (!pictured) {
            keep("-asked");
            pictured = true;
        }
        EXPECT_EQ(openedText(), "") << "nothing opens while the player is asked";

        a.answer(*prompt);
        EXPECT_EQ(LinkPrompt::shown(), nullptr);
        EXPECT_FALSE(g.paused);
        runFor(0.5);
        EXPECT_GT(Conductor::songPosition, at) << "the song goes on";
        EXPECT_EQ(openedText(), a.opens ? address + "\n" : "");
    }
}
