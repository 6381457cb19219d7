#include "editors/EditorFileDialog.h"

#include "Paths.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/StringTools.h"
#include "sys/FileSystem.h"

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

std::shared_ptr<FileReference> EditorFileDialog::startSave(const std::string& text, const std::string& suggested,
                                                           Handler complete, Handler cancel, Handler error) {
    if (text.empty()) return nullptr;
    auto file = std::make_shared<FileReference>();
    file->addEventListener(FileReference::COMPLETE, std::move(complete));
    file->addEventListener(FileReference::CANCEL, std::move(cancel));
    file->addEventListener(FileReference::IO_ERROR, std::move(error));
    file->save(text, suggested);
    return file;
}

std::shared_ptr<FileReference> EditorFileDialog::startLoad(Handler select, Handler cancel, Handler error) {
    auto file = std::make_shared<FileReference>();
    file->addEventListener(FileReference::SELECT, std::move(select));
    file->addEventListener(FileReference::CANCEL, std::move(cancel));
    file->addEventListener(FileReference::IO_ERROR, std::move(error));
    file->browse({jsonFilter()});
    return file;
}

void EditorFileDialog::endSave(std::shared_ptr<FileReference>& file) {
    if (file) {
        file->removeEventListener(FileReference::COMPLETE);
        file->removeEventListener(FileReference::CANCEL);
        file->removeEventListener(FileReference::IO_ERROR);
    }
    file.reset();
}

void EditorFileDialog::endLoad(std::shared_ptr<FileReference>& file) {
    if (file) {
        file->removeEventListener(FileReference::SELECT);
        file->removeEventListener(FileReference::CANCEL);
        file->removeEventListener(FileReference::IO_ERROR);
    }
    file.reset();
}

void EditorFileDialog::drop(std::shared_ptr<FileReference>& file) {
    if (!file) return;
    const std::shared_ptr<FileReference> open = std::move(file);
    file.reset();
    open->cancel();
    for (const char* type :
         {FileReference::SELECT, FileReference::COMPLETE, FileReference::CANCEL, FileReference::IO_ERROR})
        open->removeEventListener(type);
}

std::string EditorFileDialog::saveFailure(const FileEvent& event) {
    return "Problem saving file: " + (event.text.empty() ? std::string("the file could not be written") : event.text);
}

std::optional<EditorFileDialog::Loaded>
EditorFileDialog::readChosen(const FileReference& file, const std::vector<std::string>& requiredKeys, std::string& why,
                             const std::function<std::string(const Dynamic&)>& check) {
    if (file.path().empty()) {
        why = "the dialog gave no path";
        return std::nullopt;
    }
    // The path is the one the user picked in the dialog; it is read, never written.
    const std::optional<std::string> text =
        FileSystem::isDirectory(file.path()) ? std::nullopt : FileSystem::getText(file.path());
    if (!text) {
        why = file.path() + ": cannot be read";
        return std::nullopt;
    }
    JsonResult parsed = Json::parse(*text);
    if (!parsed.ok()) {
        why = file.path() + ": not JSON (" + parsed.error + ")";
        return std::nullopt;
    }
    if (!parsed.value.isObject()) {
        why = file.path() + ": not a JSON object";
        return std::nullopt;
    }
    for (const std::string& key : requiredKeys) {
        if (parsed.value[key].isNull()) {
            why = file.path() + ": no \"" + key + "\"";
            return std::nullopt;
        }
    }
    if (check) {
        const std::string problem = check(parsed.value);
        if (!problem.empty()) {
            why = file.path() + ": " + problem;
            return std::nullopt;
        }
    }
    Loaded loaded;
    loaded.record = std::move(parsed.value);
    // Only the extension goes: a file picked under another name keeps all of it.
    const std::string& name = file.name();
    loaded.name = StringTools::endsWith(name, ".json") ? name.substr(0, name.size() - 5) : name;
    trace("Successfully loaded file: " + loaded.name);
    return loaded;
}

std::optional<EditorFileDialog::Loaded>
EditorFileDialog::takeChosen(std::shared_ptr<FileReference>& file, const std::vector<std::string>& requiredKeys,
                             std::string& why, std::string* shortWhy,
                             const std::function<std::string(const Dynamic&)>& check) {
    if (!file) {
        why = "no file was chosen";
        if (shortWhy) *shortWhy = why;
        return std::nullopt;
    }
    const std::shared_ptr<FileReference> chosen = file;
    endLoad(file);
    std::optional<Loaded> loaded = readChosen(*chosen, requiredKeys, why, check);
    if (shortWhy) *shortWhy = chosen->path().empty() ? why : StringTools::replace(why, chosen->path(), chosen->name());
    return loaded;
}

void EditorFileDialog::loadCancelled(std::shared_ptr<FileReference>& file) {
    endLoad(file);
    trace(LOAD_CANCELLED);
}

void EditorFileDialog::loadFailed(std::shared_ptr<FileReference>& file) {
    endLoad(file);
    trace(LOAD_PROBLEM);
}
