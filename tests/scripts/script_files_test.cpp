#include "FolderSnapshot.h"
#include "FreePlaySongFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PauseSubState.h"
#include "RhymbaLua.h"
#include "core/FlxSave.h"
#include "core/Std.h"
#include "flixel/system/FlxG.h"
#include "support/TraceCapture.h"

// What a mod's scripts keep: values in save slots that outlive the song, and files of their own
// that they write, read, list and delete, never reaching past the game's folders.
namespace {

namespace fs = std::filesystem;

using FolderSnapshot::readAll;
using FolderSnapshot::snapshot;

class ScriptFiles : public FreePlaySongTest {
protected:
    static std::string call(PlayState& game, const std::string& fn, std::vector<Dynamic> args = {}) {
        return Std::string(game.luaArray.back()->call(fn, args));
    }
    static std::string eval(PlayState& game, const std::string& code) { return call(game, "eval", {Dynamic(code)}); }

    // Free play again, from the song: paused, left for the menu, the same song chosen.
    std::shared_ptr<PlayState> playAgain(const std::shared_ptr<PlayState>& game) {
        game->openPauseMenu();
        run(1);
        EXPECT_NE(std::dynamic_pointer_cast<PauseSubState>(game->subState), nullptr);
        tap(SDLK_UP);  // Exit to menu
        tap(SDLK_RETURN);
        runFor(1.0);
        EXPECT_NE(current<FreeplayState>(), nullptr);
        tap(SDLK_RETURN);
        runFor(0.7);
        auto next = current<PlayState>();
        for (int i = 0; next && next->startingSong && i < 60 * 10; ++i) run(1);
        return next;
    }
};

const char* const KEEPER = R"(
log = {}
function onCreate()
    luaDebugMode = true
    initSaveData('progress')
    initSaveData('progress', 'elsewhere')
    local before = getDataFromSave('progress', 'plays', 'not used')
    setDataFromSave('progress', 'plays', (before or 0) + 1)
    table.insert(log, tostring(before) .. '>' .. tostring(getDataFromSave('progress', 'plays')))
    local list = getDataFromSave('progress', 'list')
    table.insert(log, list and table.concat(list, ',') or 'no list')
    setDataFromSave('progress', 'list', {3, 1, 2})
    flushSaveData('progress')
    table.insert(log, tostring(getDataFromSave('never', 'x', 'fallback')))
    setDataFromSave('never', 'x', 1)
    flushSaveData('never')
    initSaveData('../../../outside/slot')
    initSaveData('fine', '../../../outside')
end
)";

}  // namespace

// A slot bound under its name keeps what the script flushed into the next song; slots never bound
// answer with messages and the caller's default; names that would lead out of the save folder
// bind nothing.
TEST_F(ScriptFiles, ASaveSlotKeepsValuesAcrossSongs) {
    auto layOut = [] { writeFile("mods/scripts/keeper.lua", std::string(KEEPER) + EVAL_LUA); };
    auto game = playFromFreePlay("Dad Aduder", layOut);
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    EXPECT_EQ(call(*game, "take"), "nil>1|no list|fallback");
    EXPECT_EQ(messages(*game, FlxColor::WHITE),
              std::vector<std::string>{"initSaveData: Save file already initialized: progress"});
    EXPECT_EQ(messages(*game, FlxColor::RED),
              (std::vector<std::string>{"initSaveData: fine under ../../../outside is not a save slot",
                                        "initSaveData: ../../../outside/slot under vexelenginemods is not a save slot",
                                        "flushSaveData: Save file not initialized: never",
                                        "setDataFromSave: Save file not initialized: never",
                                        "getDataFromSave: Save file not initialized: never"}));
    const fs::path home = FlxSave::dataHome() / FlxSave::company;
    EXPECT_TRUE(fs::exists(home / "vexelenginemods" / "progress"));
    EXPECT_FALSE(fs::exists(home / "elsewhere")) << "the second binding names another folder in vain";
    EXPECT_FALSE(fs::exists("outside"));
    EXPECT_FALSE(fs::exists(FlxSave::dataHome() / "outside"));
    EXPECT_EQ(game->modchartSaves.count("never"), 0u);

    game = playAgain(game);
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    EXPECT_EQ(call(*game, "take"), "1>2|3,1,2|fallback") << "a new song binds the slot again and finds it";
    FlxSave slot;
    ASSERT_TRUE(slot.bind("progress", "vexelenginemods"));
    EXPECT_EQ(Std::string(slot.data.asObject().get("plays")), "2");
}

// The files a script names, in the order a mod would use them.
TEST_F(ScriptFiles, AScriptWritesReadsListsAndDeletesItsOwnFiles) {
    auto game = playFromFreePlay("Dad Aduder", [] {
        writeFile("mods/scripts/files.lua", std::string("function onCreate() luaDebugMode = true end\n") + EVAL_LUA);
        writeFile("mods/data/introText.txt", "mod copy");
    });
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    PlayState& g = *game;
    const std::string shipped = readAll("assets/data/introText.txt");
    ASSERT_FALSE(shipped.empty());

    EXPECT_EQ(eval(g, "return saveFile('notes/a.txt', 'first')"), "false") << "no folder is made";
    EXPECT_FALSE(fs::exists("mods/notes"));
    EXPECT_EQ(messages(g, FlxColor::RED).at(0), "saveFile: Error trying to save notes/a.txt: no folder mods/notes");
    fs::create_directories("mods/notes");

    struct Case {
        const char* code;
        std::string answer;
    };
    const Case cases[] = {
        {"return saveFile('notes/a.txt', 'hello')", "true"},
        {"return getTextFromFile('notes/a.txt')", "hello"},
        {"return saveFile('notes/a.txt', 'hello again')", "true"},
        {"return saveFile('mods/notes/b.txt', 'two', true)", "true"},
        {"return tostring(checkFileExists('notes/a.txt')) .. tostring(checkFileExists('mods/notes/a.txt', true)) .. "
         "tostring(checkFileExists('notes/a.txt', true))",
         "truetruefalse"},
        {"return table.concat(directoryFileList('mods/notes'), ',')", "a.txt,b.txt"},
        {"return #directoryFileList('mods/none') .. #directoryFileList('mods/notes/a.txt')", "00"},
        {"return #directoryFileList('mods/') >= 3", "true"},
        {"return tostring(deleteFile('notes/a.txt')) .. tostring(checkFileExists('notes/a.txt'))", "truefalse"},
        {"return getTextFromFile('data/introText.txt')", "mod copy"},
        {"return #getTextFromFile('data/introText.txt', true)", std::to_string(shipped.size())},
        // The mod's copy goes; the game's own stays, whatever is asked.
        {"return deleteFile('data/introText.txt')", "true"},
        {"return tostring(deleteFile('data/introText.txt')) .. tostring(checkFileExists('data/introText.txt'))",
         "falsetrue"},
        {"return deleteFile('data/introText.txt', true)", "false"},
        {"return getTextFromFile('data/nothing-here.txt')", "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(g, c.code), c.answer) << c.code;
    EXPECT_FALSE(fs::exists("mods/notes/a.txt"));
    EXPECT_EQ(readAll("mods/notes/b.txt"), "two");
    EXPECT_FALSE(fs::exists("mods/data/introText.txt"));
    EXPECT_EQ(readAll("assets/data/introText.txt"), shipped);
    // Refused twice, by two calls in two places of the script: a line for each.
    const std::string refused =
        "deleteFile: Error trying to delete data/introText.txt: the game's own files are never deleted";
    EXPECT_EQ(messages(g, FlxColor::RED).at(0), refused);
    EXPECT_EQ(messages(g, FlxColor::RED).at(1), refused);

    fs::permissions("mods/notes/b.txt", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(eval(g, "return saveFile('notes/b.txt', 'three')"), "false");
    EXPECT_EQ(messages(g, FlxColor::RED).at(0),
              "saveFile: Error trying to save notes/b.txt: the file is write-protected");
    EXPECT_EQ(readAll("mods/notes/b.txt"), "two");
    fs::permissions("mods/notes/b.txt", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(eval(g, "return saveFile('notes', 'x')"), "false");
    EXPECT_EQ(messages(g, FlxColor::RED).at(0), "saveFile: Error trying to save notes: it is a folder");
}

// Every way a path could leave mods/ (or assets/ for reads) is refused the way each function
// fails, and nothing outside was read, written or deleted: a file beside mods/ in the game
// folder, reached by an absolute path, by "..", through a link inside mods/, or hidden behind a
// NUL after a name that is there.
TEST_F(ScriptFiles, PathsThatLeaveTheGameFoldersAreRefused) {
    fs::path root;
    auto game = playFromFreePlay("Dad Aduder", [&] {
        root = fs::current_path();
        writeFile("mods/scripts/files.lua", std::string("function onCreate() luaDebugMode = true end\n") + EVAL_LUA);
        writeFile("mods/notes/b.txt", "two");
        writeFile("outside/secret.txt", "hidden words");
        writeFile("outside/inner/deep.txt", "deep");
        fs::create_directory_symlink(root / "outside", "mods/link");
        fs::create_symlink(root / "outside" / "secret.txt", "mods/notes/linked.txt");
        fs::create_symlink(root / "outside" / "gone.txt", "mods/notes/dangling.txt");
    });
    ASSERT_NE(game, nullptr);
    ASSERT_FALSE(game->luaArray.empty());
    PlayState& g = *game;
    const std::string outsideBefore = snapshot("outside");
    const std::string modsBefore = readAll("mods/notes/b.txt");

    struct Case {
        const char* how;
        std::string inMods;    // as the mod-relative functions take it
        std::string fromHere;  // as the absolute flag and directoryFileList take it
        std::string folder;    // a folder outside, for the listing
    };
    const std::string abs = (root / "outside" / "secret.txt").string();
    const Case cases[] = {
        {"absolute", "'" + abs + "'", "'" + abs + "'", "'" + (root / "outside").string() + "'"},
        {"dot-dot", "'../outside/secret.txt'", "'mods/../outside/secret.txt'", "'mods/../outside'"},
        {"beside mods", "'../outside/secret.txt'", "'outside/secret.txt'", "'outside'"},
        {"link to a folder", "'link/secret.txt'", "'mods/link/secret.txt'", "'mods/link'"},
        {"link to a file", "'notes/linked.txt'", "'mods/notes/linked.txt'", "'mods/link/inner'"},
        {"dangling link", "'notes/dangling.txt'", "'mods/notes/dangling.txt'", "'mods/link/inner/'"},
        {"NUL", "'notes/b.txt\\0/../../outside/secret.txt'", "'mods/notes/b.txt\\0'", "'mods/notes\\0'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string code = "local p, q, d = " + c.inMods + ", " + c.fromHere + ", " + c.folder +
                                 "\nreturn table.concat({tostring(getTextFromFile(p)), tostring(getTextFromFile(p, "
                                 "true)), tostring(checkFileExists(p)), tostring(checkFileExists(q, true)), "
                                 "tostring(saveFile(p, 'x')), tostring(saveFile(q, 'x', true)), "
                                 "tostring(deleteFile(p)), tostring(deleteFile(p, true)), #directoryFileList(d), "
                                 "#directoryFileList(q)}, ' ')";
        EXPECT_EQ(eval(g, code), "nil nil false false false false false false 0 0");
    }
    EXPECT_EQ(snapshot("outside"), outsideBefore) << "nothing outside mods/ was written or deleted";
    EXPECT_EQ(readAll("mods/notes/b.txt"), modsBefore) << "a NUL does not cut a path short";
    EXPECT_TRUE(fs::is_symlink("mods/notes/linked.txt")) << "a link is not replaced by a file";
    EXPECT_FALSE(fs::exists(root / "outside" / "gone.txt"));
    for (const std::string& line : messages(g, FlxColor::RED))
        EXPECT_EQ(line.find("hidden"), std::string::npos) << line;
    // The game's own files can be read, never written.
    EXPECT_EQ(eval(g, "return checkFileExists('assets/data/introText.txt', true)"), "true");
    EXPECT_EQ(eval(g, "return #directoryFileList('assets/data') > 0"), "true");
    EXPECT_EQ(eval(g, "return saveFile('assets/data/introText.txt', 'x', true)"), "false");
    EXPECT_EQ(eval(g, "return saveFile('../assets/data/introText.txt', 'x')"), "false");
}

// What a song finds is what the folders hold when it starts, though the game looked into them
// before and nothing told it of a change: character scripts deleted between two plays are not
// asked for, and a stage script added under another case beside a file the folder held is found.
TEST_F(ScriptFiles, ASongFindsTheScriptsTheFoldersHoldNow) {
    auto scriptsIn = [](const PlayState& game, const std::string& folder) {
        std::vector<std::string> names;
        // A script whose file could not be read has no state.
        for (const auto& script : game.luaArray)
            if (script && script->lua && script->scriptName.find(folder) != std::string::npos)
                names.push_back(script->scriptName);
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> characters = {"gf", "dad", "bf"};
    auto game = playFromFreePlay("Dad Aduder", [&] {
        for (const std::string& name : characters) writeFile("mods/characters/" + name + ".lua", "x = 1\n");
        writeFile("mods/stages/notes.txt", "");
    });
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(
        scriptsIn(*game, "characters/"),
        (std::vector<std::string>{"mods/characters/bf.lua", "mods/characters/dad.lua", "mods/characters/gf.lua"}));
    EXPECT_TRUE(scriptsIn(*game, "stages/").empty());

    for (const std::string& name : characters) ASSERT_TRUE(fs::remove("mods/characters/" + name + ".lua"));
    std::ofstream("mods/stages/Stage.LUA", std::ios::binary) << "x = 1\n";
    alerts.clear();
    auto lines = std::make_unique<TraceCapture>();
    game = playAgain(game);
    const std::string traced = lines->text();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(scriptsIn(*game, "characters/").empty());
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    EXPECT_EQ(traced.find("cannot open"), std::string::npos) << traced;
    EXPECT_EQ(scriptsIn(*game, "stages/").size(), 1u) << "the stage's script, found whatever its case";
}
