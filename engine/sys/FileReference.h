#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/DynamicConvert.h"
#include "core/Object.h"
#include "sys/FileDialog.h"

// What a file reference tells its listeners.
struct FileEvent {
    // "complete", "select", "cancel" or "ioError".
    std::string type;
    // For "ioError": the reason, for whoever wants to show it.
    std::string text;
};

// Listeners are reached by name too (an editor's onSaveComplete called from code): the event is
// the record {type, text}, and any other value an event with neither.
template <> struct DynamicConvert<FileEvent> {
    static Dynamic toDynamic(const FileEvent& event) {
        Dynamic record = Dynamic::object();
        record.asObject().set("type", Dynamic(event.type));
        record.asObject().set("text", Dynamic(event.text));
        return record;
    }
    static FileEvent fromDynamic(const Dynamic& value) {
        auto textOf = [](const Dynamic& field) { return field.isString() ? field.asString() : std::string(); };
        return FileEvent{textOf(value["type"]), textOf(value["text"])};
    }
};

// A file the user picks through the desktop's dialogs: `save` offers a text under a suggested
// name and writes it where the user says; `browse` lets the user choose a file to read. The
// outcome reaches the listeners on the game thread, between frames, never inside the call that
// opened the dialog. It is held by std::shared_ptr (an answer finds it through a weak
// reference). A write goes to a temporary file renamed over the target, so a failure never
// leaves half a file; it is traced and raises "ioError".
class FileReference : public Object {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* SELECT = "select";
    static constexpr const char* CANCEL = "cancel";
    static constexpr const char* IO_ERROR = "ioError";

    using Listener = std::function<void(const FileEvent&)>;

    FileReference();
    ~FileReference() override;

    // The listener's number, for removal.
    uint64_t addEventListener(const std::string& type, Listener listener);
    // Removes one listener, or with id 0 every listener of that type.
    void removeEventListener(const std::string& type, uint64_t id = 0);
    bool hasEventListener(const std::string& type) const;

    // Shows the save dialog with `defaultFileName` filled in, opened in `folder` when one is given;
    // false when a dialog of this reference is still open, or when script code asks (traced);
    // nothing else happens then.
    bool save(const std::string& data, const std::string& defaultFileName, const std::string& folder = "");
    // Shows the open dialog offering the files of `filters` (all files when empty); false as for
    // save.
    bool browse(const std::vector<FileFilter>& filters = {});
    // Drops the dialog's answer when it comes: no listener hears of it and nothing is written.
    void cancel();

    // After "select" or "complete": the chosen file's name without its folder, and its full path.
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    bool busy() const { return busy_; }

private:
    bool open(const FileDialogRequest& request, std::string data);
    void finish(const FileDialogRequest& request, const std::string& data, const FileDialogResult& result);
    void raise(const std::string& type, const std::string& text = "");

    std::map<std::string, std::vector<std::pair<uint64_t, Listener>>> listeners_;
    uint64_t nextId_ = 1;
    std::string name_;
    std::string path_;
    bool busy_ = false;
    // Bumped by cancel() so that an answer already on its way is recognised as stale.
    uint64_t generation_ = 0;
};
