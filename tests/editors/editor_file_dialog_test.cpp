#include "editors/EditorFixture.h"

#include "core/Json.h"
#include "core/ScriptCalling.h"
#include "editors/EditorFileDialog.h"
#include "support/StandInDialog.h"
#include "sys/FileReference.h"

#include <filesystem>

namespace {

// The editors' shared file dialog, driven by an owner of its own on any running screen.
class EditorFileDialogTest : public EditorTest {};

}  // namespace

// A path as an editor's notice names it: with its folder always, short inside the game folder.
TEST_F(EditorFileDialogTest, AShownPathNamesItsFolder) {
    const std::filesystem::path game = std::filesystem::current_path();
    struct Case {
        std::string path, shown;
    };
    const Case cases[] = {
        {"mods/characters/dad.json", "mods/characters/dad.json"},
        {"dad.json", "./dad.json"},
        {(game / "mods" / "x.json").string(), "mods/x.json"},
        {"mods/../dad.json", "./dad.json"},
        {(game.parent_path() / "elsewhere" / "dad.json").string(),
         (game.parent_path() / "elsewhere" / "dad.json").string()},
        {"../dad.json", (game.parent_path() / "dad.json").string()},
    };
    for (const Case& c : cases) EXPECT_EQ(EditorFileDialog::shownPath(c.path), c.shown) << c.path;
}

TEST_F(EditorFileDialogTest, TheFileConventionOffersPlainNamesAndALoadTakesOnlyAJsonRecordWithItsKeys) {
    EXPECT_EQ(EditorFileDialog::suggestedName("dad"), "dad.json");
    EXPECT_EQ(EditorFileDialog::suggestedName("../../etc/passwd"), "passwd.json");
    EXPECT_EQ(EditorFileDialog::suggestedName(""), "untitled.json");
    EXPECT_EQ(EditorFileDialog::toText(Json::parse(R"({"a":[1,2.5],"b":{}})").value),
              "{\n\t\"a\": [\n\t\t1,\n\t\t2.5\n\t],\n\t\"b\": {}\n}");
    // An editor as the dialog sees it: the six handlers it binds by name.
    struct Owner {
        EditorFileDialog* file = nullptr;
        EditorFileDialog::LoadResult result;
        bool selected = false;
        void onLoadComplete(const FileEvent&) {
            selected = true;
            result = file->takeChosen({"idle_anim", "confirm_anim"});
        }
        void onLoadCancel(const FileEvent&) { file->loadCancelled(); }
        void onLoadError(const FileEvent&) { file->loadFailed(); }
        void onSaveComplete(const FileEvent&) { file->end(); }
        void onSaveCancel(const FileEvent&) { file->end(); }
        void onSaveError(const FileEvent&) { file->end(); }
    };
    Owner owner;
    EditorFileDialog file(&owner);
    owner.file = &file;
    EXPECT_EQ(file.save("", "x.json"), EditorFileDialog::Started::Nothing) << "an empty text shows no dialog";
    EXPECT_TRUE(dialog->requests.empty());

    // One dialog at a time: a second one is refused while the first waits, and its answer still counts.
    dialog->hold = true;
    dialog->answers.push_back(chosen("first.json"));
    EXPECT_EQ(file.save("one", "first.json"), EditorFileDialog::Started::Opened);
    EXPECT_EQ(file.save("two", "second.json"), EditorFileDialog::Started::Refused);
    EXPECT_EQ(file.load(), EditorFileDialog::Started::Refused);
    EXPECT_EQ(dialog->requests.size(), 1u);
    dialog->answerHeld();
    dialog->hold = false;
    run(1);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(readAll("first.json"), "one");

    writeFile("picked/bf.json", R"({"idle_anim": "a", "confirm_anim": "b", "mine": 1})");
    writeFile("picked/notjson.json", "{ nope");
    writeFile("picked/short.json", R"({"idle_anim": "a", "confirm_anim": null})");
    writeFile("picked/list", R"({"idle_anim": "a", "confirm_anim": "b"})");
    struct Case {
        std::string file;
        bool accepted;
        std::string name;
        std::string why;
    };
    const Case cases[] = {
        {"picked/bf.json", true, "bf", ""},
        {"picked/notjson.json", false, "", "not JSON"},
        {"picked/short.json", false, "", "no \"confirm_anim\""},
        {"picked/missing.json", false, "", "cannot be read"},
        // A name not ending in ".json" is kept whole.
        {"picked/list", true, "list", ""},
    };
    for (const Case& k : cases) {
        dialog->answers.push_back(chosen(k.file));
        owner.selected = false;
        ASSERT_EQ(file.load(), EditorFileDialog::Started::Opened);
        ASSERT_EQ(dialog->requests.back().filters.size(), 1u);
        EXPECT_EQ(dialog->requests.back().filters[0].description, "JSON");
        EXPECT_EQ(dialog->requests.back().filters[0].extension, "json");
        run(1);
        EXPECT_TRUE(owner.selected) << k.file;
        EXPECT_FALSE(file.isOpen());
        const EditorFileDialog::LoadResult& result = owner.result;
        EXPECT_EQ(bool(result), k.accepted) << k.file << ": " << result.why;
        if (k.accepted && result) {
            EXPECT_EQ(result.loaded->name, k.name);
        }
        if (!k.why.empty()) {
            EXPECT_NE(result.why.find(k.why), std::string::npos) << result.why;
            // The screen's line names the file inside the game folder, the trace's the whole path.
            EXPECT_NE(result.shownWhy.find(k.file + ": "), std::string::npos) << result.shownWhy;
            EXPECT_NE(result.why.find(std::filesystem::absolute(k.file).string()), std::string::npos) << result.why;
        }
    }
}

// Script code that reaches an editor's save or load starts no dialog, and does not leave one
// counted as open: the editor's own save after it shows its dialog and writes.
TEST_F(EditorFileDialogTest, ScriptCodeStartsNoDialogAndLeavesTheEditorsOwnFree) {
    struct Owner {
        EditorFileDialog* file = nullptr;
        void onSaveComplete(const FileEvent&) { file->end(); }
        void onSaveCancel(const FileEvent&) { file->end(); }
        void onSaveError(const FileEvent&) { file->end(); }
        void onLoadComplete(const FileEvent&) { file->end(); }
        void onLoadCancel(const FileEvent&) { file->end(); }
        void onLoadError(const FileEvent&) { file->end(); }
    };
    Owner owner;
    EditorFileDialog file(&owner);
    owner.file = &file;
    dialog->answers.push_back(chosen("taken.json"));
    {
        ScriptCalling::Scope script;
        EXPECT_EQ(file.save("theirs", ".bashrc"), EditorFileDialog::Started::Nothing);
        EXPECT_EQ(file.load(), EditorFileDialog::Started::Nothing);
    }
    run(1);
    EXPECT_TRUE(dialog->requests.empty());
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(std::filesystem::exists("taken.json"));

    EXPECT_EQ(file.save("mine", "mine.json"), EditorFileDialog::Started::Opened);
    run(1);
    EXPECT_EQ(dialog->requests.size(), 1u);
    EXPECT_EQ(readAll("taken.json"), "mine");
}
