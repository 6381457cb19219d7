#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One entry of an open dialog's filter list: "JSON" with the extensions "json" (several are
// separated by ';', as in "png;jpg").
struct FileFilter {
    std::string description;
    std::string extension;
    FileFilter(std::string description = "", std::string extension = "")
        : description(std::move(description)), extension(std::move(extension)) {}
};

// What the desktop's dialog answered.
struct FileDialogResult {
    enum class Kind { Chosen, Cancelled, Failed };
    Kind kind = Kind::Cancelled;
    // The chosen file (Chosen) or what went wrong (Failed).
    std::string path;
    std::string error;
};

struct FileDialogRequest {
    enum class Mode { Save, Open };
    Mode mode = Mode::Open;
    // Save: the name filled in for the user, and the folder the dialog opens in (empty: where the
    // desktop's chooser likes).
    std::string suggestedName;
    std::string folder;
    // Open: which files are offered.
    std::vector<FileFilter> filters;
};

// Shows the desktop's own file dialogs. The real one is the desktop's chooser program, run
// without a shell; tests put a stand-in in its place. A backend may answer on any thread.
class FileDialogBackend {
public:
    virtual ~FileDialogBackend() = default;
    virtual void show(const FileDialogRequest& request, std::function<void(FileDialogResult)> done) = 0;
};

class FileDialog {
public:
    // The backend in use: the desktop's chooser unless a stand-in was installed.
    static FileDialogBackend& backend();
    // Null puts the desktop's chooser back.
    static void setBackend(std::shared_ptr<FileDialogBackend> backend);

    // The argument vector the desktop's chooser is started with (program first).
    static std::vector<std::string> chooserArguments(const FileDialogRequest& request);
};
