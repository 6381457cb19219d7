#include "editors/DialogueEditorsFixture.h"

#include "FlxUIDropDownMenuCustom.h"
#include "MenuNotice.h"
#include "core/Json.h"
#include "editors/CharacterEditorState.h"
#include "editors/ChartingState.h"
#include "editors/DialogueCharacterEditorState.h"
#include "editors/DialogueEditorState.h"
#include "editors/MenuCharacterEditorState.h"
#include "editors/WeekEditorState.h"
#include "flixel/text/FlxText.h"
#include "ui/FlxUIInputText.h"

#include <filesystem>
#include <fstream>

namespace {

class EditorFiles : public DialogueEditorsTest {
protected:
    void TearDown() override {
        WeekEditorState::_file.end();
        DialogueEditorsTest::TearDown();
    }

    // The notice the running screen shows now, whoever put it there.
    static std::string screenNotice() {
        for (const auto& member : FlxG::state()->members)
            if (auto notice = std::dynamic_pointer_cast<MenuNotice>(member); notice && notice->showing())
                return notice->line();
        return "";
    }

    // The first fixed text of the running screen (a help line, a label) that the showing notice's
    // band lies over; "" when it covers none.
    static std::string textUnderNotice() {
        std::shared_ptr<MenuNotice> notice;
        for (const auto& member : FlxG::state()->members)
            if (auto n = std::dynamic_pointer_cast<MenuNotice>(member); n && n->showing()) notice = n;
        if (!notice) return "";
        const FlxSprite& band = *notice->band;
        for (const auto& member : FlxG::state()->members) {
            auto text = std::dynamic_pointer_cast<FlxText>(member);
            if (!text || !text->visible || text->alpha <= 0 || text->text().empty()) continue;
            if (text->scrollFactor.x != 0 || text->scrollFactor.y != 0 || text->cameras != notice->cameras) continue;
            const bool apart = text->x + text->width <= band.x || band.x + band.width <= text->x ||
                               text->y + text->height <= band.y || band.y + band.height <= text->y;
            if (!apart) return text->text();
        }
        return "";
    }

    // Opens `entry` from the hub and clicks `save` while the dialog keeps its answer back.
    bool saveAndWait(const std::string& entry, const std::string& save) {
        if (!openFromHub<MusicBeatState>(entry)) return false;
        dialog->hold = true;
        click(save);
        return dialog->requests.size() == 1;
    }

    void escapeToHub() {
        tap(SDLK_ESCAPE);
        runFor(1.2);
    }
};

}  // namespace

// The text was taken when Save was clicked: a path confirmed after the author left the editor is
// still written.
TEST_F(EditorFiles, ASaveConfirmedAfterLeavingTheEditorIsWritten) {
    struct Case {
        const char* entry;
        const char* button;
        const char* inText;
    };
    const Case cases[] = {
        {"Character Editor", "Save Character", "\"healthicon\""},
        {"Menu Character Editor", "Save Character", "\"idle_anim\""},
        {"Dialogue Editor", "Save Dialogue", "\"dialogue\""},
        {"Dialogue Portrait Editor", "Save Character", "\"dialogue_pos\""},
        {"Week Editor", "Save Week", "\"weekCharacters\""},
    };
    std::filesystem::create_directories("saved");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string path = "saved/late" + std::to_string(n++) + ".json";
        dialog->answers = {chosen(path)};
        dialog->requests.clear();
        ASSERT_TRUE(saveAndWait(c.entry, c.button));
        escapeToHub();
        ASSERT_NE(current<MasterEditorMenu>(), nullptr);
        dialog->answerHeld();
        dialog->hold = false;
        run(2);
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_NE(readAll(path).find(c.inText), std::string::npos) << readAll(path);
        EXPECT_EQ(screenNotice(), "") << "a written file needs no word";
    }
}

// A late save that cannot be written is not lost silently: the screen running then says so,
// with the path the author chose and never the temporary file beside it.
TEST_F(EditorFiles, ALateSaveThatFailsIsToldOnTheNextScreen) {
    writeFile("blocked", "a file where a folder is wanted");
    dialog->answers = {chosen("blocked/dad.json")};
    ASSERT_TRUE(saveAndWait("Menu Character Editor", "Save Character"));
    escapeToHub();
    ASSERT_NE(current<MasterEditorMenu>(), nullptr);
    dialog->answerHeld();
    run(2);
    const std::string line = screenNotice();
    EXPECT_NE(line.find("not saved"), std::string::npos) << line;
    EXPECT_NE(line.find("blocked/dad.json"), std::string::npos) << line;
    EXPECT_EQ(line.find(".tmp-"), std::string::npos) << line;
    harness->dumpPicture("_late_failure_on_hub");
}

// A failed save, in each editor, names the file the author chose with its folder: inside the game
// folder from there, outside it whole. The notice leaves the screen's help lines readable.
TEST_F(EditorFiles, AFailedSaveNamesTheChosenPathWithItsFolder) {
    writeFile("blocked", "a file where a folder is wanted");
    std::filesystem::create_directories("taken.json");
    const std::filesystem::path outside =
        std::filesystem::current_path().parent_path() / (std::filesystem::current_path().filename().string() + "-out");
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "blocked") << "a file where a folder is wanted";
    const std::string outsidePath = (outside / "blocked" / "x.json").string();
    struct Where {
        std::string chosen, shown;
    };
    const Where places[] = {
        {"blocked/x.json", "as blocked/x.json:"},
        {"taken.json", "as ./taken.json:"},
        {outsidePath, "as " + outsidePath + ":"},
    };
    struct Case {
        const char* entry;
        const char* button;
    };
    const Case cases[] = {
        {"Character Editor", "Save Character"}, {"Menu Character Editor", "Save Character"},
        {"Dialogue Editor", "Save Dialogue"},   {"Dialogue Portrait Editor", "Save Character"},
        {"Week Editor", "Save Week"},           {"Chart Editor", "Save"},
    };
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const Where& where = places[n++ % std::size(places)];
        dialog->answers = {chosen(where.chosen)};
        dialog->requests.clear();
        ASSERT_TRUE(saveAndWait(c.entry, c.button));
        dialog->answerHeld();
        dialog->hold = false;
        run(2);
        const std::string line = screenNotice();
        EXPECT_NE(line.find(where.shown), std::string::npos) << line;
        EXPECT_EQ(line.find(".tmp-"), std::string::npos) << line;
        if (where.chosen != outsidePath) {
            EXPECT_EQ(line.find(std::filesystem::current_path().string()), std::string::npos)
                << "the path inside the game folder: " << line;
        }
        EXPECT_EQ(textUnderNotice(), "");
        harness->dumpPicture("_save_failed_" + std::to_string(n));
        if (std::string(c.entry) == "Dialogue Portrait Editor") {
            harness->dumpPicture("_portrait_save_failed");
            for (const auto& member : FlxG::state()->members) {
                auto notice = std::dynamic_pointer_cast<MenuNotice>(member);
                if (notice && notice->showing()) {
                    EXPECT_LT(notice->text->height, 30) << "one line, not wrapped";
                }
            }
        }
    }
    std::filesystem::remove_all(outside);
}

// The chart is offered where the game reads it from, under the song's name: the song's folder in
// the mod chosen in the editors' menu, or, with none, the one under mods/ itself; a folder not
// made yet gives way to the nearest one above it. After the save the editor says where it went.
TEST_F(EditorFiles, TheChartIsOfferedInItsSongsFolderAndTheEditorSaysWhereItWent) {
    writeFile("mods/mymod/pack.json", R"({"name": "My Mod"})");
    std::filesystem::create_directories("mods/mymod/data/test");
    std::filesystem::create_directories("mods/data");
    struct Case {
        const char* mod;
        const char* opensIn;
        const char* savedAs;
    };
    const Case cases[] = {
        {"mymod", "mods/mymod/data/test", "mods/mymod/data/test/test.json"},
        {"", "mods/data", "mods/data/test.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mod);
        Paths::currentModDirectory.clear();
        FlxTransitionableState::skipNextTransOut = true;
        FlxG::switchState(std::make_shared<MainMenuState>());
        run(2);
        tap(SDLK_7);
        runFor(0.6 + 0.2 + 0.8);
        auto hub = current<MasterEditorMenu>();
        ASSERT_NE(hub, nullptr);
        for (size_t i = 0; i < hub->directories.size() && Paths::currentModDirectory != c.mod; ++i) tap(SDLK_RIGHT);
        ASSERT_EQ(Paths::currentModDirectory, c.mod);
        auto editor = chooseInHub<ChartingState>("Chart Editor");
        ASSERT_NE(editor, nullptr);

        dialog->requests.clear();
        dialog->answers = {chosen(c.savedAs)};
        click("Save");
        ASSERT_EQ(dialog->requests.size(), 1u);
        EXPECT_EQ(dialog->requests[0].suggestedName, "test.json");
        EXPECT_EQ(std::filesystem::path(dialog->requests[0].folder),
                  std::filesystem::absolute(c.opensIn).lexically_normal());
        run(2);
        EXPECT_TRUE(std::filesystem::exists(c.savedAs));
        EXPECT_EQ(screenNotice(), std::string("Saved as ") + c.savedAs);
    }
}

// A chart whose song has no name is offered as "chart.json", not as the hidden file ".json".
TEST_F(EditorFiles, AChartWithoutASongNameSuggestsChartJson) {
    dialog->answers = {{FileDialogResult::Kind::Cancelled, "", ""}};
    ASSERT_TRUE(saveAndWait("Chart Editor", "Save"));
    auto editor = current<ChartingState>();
    ASSERT_NE(editor, nullptr);
    dialog->answerHeld();
    dialog->hold = false;
    run(2);
    editor->_song.asObject().set("song", Dynamic(std::string()));
    click("Save");
    ASSERT_EQ(dialog->requests.size(), 2u);
    EXPECT_EQ(dialog->requests[1].suggestedName, "chart.json");
}

// A file of another kind in characters/ is refused as a broken one is, and the character on
// screen stays.
TEST_F(EditorFiles, TheCharacterEditorRefusesAWeekFileInCharacters) {
    writeFile("mods/characters/notachar.json", Json::stringifyPretty(Json::parse(R"({
        "songs": [["bopeebo", "dad", [146, 113, 253]]], "weekCharacters": ["dad", "bf", "gf"],
        "weekBackground": "stage", "storyName": "A week", "weekName": "Week 9"})")
                                                                         .value));
    auto editor = openFromHub<CharacterEditorState>("Character Editor");
    ASSERT_NE(editor, nullptr);
    const std::string before = editor->daAnim;
    const std::vector<std::string>& list = editor->characterList;
    const auto it = std::find(list.begin(), list.end(), "notachar");
    ASSERT_NE(it, list.end());
    editor->charDropDown->callback(std::to_string(it - list.begin()));
    run(1);
    EXPECT_EQ(editor->daAnim, before);
    EXPECT_NE(editor->notice().find("characters/notachar.json"), std::string::npos) << editor->notice();
    EXPECT_NE(editor->notice().find("not a character file"), std::string::npos) << editor->notice();
    harness->dumpPicture("_week_file_refused");
}

// A week without songs is written as it is, and the editor says what story mode will make of it.
TEST_F(EditorFiles, AWeekWithoutSongsIsSavedWithAWord) {
    auto editor = openFromHub<WeekEditorState>("Week Editor");
    ASSERT_NE(editor, nullptr);
    typeInto(*editor->songsInputText, "");
    run(1);
    dialog->answers = {chosen("empty.json")};
    click("Save Week");
    run(2);
    ASSERT_TRUE(std::filesystem::exists("empty.json"));
    EXPECT_NE(editor->notice().find("no songs"), std::string::npos) << editor->notice();
    harness->dumpPicture("_week_without_songs");

    typeInto(*editor->songsInputText, "bopeebo");
    run(1);
    dialog->answers = {chosen("full.json")};
    click("Save Week");
    run(2);
    ASSERT_TRUE(std::filesystem::exists("full.json"));
    EXPECT_EQ(editor->notice(), "") << "a week with a song needs no word";
}
