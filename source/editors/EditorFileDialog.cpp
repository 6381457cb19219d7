#include "editors/EditorFileDialog.h"

#include "MenuNotice.h"
#include "Paths.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/StringTools.h"
#include "sys/FileSystem.h"

#include <filesystem>

std::string EditorFileDialog::toText(const Dynamic& record) { return Json::stringifyPretty(record, "\t"); }

FileFilter EditorFileDialog::jsonFilter() { return FileFilter("JSON", "json"); }

std::string EditorFileDialog::suggestedName(const std::string& stem) {
    if (stem.empty()) return "untitled.json";
    std::string name = stem + ".json";
    if (Paths::isValidName(name)) return name;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (!Paths::isValidName(name) || name == ".json") name = "untitled.json";
    return name;
}

std::string EditorFileDialog::shownPath(const std::string& path) {
    // The name alone would not tell the author where to look: the folder always goes with it.
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) return path;
    const std::filesystem::path game = std::filesystem::current_path(ec);
    if (!ec) {
        const std::filesystem::path inside = whole.lexically_relative(game);
        if (!inside.empty() && *inside.begin() != "..")
            return inside.has_parent_path() ? inside.generic_string() : "./" + inside.generic_string();
    }
    return whole.generic_string();
}

namespace {

void removeListeners(FileReference& file) {
    for (const char* type :
         {FileReference::SELECT, FileReference::COMPLETE, FileReference::CANCEL, FileReference::IO_ERROR})
        file.removeEventListener(type);
}

// Saves whose screen was left before the author answered, kept until the answer comes. Never
// freed: a static of the week editor may still let go of its dialog during the program's exit.
std::vector<std::shared_ptr<FileReference>>& detachedSaves() {
    static auto* saves = new std::vector<std::shared_ptr<FileReference>>();
    return *saves;
}

void forget(const FileReference* file) {
    std::erase_if(detachedSaves(), [file](const auto& kept) { return kept.get() == file; });
}

// The dialog cannot open in a folder that is not there: the nearest one above it that is, whole.
// Nothing is made on the way, as the author may still cancel.
std::string openedFolder(const std::string& folder) {
    if (folder.empty()) return "";
    std::error_code ec;
    std::filesystem::path at = std::filesystem::absolute(folder, ec).lexically_normal();
    if (ec) return "";
    while (!std::filesystem::is_directory(at, ec) && at.has_relative_path()) at = at.parent_path();
    return at.generic_string();
}

std::string failureLine(const std::string& path, const FileEvent& event) {
    if (path.empty())
        return "The file was not saved: " + (event.text.empty() ? std::string("it could not be written") : event.text);
    const std::string shown = EditorFileDialog::shownPath(path);
    // The reason names the path again; once is enough. A bare name is left alone, as it could
    // be a piece of a word of the reason.
    const std::string reason =
        path.find('/') == std::string::npos ? event.text : StringTools::replace(event.text, path, "it");
    return "The file was not saved as " + shown + ": " + (reason.empty() ? "it could not be written" : reason);
}

}  // namespace

EditorFileDialog::~EditorFileDialog() { leave(); }

void EditorFileDialog::listen(const Handlers& handlers, const char* doneType) {
    file_->addEventListener(doneType, handlers.done);
    file_->addEventListener(FileReference::CANCEL, handlers.cancel);
    file_->addEventListener(FileReference::IO_ERROR, handlers.error);
}

EditorFileDialog::Started EditorFileDialog::save(const std::string& text, const std::string& suggested,
                                                 const std::string& folder) {
    if (text.empty()) return Started::Nothing;
    if (file_) return Started::Refused;
    file_ = std::make_shared<FileReference>();
    saving_ = true;
    listen(save_, FileReference::COMPLETE);
    return shown(file_->save(text, suggested, openedFolder(folder)));
}

EditorFileDialog::Started EditorFileDialog::load() {
    if (file_) return Started::Refused;
    file_ = std::make_shared<FileReference>();
    saving_ = false;
    listen(load_, FileReference::SELECT);
    return shown(file_->browse({jsonFilter()}));
}

EditorFileDialog::Started EditorFileDialog::shown(bool opened) {
    if (opened) return Started::Opened;
    // Refused for script code: the editor's own dialogs must stay free.
    end();
    return Started::Nothing;
}

void EditorFileDialog::end() {
    if (file_) removeListeners(*file_);
    file_.reset();
}

void EditorFileDialog::leave() {
    if (!file_) return;
    const std::shared_ptr<FileReference> open = std::move(file_);
    file_.reset();
    removeListeners(*open);
    if (!saving_) {
        open->cancel();
        return;
    }
    // The handlers belonged to the screen; the write itself needs none of it.
    const FileReference* key = open.get();
    open->addEventListener(FileReference::COMPLETE, [key](const FileEvent&) { forget(key); });
    open->addEventListener(FileReference::CANCEL, [key](const FileEvent&) { forget(key); });
    open->addEventListener(FileReference::IO_ERROR, [key](const FileEvent& event) {
        const std::string line = failureLine(key->path(), event);
        if (const std::shared_ptr<MenuNotice> notice = MenuNotice::onRunningScreen("EditorFileDialog"))
            notice->show(line);
        else trace("EditorFileDialog: " + line);
        forget(key);
    });
    detachedSaves().push_back(open);
}

std::string EditorFileDialog::endSave() {
    const std::string line = file_ && !file_->path().empty() ? "Saved as " + shownPath(file_->path()) : "Saved";
    end();
    return line;
}

std::string EditorFileDialog::endFailedSave(const FileEvent& event) {
    const std::string line = failureLine(file_ ? file_->path() : std::string(), event);
    end();
    return line;
}

EditorFileDialog::LoadResult EditorFileDialog::readChosen(const FileReference& file,
                                                          const std::vector<std::string>& requiredKeys,
                                                          const Check& check) {
    LoadResult result;
    auto refuse = [&](const std::string& problem) {
        result.why = file.path() + ": " + problem;
        result.shownWhy = shownPath(file.path()) + ": " + problem;
        return result;
    };
    if (file.path().empty()) {
        result.why = result.shownWhy = "the dialog gave no path";
        return result;
    }
    // The path is the one the user picked in the dialog; it is read, never written.
    const std::optional<std::string> text = FileSystem::getText(file.path(), FileKind::DATA);
    if (!text) return refuse("cannot be read");
    JsonResult parsed = Json::parse(*text);
    if (!parsed.ok()) return refuse("not JSON (" + parsed.error + ")");
    if (!parsed.value.isObject()) return refuse("not a JSON object");
    for (const std::string& key : requiredKeys)
        if (parsed.value[key].isNull()) return refuse("no \"" + key + "\"");
    if (check) {
        const std::string problem = check(parsed.value);
        if (!problem.empty()) return refuse(problem);
    }
    Loaded loaded;
    loaded.record = std::move(parsed.value);
    // Only the extension goes: a file picked under another name keeps all of it.
    const std::string& name = file.name();
    loaded.name = StringTools::endsWith(name, ".json") ? name.substr(0, name.size() - 5) : name;
    trace("Successfully loaded file: " + loaded.name);
    result.loaded = std::move(loaded);
    return result;
}

EditorFileDialog::LoadResult EditorFileDialog::takeChosen(const std::vector<std::string>& requiredKeys,
                                                          const Check& check) {
    if (!file_) {
        LoadResult none;
        none.why = none.shownWhy = "no file was chosen";
        return none;
    }
    const std::shared_ptr<FileReference> chosen = file_;
    end();
    return readChosen(*chosen, requiredKeys, check);
}

void EditorFileDialog::loadCancelled() {
    end();
    trace(LOAD_CANCELLED);
}

void EditorFileDialog::loadFailed() {
    end();
    trace(LOAD_PROBLEM);
}
