#include "FreePlaySongFixture.h"
#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Character.h"
#include "Conductor.h"
#include "Paths.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "audio/SoundBuffer.h"
#include "core/Std.h"
#include "support/PngBytes.h"
#include "support/TraceCapture.h"

using namespace std::literals;

// What the game's own loaders take from a mod: script files only as text, never compiled code,
// and only files that really lie in the game's folders, never what a link in a mod points at.
namespace {

namespace fs = std::filesystem;

std::string refusal(const std::string& file) { return file + ": compiled Lua is not run; ship the script's text"; }

std::string leadsOut(const std::string& file) {
    return "FileSystem: \"" + file + "\" leads out of the game folders; treated as missing";
}

std::string squarePng(uint32_t colour) { return pngBytes(8, 8, std::vector<uint32_t>(64, colour)); }

using ScriptLoaders = FreePlaySongTest;

class ScriptFileLoaders : public ScriptHostTest {};

}  // namespace

// However a compiled chunk is dressed (a byte-order mark, a "#" first line), no loader of script
// files runs it: the script's own file and the files its dofile, loadfile and require reach are
// refused with one line that names the file. Text with the same dressing still runs.
TEST_F(ScriptFileLoaders, CompiledFilesAreRefusedByEveryFileLoader) {
    auto maker = script("function dump() return string.dump(function() ran = 'compiled' return 1 end) end\n"
                        "function try(code) return tostring(select(2, pcall(loadstring(code)))) end",
                        "mods/maker.lua");
    const std::string dump = text(maker->call("dump"sv, {}));
    ASSERT_EQ(dump.substr(0, 3), "\x1bLJ");
    // What a chunk run in the maker's state gives, or the error it raised.
    const auto tryIn = [&](const std::string& code) {
        return text(maker->call("try"sv, std::vector<Dynamic>{Dynamic(code)}));
    };

    struct Case {
        const char* how;
        std::string bytes;
    };
    const Case cases[] = {
        {"plain", dump},
        {"byte-order mark", "\xEF\xBB\xBF" + dump},
        {"first line", "#!/usr/bin/luajit\n" + dump},
        {"first line ended by CR LF", "# run me\r\n" + dump},
        {"mark and first line", "\xEF\xBB\xBF#\n" + dump},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        alerts.clear();
        const std::string traced = this->traced([&] { script(c.bytes, "mods/scripts/compiled.lua"); });
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0], "Error on lua script! | " + refusal("mods/scripts/compiled.lua"));
        EXPECT_NE(traced.find("Error on lua script! " + refusal("mods/scripts/compiled.lua") + "\n"), std::string::npos)
            << traced;

        folder.writeFile("mods/lib/code.lua", c.bytes);
        FileSystem::invalidateCache();
        for (const char* call : {"dofile('mods/lib/code.lua')", "return select(2, loadfile('mods/lib/code.lua'))"})
            EXPECT_EQ(tryIn(call), refusal("mods/lib/code.lua")) << call;
        const std::string required = tryIn("require('mods.lib.code')");
        EXPECT_NE(required.find("error loading module 'mods.lib.code' from file './mods/lib/code.lua':\n\t" +
                                refusal("./mods/lib/code.lua")),
                  std::string::npos)
            << required;
        EXPECT_EQ(tryIn("return tostring(ran)"), "nil") << "no compiled code ran";
    }

    alerts.clear();
    auto shebang = script("#!/usr/bin/luajit\nfunction answer() return 42 end", "mods/scripts/text.lua");
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(text(shebang->call("answer"sv, {})), "42");
    folder.writeFile("mods/lib/text.lua", "\xEF\xBB\xBF# first line\nreturn 'text ran'");
    FileSystem::invalidateCache();
    EXPECT_EQ(tryIn("return dofile('mods/lib/text.lua')"), "text ran");
}

// A song's script writes compiled code with string.dump into mods/ and starts it, and leaves a
// copy in mods/scripts/ for every later song: neither runs, each is refused with its line on
// screen and in the log, and the song plays on, after a restart too.
TEST_F(ScriptLoaders, CompiledChunksASongScriptWritesAreRefusedAndTheSongPlaysOn) {
    TraceCapture traces;
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/writer.lua", std::string("function onCreate() luaDebugMode = true end\n") + EVAL_LUA);
    });
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->luaArray.size(), 1u);
    EXPECT_TRUE(alerts.empty());
    const std::string write = "local code = string.dump(function() makeLuaSprite('escaped', '', 0, 0) end)\n"
                              "for _, path in ipairs({'mods/dumped.lua', 'mods/scripts/dumped.lua'}) do\n"
                              "    local f = assert(io.open(path, 'wb')) f:write(code) f:close()\n"
                              "end\n"
                              "addLuaScript('dumped')\n"
                              "return 'written'";
    EXPECT_EQ(eval(*game, write), "written");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Error on lua script! | " + refusal("mods/dumped.lua"));
    EXPECT_EQ(game->luaArray.size(), 2u) << "the refused script stays in the list, inert";
    EXPECT_EQ(game->modchartSprites.count("escaped"), 0u);
    // A red line, as for every script that fails to load, whatever the luaDebugMode of the script
    // that started it; the song's one alert is spent by then, so the second refusal is the line only.
    const std::string firstLine = "Error on lua script! " + refusal("mods/dumped.lua");
    EXPECT_EQ(lines(*game, FlxColor::RED), std::vector<std::string>{firstLine});
    // Asked of the writer: the last script of the song is the refused one.
    const Dynamic running = game->luaArray.front()->call(
        "eval"sv, std::vector<Dynamic>{Dynamic("luaDebugMode = false addLuaScript('scripts/dumped') "
                                               "luaDebugMode = true return #getRunningScripts()")});
    EXPECT_EQ(Std::string(running), "1");
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_EQ(lines(*game, FlxColor::RED),
              (std::vector<std::string>{"Error on lua script! " + refusal("mods/scripts/dumped.lua"), firstLine}));
    EXPECT_EQ(game->luaArray.size(), 3u);

    const double before = Conductor::songPosition;
    runFor(1);
    EXPECT_EQ(current<PlayState>(), game);
    EXPECT_GT(Conductor::songPosition, before + 800);

    // The copy in mods/scripts/ when the song starts again.
    alerts.clear();
    // Asked of the writer: the last script of the song is the refused one.
    game->luaArray.front()->call("eval"sv, std::vector<Dynamic>{Dynamic("restartSong(true)")});
    runFor(1.5);
    auto again = current<PlayState>();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, game);
    for (int i = 0; i < 60 * 10 && again->startingSong; ++i) run(1);
    // A script's restart is the song the player chose, whose one alert was shown: the line only.
    EXPECT_TRUE(alerts.empty());
    const std::vector<std::string> red = lines(*again, FlxColor::RED);
    EXPECT_NE(std::find(red.begin(), red.end(), "Error on lua script! " + refusal("mods/scripts/dumped.lua")),
              red.end());
    EXPECT_EQ(again->modchartSprites.count("escaped"), 0u);
    EXPECT_EQ(eval(*again, "return 'writer ' .. tostring(luaDebugMode)"), "writer true");
    const double restarted = Conductor::songPosition;
    runFor(1);
    EXPECT_EQ(current<PlayState>(), again);
    EXPECT_GT(Conductor::songPosition, restarted + 800);
    const std::string traced = traces.text();
    for (const char* file : {"mods/dumped.lua", "mods/scripts/dumped.lua"})
        EXPECT_NE(traced.find("Error on lua script! " + refusal(file)), std::string::npos) << file;
}

// Links in a mod, each to a file outside the game's folders: a script, a picture, a sound, the
// song's chart, a character and a text that inline code reads. Each is a missing file, with its
// refusal line in the log, the game's own file taking its place where there is one; links that
// stay in the game's folders work; and the song plays on.
TEST_F(ScriptLoaders, LinksOutOfTheGameFoldersAreMissingFilesAndTheSongPlaysOn) {
    TraceCapture traces;
    auto game = playFromFreePlay("Dad Aduder", [] {
        const fs::path root = fs::current_path();
        writeFile("mods/scripts/probe.lua", EVAL_LUA);
        writeFile("outside/evil.lua", "function onCreate() makeLuaSprite('escaped', '', 0, 0) end");
        writeFile("outside/red.png", squarePng(0xFFFF0000u));
        writeFile("mods/pictures/green.png", squarePng(0xFF00FF00u));
        fs::copy_file("assets/sounds/confirmMenu.ogg", "outside/sound.ogg");
        writeFile("outside/secret.txt", "hidden words");
        writeFile("outside/chart.json", R"({"song": {"song": "Leaked", "notes": [], "bpm": 99, "speed": 1,
            "player1": "bf", "player2": "dad", "needsVoices": false}})");
        writeFile("outside/dad.json", R"({"animations": [], "image": "characters/DADDY_DEAREST",
            "healthicon": "leaked", "healthbar_colors": [1, 2, 3], "position": [0, 0],
            "camera_position": [0, 0], "scale": 1, "sing_duration": 4, "flip_x": false, "no_antialiasing": false})");
        const struct {
            const char* link;
            fs::path target;
        } links[] = {
            {"mods/scripts/linked.lua", root / "outside/evil.lua"},
            {"mods/images/leak.png", root / "outside/red.png"},
            {"mods/sounds/leak.ogg", root / "outside/sound.ogg"},
            {"mods/data/dad-aduder/dad-aduder.json", root / "outside/chart.json"},
            {"mods/characters/dad.json", root / "outside/dad.json"},
            {"mods/data/leak.txt", root / "outside/secret.txt"},
            // Links that stay inside: into mods/ and into assets/.
            {"mods/images/own.png", root / "mods/pictures/green.png"},
            {"mods/sounds/own.ogg", root / "assets/sounds/confirmMenu.ogg"},
            {"mods/data/intro.txt", root / "assets/data/introText.txt"},
        };
        for (const auto& l : links) {
            fs::create_directories(fs::path(l.link).parent_path());
            fs::create_symlink(l.target, l.link);
        }
        fs::create_directory_symlink(root / "outside", "mods/away");
    });
    ASSERT_NE(game, nullptr);
    PlayState& g = *game;

    // The linked script never ran, and the song is the game's own, with its own opponent.
    ASSERT_EQ(g.luaArray.size(), 1u);
    EXPECT_EQ(g.luaArray[0]->scriptName, "mods/scripts/probe.lua");
    EXPECT_EQ(g.modchartSprites.count("escaped"), 0u);
    EXPECT_EQ(Std::string(PlayState::SONG["song"]), "Dad Aduder");
    EXPECT_EQ(PlayState::SONG["bpm"].toFloat(), 180);
    ASSERT_NE(g.dad, nullptr);
    EXPECT_EQ(g.dad->healthIcon, std::optional<std::string>("dad"));
    EXPECT_TRUE(alerts.empty());

    struct Probe {
        const char* what;
        std::string code;
        std::string result;
    };
    const Probe probes[] = {
        {"a linked picture has no pixels to read",
         "makeLuaSprite('leak', 'leak', 0, 0) return getPixelColor('leak', 2, 2)", "0"},
        {"a picture linked inside", "makeLuaSprite('own', 'own', 0, 0) return getPixelColor('own', 2, 2)",
         std::to_string(int(0xFF00FF00u))},
        {"a linked text", "return tostring(runHaxeCode(\"return Paths.getTextFromFile('data/leak.txt');\"))", "nil"},
        {"a text linked inside",
         "return tostring(runHaxeCode(\"return Paths.getTextFromFile('data/intro.txt');\") ~= nil)", "true"},
        {"a linked script by name", "addLuaScript('scripts/linked') return #getRunningScripts()", "1"},
        {"a linked folder", "return tostring(checkFileExists('away/secret.txt'))", "false"},
    };
    for (const Probe& p : probes) EXPECT_EQ(eval(g, p.code), p.result) << p.what;
    EXPECT_EQ(Paths::sound("leak")->lengthMs(), 0) << "a linked sound is silent";
    EXPECT_GT(Paths::sound("own")->lengthMs(), 0) << "a sound linked into assets/ plays";
    EXPECT_EQ(g.modchartSprites.count("escaped"), 0u);

    const double before = Conductor::songPosition;
    runFor(2);
    EXPECT_EQ(current<PlayState>(), game);
    EXPECT_GT(Conductor::songPosition, before + 1800);
    const std::string traced = traces.text();
    for (const char* file : {"mods/scripts/linked.lua", "mods/images/leak.png", "mods/sounds/leak.ogg",
                             "mods/data/dad-aduder/dad-aduder.json", "mods/characters/dad.json", "mods/data/leak.txt"})
        EXPECT_NE(traced.find(leadsOut(file)), std::string::npos) << file;
    EXPECT_EQ(traced.find("hidden words"), std::string::npos);
    keep("_mod_links");
}
