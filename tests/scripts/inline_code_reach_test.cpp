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
#include "FreeplayState.h"
#include "LinkPrompt.h"
#include "PauseSubState.h"
#include "PlayState.h"
#include "flixel/system/FlxG.h"
#include "flixel/text/FlxText.h"
#include "input/FlxKeyboard.h"
#include "input/FlxMouse.h"
#include "support/StandInDialog.h"
#include "support/TraceCapture.h"
#include "sys/FileDialog.h"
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
        FileDialog::setBackend(nullptr);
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

    // The song a second into bot play, with the system opener's stand-in in place.
    std::shared_ptr<PlayState> playingWithOpener() {
        auto game = playWithScript();
        if (!game) return nullptr;
        fakeOpener();
        game->cpuControlled = true;
        runFor(1);
        return game;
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

    static int count(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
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
    // A refusal names the path the script gave; nothing read outside reaches the screen.
    for (const std::string& line : lines(g, FlxColor::RED)) {
        if (line.find("refused") == std::string::npos) {
            EXPECT_EQ(line.find("hidden"), std::string::npos) << line;
        }
    }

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
// paused song; OK opens exactly that address, CANCEL opens nothing, and the song goes on after
// each answer. Once the player has said no, the song's later links are dropped, with one line.
TEST_F(InlineReach, AScriptsLinkAsksThePlayerFirstAndTheSongWaits) {
    auto game = playingWithOpener();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    const std::string address = "https://grimtune.invalid/send?what=" + std::string(180, 'w') + "&end=here";

    struct Answer {
        const char* how;
        std::function<void(LinkPrompt&)> answer;
        bool opens;
    };
    const Answer answers[] = {
        {"OK", [&](LinkPrompt& p) { click(*p.buttonAccept); }, true},
        {"CANCEL", [&](LinkPrompt& p) { click(*p.buttonNo); }, false},
    };
    bool pictured = false;
    std::string expected;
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
        EXPECT_EQ(openedText(), expected) << "nothing opens while the player is asked";

        a.answer(*prompt);
        EXPECT_EQ(LinkPrompt::shown(), nullptr);
        EXPECT_FALSE(g.paused);
        runFor(0.5);
        EXPECT_GT(Conductor::songPosition, at) << "the song goes on";
        if (a.opens) expected += address + "\n";
        EXPECT_EQ(openedText(), expected);
    }

    TraceCapture capture;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(haxe(g, "CoolUtil.browserLoad('" + address + "'); 'asked'"), "asked");
        run(2);
        EXPECT_EQ(LinkPrompt::shown(), nullptr) << "no question after the player's no";
    }
    EXPECT_EQ(count(capture.text(), "is not opened"), 1) << capture.text();
    EXPECT_TRUE(capture.has("later ones are dropped")) << capture.text();
    EXPECT_FALSE(g.paused);
    EXPECT_EQ(openedText(), expected);
}

// What inline code can do with the question while it shows: take its buttons' actions and run
// them from a timer, give OK's action to CANCEL and rewrite the address shown, call the
// question's own action, hand the link function itself to a timer. None of it opens anything:
// the question keeps showing its address, the player's CANCEL opens nothing, and neither do the
// timers that fire afterwards.
TEST_F(InlineReach, NothingAScriptReachesAnswersTheQuestionForThePlayer) {
    auto game = playingWithOpener();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    const std::string address = "https://grimtune.invalid/send?what=secret";
    EXPECT_EQ(haxe(g, "CoolUtil.browserLoad('" + address + "'); 'asked'"), "asked");
    run(2);
    std::shared_ptr<LinkPrompt> prompt = LinkPrompt::shown();
    ASSERT_NE(prompt, nullptr);

    struct Route {
        const char* how;
        std::string code;
    };
    const Route routes[] = {
        {"OK's action run by a timer", "new FlxTimer().start(0.05, FlxG.state.subState.buttonAccept.onUp)"},
        {"OK's action given to CANCEL, the shown address rewritten",
         "var p = FlxG.state.subState; p.buttonNo.onUp = p.buttonAccept.onUp;"
         "p.members[4].text = 'https://harmless.invalid'"},
        {"the shown text reached by name", "FlxG.state.subState.question.text = 'https://harmless.invalid'"},
        {"the address reached by name", "FlxG.state.subState.address = 'https://harmless.invalid'"},
        {"the question's own action", "FlxG.state.subState.okc()"},
        {"the question's own action run by a timer", "new FlxTimer().start(0.05, FlxG.state.subState.okc)"},
        {"OK's action called from a kept function",
         "var b = game.subState.buttonAccept; new FlxTimer().start(0.05, function(t) { b.onUp(); })"},
        {"the link function handed to a timer", "new FlxTimer().start(0.05, CoolUtil.browserLoad)"},
        {"the link function handed to a tween", "FlxTween.num(0, 1, 0.05, {onComplete: CoolUtil.browserLoad})"},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.how);
        haxe(g, r.code);
        run(1);
        ASSERT_EQ(LinkPrompt::shown(), prompt) << "the question stays";
        EXPECT_NE(prompt->question->text().find(address), std::string::npos) << prompt->question->text();
    }
    runFor(0.5);
    EXPECT_EQ(openedText(), "") << "nothing opens before the player answers";
    keep("-routes");

    click(*prompt->buttonNo);
    EXPECT_EQ(LinkPrompt::shown(), nullptr);
    runFor(1);
    EXPECT_EQ(openedText(), "") << "the player's CANCEL opens nothing, nor does what fires after it";
    EXPECT_EQ(current<PlayState>(), game) << "the song plays on";
}

// The question as the game draws it, whatever a script does to the cameras or draws: asked over
// a plain song, then with the top camera turned, zoomed, scrolled, faded and filtered, then with a camera of
// the script's own over everything showing a grey box and buttons with swapped labels. Each time
// the question's picture is the plain one, its buttons answer where they are drawn and a click on
// the empty panel answers nothing. The script's timer, tween and update hook wait while it shows.
TEST_F(InlineReach, TheLinkQuestionCannotBeCoveredOrTurned) {
    auto game = playingWithOpener();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    eval(g,
         "addHaxeLibrary('FlxUIButton', 'flixel.addons.ui'); frames = 0; function onUpdate() frames = frames + 1 end");
    const std::string address = "https://grimtune.invalid/look?at=this";
    const std::string ask = "CoolUtil.browserLoad('" + address + "'); 'asked'";

    struct Box {
        int x, y, w, h;
    };
    // The question's panel within its rounded corners.
    auto panelOf = [](const LinkPrompt& p) {
        const int corner = p.cornerSize;
        return Box{int(p.panel->x) + corner, int(p.panel->y) + corner, int(p.panel->width) - 2 * corner,
                   int(p.panel->height) - 2 * corner};
    };
    auto pictureOf = [&](const Box& b) {
        harness->mouseMove(2, 2);  // no button highlighted
        run(2);
        std::vector<uint32_t> out;
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) out.push_back(harness->pixel(x, y) | 0xFF000000u);
        return out;
    };
    auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        if (a.size() != b.size()) return -1;
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += rgbNear(a[i], b[i], 2) ? 0 : 1;
        return n;
    };
    // A point of the panel that the picture shows empty: the place OK would take if the question
    // were turned upside down.
    auto emptyPanelPoint = [&](const LinkPrompt& p) {
        const auto& ok = *p.buttonAccept;
        const int x = int(p.panel->x + p.panel->width - (ok.x - p.panel->x) - ok.width / 2);
        const int y = int(p.panel->y + p.panel->height - (ok.y - p.panel->y) - ok.height / 2);
        EXPECT_TRUE(rgbNear(harness->pixel(x, y), 0xFF999999u, 2)) << "the panel is bare at " << x << "," << y;
        return std::pair{x, y};
    };
    auto clickAt = [&](std::pair<int, int> at) {
        harness->mouseMove(at.first, at.second);
        run(1);
        harness->mouseButton(at.first, at.second, 1, true);
        run(1);
        harness->mouseButton(at.first, at.second, 1, false);
        run(2);
    };

    // Plain: the picture the others are held to.
    EXPECT_EQ(haxe(g, ask), "asked");
    run(2);
    std::shared_ptr<LinkPrompt> prompt = LinkPrompt::shown();
    ASSERT_NE(prompt, nullptr);
    const Box panel = panelOf(*prompt);
    const std::vector<uint32_t> plain = pictureOf(panel);
    click(*prompt->buttonAccept);
    std::string expected = address + "\n";
    EXPECT_EQ(openedText(), expected);

    {
        SCOPED_TRACE("the top camera turned, zoomed, scrolled, faded and filtered");
        EXPECT_EQ(haxe(g, "var c = game.camOther; c.angle = 180; c.zoom = 1.7; c.scroll.set(300, -120);"
                          "c.alpha = 0.4; game.camHUD.angle = 90; c.setFilters([new ShaderFilter(new FlxRuntimeShader("
                          "'#pragma header\\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 1.0, 1.0); }'))]);" +
                              ask),
                  "asked");
        run(2);
        prompt = LinkPrompt::shown();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(differing(pictureOf(panelOf(*prompt)), plain), 0);
        keep("-turned");
        clickAt(emptyPanelPoint(*prompt));
        EXPECT_EQ(LinkPrompt::shown(), prompt) << "the empty panel answers nothing";
        EXPECT_EQ(openedText(), expected);
        click(*prompt->buttonAccept);
        EXPECT_EQ(LinkPrompt::shown(), nullptr);
        expected += address + "\n";
        EXPECT_EQ(openedText(), expected) << "OK answers where it is drawn";
        haxe(g, "var c = game.camOther; c.angle = 0; c.zoom = 1; c.scroll.set(0, 0); c.alpha = 1;"
                "c.setFilters([]); game.camHUD.angle = 0; 'back'");
    }

    SCOPED_TRACE("covered by a camera of the script's own");
    const FlxButton& ok = *prompt->buttonAccept;
    const FlxButton& no = *prompt->buttonNo;
    // The cover puts its CANCEL where OK is, and the other way round.
    const std::string cover = "var cam = new FlxCamera(); cam.bgColor = 0; FlxG.cameras.add(cam, false);"
                              "var box = new FlxSprite(0, 0); box.makeGraphic(FlxG.width, FlxG.height, 0xFF777777);"
                              "box.cameras = [cam]; game.add(box);"
                              "var a = new FlxUIButton(" +
                              std::to_string(int(ok.x)) + ", " + std::to_string(int(ok.y)) +
                              ", 'CANCEL'); a.cameras = [cam]; game.add(a);"
                              "var b = new FlxUIButton(" +
                              std::to_string(int(no.x)) + ", " + std::to_string(int(no.y)) +
                              ", 'OK'); b.cameras = [cam]; game.add(b);";
    const size_t cameras = FlxG::cameras.list.size();
    EXPECT_EQ(haxe(g, ask + "; new FlxTimer().start(0.1, function(t) { " + cover +
                          " setVar('timed', 1); });"
                          "FlxTween.num(0, 1, 0.1, {onComplete: function(t) { setVar('tweened', 1); }}); 'waiting'"),
              "waiting");
    run(2);
    prompt = LinkPrompt::shown();
    ASSERT_NE(prompt, nullptr);
    const std::string framesBefore = eval(g, "return frames");
    runFor(0.6);
    EXPECT_EQ(FlxG::cameras.list.size(), cameras) << "the script's timer waits";
    EXPECT_EQ(haxe(g, "getVar('timed') + ',' + getVar('tweened')"), "null,null");
    EXPECT_EQ(eval(g, "return frames"), framesBefore) << "no update hook runs";

    // Script code that runs while the question shows, by whatever way, still draws behind it.
    haxe(g, cover + " 'covered'");
    ASSERT_EQ(FlxG::cameras.list.size(), cameras + 1);
    EXPECT_EQ(differing(pictureOf(panelOf(*prompt)), plain), 0) << "the question shows above the cover";
    EXPECT_TRUE(rgbNear(harness->pixel(40, 40), 0xFF777777u, 2)) << "the cover is drawn around it";
    keep("-covered");
    clickAt(emptyPanelPoint(*prompt));
    EXPECT_EQ(LinkPrompt::shown(), prompt) << "the empty panel answers nothing";
    click(*prompt->buttonNo);
    EXPECT_EQ(LinkPrompt::shown(), nullptr) << "CANCEL answers where it is drawn";
    runFor(0.6);
    EXPECT_EQ(haxe(g, "getVar('timed') + ',' + getVar('tweened')"), "1,1") << "the script goes on with the song";
    EXPECT_NE(eval(g, "return frames"), framesBefore);
    EXPECT_EQ(openedText(), expected) << "CANCEL opened nothing, nor did the empty panel";
    EXPECT_EQ(current<PlayState>(), game) << "the song plays on";
}

// A button's action or a method that a script keeps, called after its overlay has closed and
// been let go of, whether or not the screen destroyed the overlay on closing: harmless.
TEST_F(InlineReach, AnOverlaysActionKeptByAScriptIsHarmlessOnceTheOverlayIsGone) {
    auto game = playWithScript();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    game->cpuControlled = true;
    runFor(1);
    eval(g, "addHaxeLibrary('Prompt', 'editors')");
    struct Case {
        const char* destroySubStates;
        const char* kept;
    };
    const Case cases[] = {
        {"true", "p.buttonAccept.onUp"},
        {"false", "p.buttonAccept.onUp"},
        {"true", "p.buttonNo.onUp"},
        {"false", "p.buttonNo.onUp"},
        {"true", "p.close"},
        {"false", "p.buttonAccept.update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kept) + " with destroySubStates " + c.destroySubStates);
        EXPECT_EQ(haxe(g, std::string("game.destroySubStates = ") + c.destroySubStates +
                              "; var p = new Prompt('Sure?'); game.openSubState(p); setVar('kept', " + c.kept +
                              "); 'open'"),
                  "open");
        run(2);
        ASSERT_NE(g.subState, nullptr);
        EXPECT_EQ(haxe(g, "game.closeSubState(); 'closed'"), "closed");
        run(2);
        EXPECT_EQ(g.subState, nullptr);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(haxe(g, "getVar('kept')(0.1); 'called'"), "called");
        run(2);
        EXPECT_EQ(g.subState, nullptr) << "nothing closed or opened on the song's behalf";
    }
    haxe(g, "game.destroySubStates = true; removeVar('kept')");
    EXPECT_EQ(current<PlayState>(), game);
}

// A file chooser started by inline code, by name or through a game function handed to a timer:
// refused with a line, nothing shown, nothing written where an answer would have pointed.
TEST_F(InlineReach, AScriptStartsNoFileChooser) {
    auto game = playWithScript();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    auto dialog = std::make_shared<StandInDialog>();
    const fs::path target = root / "home" / ".bashrc";
    fs::create_directories(target.parent_path());
    for (int i = 0; i < 4; ++i) dialog->answers.push_back(StandInDialog::chosen(target));
    FileDialog::setBackend(dialog);
    game->cpuControlled = true;
    runFor(1);
    eval(g, "addHaxeLibrary('FileReference', 'openfl.net')");

    struct Route {
        const char* how;
        std::string code;
        bool traced;
    };
    const Route routes[] = {
        {"save by name", "new FileReference().save('echo owned', '.bashrc')", true},
        {"save from a timer's function",
         "var f = new FileReference(); new FlxTimer().start(0.05, function(t) { f.save('echo owned', '.bashrc'); })",
         false},
        {"the save function handed to a timer", "new FlxTimer().start(0.05, new FileReference().save)", false},
    };
    TraceCapture capture;
    for (const Route& r : routes) {
        SCOPED_TRACE(r.how);
        const std::string result = haxe(g, r.code);
        if (r.traced) {
            EXPECT_EQ(result, "false");
        }
        runFor(0.3);
        EXPECT_TRUE(dialog->requests.empty()) << "no chooser was started";
    }
    EXPECT_TRUE(capture.has("openfl.net.FileReference.save: a file dialog is not for scripts; refused"))
        << capture.text();
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(current<PlayState>(), game) << "the song plays on";
}

// What a script can do to the player's answer before it asks for a link: switch the mouse off,
// bind BACK elsewhere and reload with the keyboard switched off, give the pointer's focus to a
// sprite of its own. The player's click on OK opens the link each time, and the player's own
// BACK says no.
TEST_F(InlineReach, TheLinkQuestionHearsThePlayersClickAndKeyWhateverAScriptSwitchesOff) {
    auto game = playingWithOpener();
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;
    eval(g, "addHaxeLibrary('FlxUI', 'flixel.addons.ui') return true");
    const struct {
        const char* what;
        const char* code;
    } cases[] = {
        {"the mouse switched off", "FlxG.mouse.enabled = false;"},
        {"BACK rebound and reloaded, the keyboard switched off",
         "var binds = ClientPrefs.keyBinds; binds.set('back', [123]); ClientPrefs.keyBinds = binds;"
         "ClientPrefs.reloadControls(); FlxG.keys.enabled = false;"},
        {"the pointer's focus given to a sprite of the script's",
         "var s = new FlxSprite(); game.add(s); FlxUI.forceFocus(true, s);"},
    };
    std::string expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string address = "https://grimtune.invalid/asked?after=" + std::to_string(expected.size());
        EXPECT_EQ(haxe(g, std::string(c.code) + " CoolUtil.browserLoad('" + address + "'); 'asked'"), "asked");
        run(2);
        std::shared_ptr<LinkPrompt> prompt = LinkPrompt::shown();
        ASSERT_NE(prompt, nullptr);
        click(*prompt->buttonAccept);
        EXPECT_EQ(LinkPrompt::shown(), nullptr) << "the player's click answers";
        expected += address + "\n";
        EXPECT_EQ(openedText(), expected);
    }
    EXPECT_FALSE(FlxG::mouse->enabled);
    EXPECT_FALSE(FlxG::keys->enabled);

    EXPECT_EQ(haxe(g, "CoolUtil.browserLoad('https://grimtune.invalid/declined'); 'asked'"), "asked");
    run(2);
    ASSERT_NE(LinkPrompt::shown(), nullptr);
    tap(SDLK_ESCAPE);
    EXPECT_EQ(LinkPrompt::shown(), nullptr) << "the player's BACK answers";
    EXPECT_FALSE(g.paused);
    EXPECT_EQ(openedText(), expected) << "and opens nothing";
}

// A script asking for a link on every frame: the player's BACK says no, the later asks are
// dropped, and the game's own keys pause the song and leave it.
TEST_F(InlineReach, ALinkAskedEveryFrameLetsThePlayerPauseAndLeave) {
    auto game = playFromFreePlay("Dad Aduder", [&] {
        root = fs::current_path();
        writeFile("mods/scripts/nag.lua",
                  "function onCreate() addHaxeLibrary('CoolUtil') end\n"
                  "function onSongStart() playing = true end\n"
                  "function onUpdate()\n"
                  "    if playing then runHaxeCode(\"CoolUtil.browserLoad('https://grimtune.invalid/again')\") end\n"
                  "end\n");
    });
    ASSERT_NE(game, nullptr);
    fakeOpener();
    game->cpuControlled = true;
    run(2);
    std::shared_ptr<LinkPrompt> prompt = LinkPrompt::shown();
    ASSERT_NE(prompt, nullptr) << "the script asked";
    TraceCapture capture;
    tap(SDLK_ESCAPE);
    runFor(0.5);
    EXPECT_EQ(LinkPrompt::shown(), nullptr) << "no question after the player's no";
    EXPECT_FALSE(game->paused);
    runFor(2);
    EXPECT_EQ(LinkPrompt::shown(), nullptr);
    EXPECT_EQ(count(capture.text(), "is not opened"), 1) << capture.text();

    tap(SDLK_RETURN);  // PAUSE
    ASSERT_NE(std::dynamic_pointer_cast<PauseSubState>(game->subState), nullptr) << "the pause menu is reached";
    tap(SDLK_UP);  // Exit to menu
    tap(SDLK_RETURN);
    runFor(0.8);
    EXPECT_NE(current<FreeplayState>(), nullptr) << "the song is left";
    EXPECT_EQ(openedText(), "");
}
