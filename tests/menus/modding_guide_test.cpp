/*
 * Reads the mod guide as data, carries out its steps and plays the result. readGuide turns the
 * markdown into files to write and commands to run, followGuide applies both in the working
 * folder, and the long test then walks from the main menu through free play into the song and
 * inspects the running state. The order matters: the mod has to be on disk and the file cache
 * dropped before free play is opened. A shorter test looks at the guide's text alone, so a missing
 * section shows up without starting the game.
 */
#include "SongMenusFixture.h"

#include "Character.h"
#include "HealthIcon.h"
#include "ModchartSprite.h"
#include "ModchartText.h"
#include "Note.h"
#include "RhymbaLua.h"

#include "gfx/FlxFramesCollection.h"
#include "gfx/FlxGraphic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

// The mod guide's example mod, written exactly as docs/modding.md shows it, plays its song from
// free play: if the guide and the game drift apart, this fails.
namespace {

std::string guideText() {
    // Binary mode hands over the bytes as they are on disk, with no translation of line endings.
    std::ifstream in(std::string(GRIMTUNE_SOURCE_DIR) + "/docs/modding.md", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the guide asks the reader to do: the files it shows under a bold path, and the shell
// commands of its blocks without a path.
struct GuideSteps {
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::vector<std::string>> commands;
};

// Splits on whitespace alone: "cp a b" becomes {"cp", "a", "b"}. Quotes have no meaning here, so a
// command whose path contains a space would come out with too many words.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Walks the markdown once, line by line. A bold path is remembered until the next code block,
// which then becomes that file's contents; an "sh" block with no path gives commands, and other
// blocks without a path are dropped.
GuideSteps readGuide(const std::string& guide) {
    GuideSteps steps;
    std::istringstream in(guide);
    std::string pendingPath;
    std::string line;
    while (std::getline(in, line)) {
        // The length check leaves at least one character between the two three-character markers.
        // For the 18 characters of **`modsList.txt`** the path is the 12 characters from position
        // 3.
        if (line.size() > 6 && line.rfind("**`", 0) == 0 && line.compare(line.size() - 3, 3, "`**") == 0) {
            pendingPath = line.substr(3, line.size() - 6);
            continue;
        }
        if (line.rfind("```", 0) != 0) {
            // Blank lines may stand between a path and its block, but a line of prose cancels the
            // path, so a later block is not taken for that file.
            if (!line.empty()) pendingPath.clear();
            continue;
        }
        const std::string info = line.substr(3);
        std::string body;
        while (std::getline(in, line) && line.rfind("```", 0) != 0) body += line + "\n";
        // The path is tested before the language, so a shell block under a bold path is a file to
        // write, not commands to run.
        if (!pendingPath.empty()) steps.files.emplace_back(pendingPath, body);
        else if (info == "sh") {
            std::istringstream commands(body);
            for (std::string c; std::getline(commands, c);)
                if (!c.empty()) steps.commands.push_back(words(c));
        }
        // A path serves one block; the next block needs its own.
        pendingPath.clear();
    }
    return steps;
}

class ModdingGuide : public SongMenusTest {
protected:
    // Does what the guide says, in the game folder; fails on a command it does not know, so the
    // guide cannot ask for a step this test skips.
    void followGuide() {
        const GuideSteps steps = readGuide(guideText());
        ASSERT_GE(steps.files.size(), 6u) << "the guide's example files";
        // All files are written before the first command runs, wherever the guide shows them, so a
        // command can rely on any file but a file cannot rely on a mkdir step.
        for (const auto& [path, contents] : steps.files) writeFile(path, contents);
        for (const std::vector<std::string>& c : steps.commands) {
            ASSERT_GE(c.size(), 2u);
            if (c[0] == "mkdir" && c[1] == "-p") {
                for (size_t i = 2; i < c.size(); ++i) std::filesystem::create_directories(c[i]);
            } else if (c[0] == "cp" && c.size() == 3) {
                ASSERT_TRUE(std::filesystem::exists(c[1])) << c[1];
                std::filesystem::copy_file(c[1], c[2], std::filesystem::copy_options::overwrite_existing);
            } else {
                FAIL() << "the guide asks for a command this test cannot follow: " << c[0];
            }
        }
        // The main menu is already running when the files appear, and the directories and copies
        // are made through std::filesystem directly, so lookups remembered from before must be
        // forgotten.
        FileSystem::invalidateCache();
    }

    // Lines that report a fault or a stand-in.
    static std::string faultLines(const std::string& traced) {
        std::istringstream in(traced);
        std::string out;
        for (std::string line; std::getline(in, line);)
            for (const char* word :
                 {"not found", "missing", "cannot", "could not", "failed", "error", "Error", "invalid", "no such",
                  "outside", "stands in", "is used", "no image", "no file", "NOOOO", "not a ", "without"})
                if (line.find(word) != std::string::npos) {
                    out += line + "\n";
                    break;
                }
        return out;
    }
};

}  // namespace

TEST(ModdingGuideText, IsLinkedFromTheReadmeAndShowsEveryPartOfAMod) {
    std::ifstream readme(std::string(GRIMTUNE_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    EXPECT_NE(text.str().find("docs/modding.md"), std::string::npos);

    const std::string guide = guideText();
    const GuideSteps steps = readGuide(guide);
    std::vector<std::string> paths;
    for (const auto& [path, contents] : steps.files) paths.push_back(path);
    for (const char* path :
         {"modsList.txt", "mods/MyFirstMod/pack.json", "mods/MyFirstMod/weeks/myweek.json",
          "mods/MyFirstMod/data/my-song/my-song.json", "mods/MyFirstMod/characters/myrival.json",
          "mods/MyFirstMod/stages/mystage.json", "mods/MyFirstMod/stages/mystage.lua",
          "mods/MyFirstMod/data/my-song/script.lua", "mods/MyFirstMod/custom_notetypes/Heal Note.lua",
          "mods/MyFirstMod/custom_events/Zoom Out.lua"})
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
    // These are searched for in the whole text, so a mention in prose is enough; the paths above
    // must head a code block.
    for (const char* topic : {"sounds/", "scripts/", "shaders/", "images/", "pack.json", "modsList.txt", "crash/",
                              "## The mods menu", "## Which file wins", "## Messages and crash logs"})
        EXPECT_NE(guide.find(topic), std::string::npos) << topic;
}

TEST_F(ModdingGuide, TheExampleModPlaysItsSongFromFreePlay) {
    FlxTransitionableState::skipNextTransOut = true;
    start<MainMenuState>();
    FlxG::save.bind("rhymba", "tunesmith42");
    followGuide();
    // A failed ASSERT inside followGuide returns from that helper alone, so the test has to stop
    // itself here.
    if (HasFatalFailure()) return;
    run(1);

    ::testing::internal::CaptureStdout();
    auto menu = chooseOnMainMenu<FreeplayState>(1);
    ASSERT_NE(menu, nullptr);
    int row = -1;
    for (size_t i = 0; i < menu->songs.size(); ++i)
        if (menu->songs[i]->songName == "My Song") row = static_cast<int>(i);
    // A row of -1 means the song was not listed; stopping here keeps the casts to size_t below
    // from turning it into a huge index.
    ASSERT_GE(row, 0) << "free play lists the guide's song";
    EXPECT_EQ(menu->songs[static_cast<size_t>(row)]->folder, "MyFirstMod");
    // The limit of 40 presses turns a cursor that never reaches the row into a failure, not an
    // endless loop.
    for (int i = 0; FreeplayState::curSelected != row && i < 40; ++i) tap(SDLK_DOWN);
    ASSERT_EQ(FreeplayState::curSelected, row);
    EXPECT_NE(menu->iconArray[static_cast<size_t>(row)]->frames(), nullptr);

    tap(SDLK_RETURN);
    runFor(0.7);
    auto game = current<PlayState>();
    // Waits for the countdown to end, for at most 600 frames, before the three seconds of song
    // that the checks below depend on.
    for (int i = 0; game && game->startingSong && i < 60 * 10; ++i) run(1);
    runFor(3);
    const std::string traced = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(game, nullptr);
    // Comparing with an empty string, not testing a flag, makes a failure print the offending
    // lines.
    EXPECT_EQ(faultLines(traced), "");

    EXPECT_FALSE(game->startingSong);
    EXPECT_EQ(PlayState::SONG["song"].toString(), "My Song");
    EXPECT_EQ(PlayState::curStage, "mystage");
    size_t rows = 0;
    for (const Dynamic& section : PlayState::SONG["notes"].asArray()) rows += section["sectionNotes"].asArray().size();
    EXPECT_EQ(rows, 6u);
    EXPECT_GT(Conductor::songPosition, 1500);
    // The rival's three notes are behind, the player's three still to come.
    int playerNotes = 0;
    // A note still to come may be waiting in unspawnNotes or already in the notes group, so both
    // are counted. Sustain pieces are left out so that a held note counts once.
    for (const auto& note : game->unspawnNotes)
        if (note && note->mustPress && !note->isSustainNote) ++playerNotes;
    for (const auto& note : game->notes->members)
        if (note && note->mustPress && !note->isSustainNote) ++playerNotes;
    EXPECT_EQ(playerNotes, 3);
    ASSERT_NE(game->dad, nullptr);
    EXPECT_EQ(game->dad->curCharacter, "myrival");
    ASSERT_NE(game->dad->frames(), nullptr);
    ASSERT_NE(game->dad->frames()->parent, nullptr);
    // The key holds the path of the image, so this tells the mod's own picture from a character of
    // the same name drawn with another one.
    EXPECT_NE(game->dad->frames()->parent->key().find("mods/MyFirstMod/images/characters/myrival.png"),
              std::string::npos);
    EXPECT_TRUE(game->dad->animation->exists("singLEFT"));
    EXPECT_EQ(game->iconP2->getCharacter(), "myrival");
    ASSERT_NE(FlxG::sound->music, nullptr);
    EXPECT_TRUE(FlxG::sound->music->playing());
    EXPECT_EQ(FlxG::sound->music->buffer(), Paths::inst("My Song"));
    ASSERT_NE(game->vocals, nullptr);
    EXPECT_NE(game->vocals->buffer(), nullptr);
    EXPECT_FALSE(game->vocals->buffer()->empty());

    // The four scripts, each doing in the song what the guide says it does.
    std::vector<std::string> scripts;
    for (const auto& script : game->luaArray)
        if (script) scripts.push_back(script->scriptName);
    for (const char* file :
         {"mods/MyFirstMod/stages/mystage.lua", "mods/MyFirstMod/data/my-song/script.lua",
          "mods/MyFirstMod/custom_notetypes/Heal Note.lua", "mods/MyFirstMod/custom_events/Zoom Out.lua"})
        EXPECT_NE(std::find(scripts.begin(), scripts.end(), file), scripts.end()) << file << " runs";
    // The stage script's sky, behind the characters.
    ASSERT_EQ(game->modchartSprites.count("sky"), 1u);
    const auto sky = game->modchartSprites["sky"];
    EXPECT_TRUE(sky->wasAdded);
    EXPECT_LT(game->indexOf(sky), game->indexOf(game->gfGroup));
    EXPECT_DOUBLE_EQ(sky->scrollFactor.x, 0.2);
    EXPECT_EQ(sky->getPixel32(10, 10), 0xFF202848u);
    // The song script's line, counting beats on the HUD.
    ASSERT_EQ(game->modchartTexts.count("beats"), 1u);
    const auto beats = game->modchartTexts["beats"];
    EXPECT_TRUE(beats->wasAdded);
    // The expected text is built from the current beat, so it matches only if the script has kept
    // up to the latest beat; the next check rules out a counter still at its start.
    EXPECT_EQ(beats->text(), "My Song, beat " + std::to_string(game->curBeat));
    EXPECT_GT(game->curBeat, 0);
    // The note type's one note, and only it, faint and healing more.
    int healNotes = 0;
    auto checkNote = [&](const std::shared_ptr<Note>& note) {
        if (!note) return;
        // A note with an empty noteType compares unequal to the name, so it takes the plain branch
        // and must keep a multAlpha of 1.
        const bool heal = note->noteType == std::optional<std::string>("Heal Note");
        EXPECT_DOUBLE_EQ(note->multAlpha, heal ? 0.6 : 1) << note->strumTime;
        if (heal) {
            ++healNotes;
            EXPECT_DOUBLE_EQ(note->hitHealth, 0.1);
        }
    };
    for (const auto& note : game->unspawnNotes) checkNote(note);
    for (const auto& note : game->notes->members) checkNote(note);
    EXPECT_EQ(healNotes, 1);
    // The event ran at 1.5 seconds and zoomed the camera out.
    EXPECT_DOUBLE_EQ(game->defaultCamZoom, 0.7);
    keep("_play");
}
