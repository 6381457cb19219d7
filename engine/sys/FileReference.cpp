/*
 * Accepts one pending dialog request at a time and turns its answer into events. A request goes
 * from save or browse to open, which hands the backend a callback; the callback posts a task, and
 * the task calls finish, which writes the text for a save and raises the event. The generation
 * number and the weak reference are checked when that task runs, and decide whether the answer
 * still counts.
 */
#include "sys/FileReference.h"

#include <filesystem>

#include "core/AtomicFile.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Log.h"
#include "core/ScriptCalling.h"
#include "sys/GameThread.h"

FileReference::FileReference() = default;
FileReference::~FileReference() = default;

uint64_t FileReference::addEventListener(const std::string& type, Listener listener) {
    if (!listener) return 0;
    const uint64_t id = nextId_++;
    listeners_[type].emplace_back(id, std::move(listener));
    return id;
}

void FileReference::removeEventListener(const std::string& type, uint64_t id) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return;
    if (id == 0) {
        listeners_.erase(it);
        return;
    }
    // The type's entry stays in the map even when its list becomes empty, which is why
    // hasEventListener tests for emptiness too.
    std::erase_if(it->second, [&](const auto& entry) { return entry.first == id; });
}

bool FileReference::hasEventListener(const std::string& type) const {
    auto it = listeners_.find(type);
    return it != listeners_.end() && !it->second.empty();
}

bool FileReference::save(const std::string& data, const std::string& defaultFileName, const std::string& folder) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.suggestedName = defaultFileName;
    request.folder = folder;
    if (busy_) return false;
    return open(request, data);
}

bool FileReference::browse(const std::vector<FileFilter>& filters) {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.filters = filters;
    if (busy_) return false;
    // The empty text is never written: in Open mode finish returns after SELECT, before it reaches
    // the write.
    return open(request, "");
}

void FileReference::cancel() {
    // With generation_ at 0, an open dialog carries 0; this makes it 1, so that answer is dropped,
    // while a dialog opened afterwards carries 1 and is heard.
    ++generation_;
    busy_ = false;
}

bool FileReference::open(const FileDialogRequest& request, std::string data) {
    // A script writes in its own folder (saveFile); a chooser it started would write its text
    // wherever the answer points, under a name of its choosing, and read what the player picks.
    if (ScriptCalling::active()) {
        ScriptCalling::refuse("a file dialog");
        return false;
    }
    busy_ = true;
    const uint64_t generation = generation_;
    // The answer holds the reference only weakly: a screen that let it go hears nothing.
    std::weak_ptr<Object> weak = weak_from_this();
    // The backend may answer on another thread, so this touches no member and leaves even the
    // locking of the weak reference to the posted task.
    auto done = [weak, generation, request, data = std::move(data)](FileDialogResult result) {
        GameThread::post([weak, generation, request, data, result]() {
            auto self = std::static_pointer_cast<FileReference>(weak.lock());
            if (!self || self->generation_ != generation) return;
            self->finish(request, data, result);
        });
    };
    FileDialog::backend().show(request, std::move(done));
    return true;
}

void FileReference::finish(const FileDialogRequest& request, const std::string& data, const FileDialogResult& result) {
    // Cleared before any event is raised, so that a listener can open the next dialog from inside
    // its handler.
    busy_ = false;
    if (result.kind == FileDialogResult::Kind::Cancelled) {
        raise(CANCEL);
        return;
    }
    if (result.kind == FileDialogResult::Kind::Failed) {
        trace("File dialog: " + result.error);
        raise(IO_ERROR, result.error);
        return;
    }
    // Set before the event so that listeners can read them. A failed write leaves them naming its
    // target; a cancelled or failed dialog leaves the earlier values.
    path_ = result.path;
    name_ = std::filesystem::path(result.path).filename().string();
    if (request.mode == FileDialogRequest::Mode::Open) {
        raise(SELECT);
        return;
    }
    std::string error;
    if (!AtomicFile::write(std::filesystem::path(result.path), data, &error)) {
        trace("Could not save \"" + result.path + "\": " + error);
        raise(IO_ERROR, error);
        return;
    }
    raise(COMPLETE);
}

void FileReference::raise(const std::string& type, const std::string& text) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return;
    // A listener usually removes the listeners (its own among them): walk a copy.
    auto copy = it->second;
    // A listener removed by an earlier one during this walk still gets the event; one added during
    // it waits for the next.
    FileEvent event{type, text};
    for (auto& entry : copy) entry.second(event);
}

REFLECT_CLASS(FileReference, "openfl.net.FileReference")
    .constructor<>()
    .property(REFLECTED(FileReference::name), nullptr)
    .methodFn("save", 2,
              [](FileReference& self, std::vector<Dynamic>& a) {
                  return Dynamic(self.save(textOr(a, 0), textOr(a, 1)));
              })
    .methodFn("cancel", 0, [](FileReference& self, std::vector<Dynamic>&) {
        self.cancel();
        return Dynamic();
    });
