#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "flixel/system/FlxState.h"
#include "support/GameHarness.h"
#include "support/StandInDialog.h"
#include "sys/FileDialog.h"
#include "sys/FileReference.h"

namespace {

// The listeners capture this, so a run must stay at the address where it was built; the unique_ptr
// member and the declared destructor rule out copies and moves.
struct DialogRun {
    std::unique_ptr<GameHarness> h = GameHarness::start<FlxState>();
    std::shared_ptr<StandInDialog> dialog = std::make_shared<StandInDialog>();
    std::shared_ptr<FileReference> file = std::make_shared<FileReference>();
    std::vector<FileEvent> heard;
    DialogRun() {
        FileDialog::setBackend(dialog);
        for (const char* type :
             {FileReference::COMPLETE, FileReference::SELECT, FileReference::CANCEL, FileReference::IO_ERROR})
            file->addEventListener(type, [this](const FileEvent& e) { heard.push_back(e); });
    }
    ~DialogRun() { FileDialog::setBackend(nullptr); }
    std::filesystem::path dir() const { return h->folder().root(); }
};

FileDialogResult chosen(const std::filesystem::path& p) { return {FileDialogResult::Kind::Chosen, p.string(), ""}; }

// Binary mode keeps line ends as they were written. A file that cannot be opened reads as an empty
// string, just like an empty file, so absence has to be tested with exists.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(FileReference, SaveOutcomesReachTheListenersOnTheNextFrameAndAFailedWriteIsAnError) {
    DialogRun run;
    const auto target = run.dir() / "bf.json";
    // The stream is a temporary and closes at the end of the statement, so the old text is on disk
    // before the first save has to replace it.
    std::ofstream(target) << "old contents";
    struct Case {
        const char* what;
        FileDialogResult answer;
        const char* event;
        // What target holds after the case, even when the case aims elsewhere. The cases share
        // that file, so the later ones expect the text the first one wrote.
        std::string fileAfter;
    };
    // A plain file used as if it were a folder: no path below it can be created, whatever rights
    // the test runs with.
    const std::filesystem::path blocked = run.dir() / "a-file";
    std::ofstream(blocked) << "x";
    const Case cases[] = {
        {"chosen path", chosen(target), "complete", "{\n\t\"a\": 1\n}"},
        {"dismissed", {FileDialogResult::Kind::Cancelled, "", ""}, "cancel", "{\n\t\"a\": 1\n}"},
        {"unwritable place", chosen(blocked / "inside.json"), "ioError", "{\n\t\"a\": 1\n}"},
        {"no chooser",
         {FileDialogResult::Kind::Failed, "", "the file dialog program zenity is not installed"},
         "ioError",
         "{\n\t\"a\": 1\n}"},
    };
    // One FileReference serves all the cases, so they also show that a new save can start after a
    // success, a dismissal or an error.
    for (const auto& c : cases) {
        run.heard.clear();
        run.dialog->answers = {c.answer};
        ASSERT_TRUE(run.file->save("{\n\t\"a\": 1\n}", "bf.json")) << c.what;
        EXPECT_TRUE(run.heard.empty()) << c.what << ": nothing is heard inside the call";
        run.h->step();
        ASSERT_EQ(run.heard.size(), 1u) << c.what;
        EXPECT_EQ(run.heard[0].type, c.event) << c.what;
        EXPECT_EQ(readAll(target), c.fileAfter) << c.what;
        EXPECT_FALSE(run.file->busy()) << c.what;
    }
    EXPECT_EQ(run.dialog->requests[0].suggestedName, "bf.json");
    EXPECT_FALSE(std::filesystem::exists(blocked / "inside.json"));
    // The listing covers the top level, where target lies, so a temporary file left beside it
    // would turn up here.
    for (auto& entry : std::filesystem::directory_iterator(run.dir()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file is left";
}

TEST(FileReference, BrowseKeepsTheChosenFileAndAReferenceLetGoHearsNothing) {
    DialogRun run;
    run.dialog->answers = {chosen(run.dir() / "week1.json")};
    // week1.json is not created on disk: choosing it records its name and path and reads nothing.
    run.file->browse({FileFilter("JSON", "json")});
    run.h->step();
    ASSERT_EQ(run.heard.size(), 1u);
    EXPECT_EQ(run.heard[0].type, "select");
    EXPECT_EQ(run.file->name(), "week1.json");
    EXPECT_EQ(run.file->path(), (run.dir() / "week1.json").string());

    run.heard.clear();
    run.dialog->answers = {chosen(run.dir() / "late.json")};
    run.file->save("text", "late.json");
    // Drops the test's owner while the answer is still to be delivered. The step that follows must
    // neither call the listeners nor write late.json.
    run.file.reset();
    run.h->step();
    EXPECT_TRUE(run.heard.empty());
    EXPECT_FALSE(std::filesystem::exists(run.dir() / "late.json"));
}

TEST(FileDialog, TheDesktopChooserIsGivenOneArgumentPerWordAndOnlyAFileName) {
    FileDialogRequest save;
    save.mode = FileDialogRequest::Mode::Save;
    // The parent folders must be dropped and the space kept: the last component, "dad
    // aduder.json", stays whole in a single argument.
    save.suggestedName = "../../etc/dad aduder.json";
    const auto saveArgs = FileDialog::chooserArguments(save);
    EXPECT_EQ(saveArgs.front(), "zenity");
    EXPECT_EQ(saveArgs.back(), "--filename=dad aduder.json");
    // A folder to open in goes before the name, and with no name the folder alone.
    save.folder = "/game/mods/my mod/data/dad-aduder";
    EXPECT_EQ(FileDialog::chooserArguments(save).back(),
              "--filename=/game/mods/my mod/data/dad-aduder/dad aduder.json");
    save.suggestedName.clear();
    // The closing slash makes the last word read as a folder to open, not as a file called
    // dad-aduder.
    EXPECT_EQ(FileDialog::chooserArguments(save).back(), "--filename=/game/mods/my mod/data/dad-aduder/");
    FileDialogRequest open;
    open.filters = {FileFilter("JSON", "json")};
    const auto openArgs = FileDialog::chooserArguments(open);
    EXPECT_EQ(openArgs.back(), "--file-filter=JSON | *.json");
}

TEST(FileDialog, TheDesktopChooserRunsOffTheGameThreadAndItsAnswerArrivesBetweenFrames) {
    std::unique_ptr<GameHarness> h = GameHarness::start<FlxState>();
    const std::filesystem::path bin = h->folder().root() / "bin";
    std::filesystem::create_directories(bin);
    // A chooser in the desktop's place: it answers with the suggested name inside the game
    // folder, or, for "cancel.json", as a dismissed dialog does.
    std::ofstream(bin / "zenity")
        << "#!/bin/sh\nfor a; do case \"$a\" in --filename=cancel.json) exit 1;; --filename=*) "
           "echo \""
        << h->folder().root().string() << "/${a#--filename=}\";; esac; done\n";
    // Without the execute bit the script could not be started by name.
    std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The script's folder goes first, so its zenity is found ahead of an installed one.
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    FileDialog::setBackend(nullptr);
    struct Case {
        const char* name;
        const char* event;
    };
    for (const Case& c : {Case{"saved.json", "complete"}, Case{"cancel.json", "cancel"}}) {
        auto file = std::make_shared<FileReference>();
        std::vector<std::string> heard;
        for (const char* type : {FileReference::COMPLETE, FileReference::CANCEL, FileReference::IO_ERROR})
            file->addEventListener(type, [&heard](const FileEvent& e) { heard.push_back(e.type); });
        file->save("saved text", c.name);
        // The chooser is a separate process, so the frame of its answer is not known. The loop
        // ends at the first event or after 600 waits of 5 ms, at least 3 seconds; with no answer
        // the size check below fails.
        for (int frame = 0; frame < 600 && heard.empty(); ++frame) {
            h->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(heard.size(), 1u) << c.name;
        EXPECT_EQ(heard[0], c.event) << c.name;
    }
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(readAll(h->folder().root() / "saved.json"), "saved text");
    EXPECT_FALSE(std::filesystem::exists(h->folder().root() / "cancel.json"));
}
