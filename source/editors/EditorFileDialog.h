#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Dynamic.h"
#include "sys/FileReference.h"

// How the editors write and read their data files: always through the desktop's dialogs, never
// at a fixed path. A save offers the record as JSON text (one tab per level) under a suggested
// name; a load offers the JSON files and accepts a record holding the editor's required keys.
//
// Each editor holds one of these as its `_file`: it owns the running reference, calls the
// editor's own onSave*/onLoad* methods (bound once, by their names), and lets go of the dialog
// when the screen is left. The dialog's answer reaches the handlers on the game thread, between
// frames.
//
// One dialog at a time: while one is open, another save or load is refused (the editor says so)
// rather than replacing it. The desktop's dialog stays on screen either way, and an answer the
// author gives in it must not be thrown away unseen.
//
// A save outlives its screen: the text was taken when Save was clicked, so a path confirmed
// after the author left the editor is still written; if the write fails, the screen running
// then says so. A load whose screen is gone has nowhere to go and is dropped.
class EditorFileDialog {
public:
    using Handler = std::function<void(const FileEvent&)>;

    // The record as the editors write it: one tab per indentation level.
    static std::string toText(const Dynamic& record);
    // The one filter every load offers: "JSON" files.
    static FileFilter jsonFilter();
    // `stem` + ".json"; a stem that would not be a plain file name (it may come from a chart or a
    // field, or be empty) is cut to its last component, or else becomes "untitled", so the dialog
    // never starts in a folder of its choosing nor offers a hidden file.
    static std::string suggestedName(const std::string& stem);
    // A path as a notice shows it: inside the game folder from there ("./name" at its top),
    // elsewhere whole.
    static std::string shownPath(const std::string& path);

    static constexpr const char* ALREADY_OPEN = "A file dialog is already open: answer it first.";
    static constexpr const char* LOAD_CANCELLED = "Cancelled file loading.";
    static constexpr const char* LOAD_PROBLEM = "Problem loading file";

    EditorFileDialog() = default;
    // Binds the owner's onSaveComplete, onSaveCancel, onSaveError and, when it has them,
    // onLoadComplete, onLoadCancel, onLoadError (members or statics).
    template <class Owner> explicit EditorFileDialog(Owner* owner) { bind(owner); }
    ~EditorFileDialog();
    EditorFileDialog(const EditorFileDialog&) = delete;
    EditorFileDialog& operator=(const EditorFileDialog&) = delete;

    template <class Owner> void bind(Owner* owner);

    enum class Started {
        Opened,
        // The text was empty (nothing to save), or script code asked: nothing shown.
        Nothing,
        // Another dialog of this editor is still open.
        Refused,
    };
    // Shows the save dialog for `text` under `suggested`, its listeners "complete", "cancel" and
    // "ioError" calling the bound save handlers. It opens in `folder` (a path in the game folder)
    // or, when that is not there yet, in the nearest folder above it that is; with no folder,
    // where the desktop's chooser likes.
    Started save(const std::string& text, const std::string& suggested, const std::string& folder = "");
    // Shows the open dialog for JSON files, its listeners "select", "cancel" and "ioError"
    // calling the bound load handlers.
    Started load();

    // The running reference, null when no dialog is open.
    const std::shared_ptr<FileReference>& reference() const { return file_; }
    bool isOpen() const { return file_ != nullptr; }

    // Removes the listeners from the running reference and forgets it: how every handler ends.
    void end();
    // The screen is left: see the class comment. Safe to call more than once.
    void leave();

    // Ends a save that could not be written and gives its line for the notice: the path the author
    // chose and the reason (a save that failed must not look like one that did).
    std::string endFailedSave(const FileEvent& event);
    // Ends a save that was written and gives its line for the notice: where the file went, as
    // the author may have picked another folder than the one offered.
    std::string endSave();

    // A chosen file, read: the record and the name it is known by (the file name less its
    // ".json", when it ends so); or why it was not taken.
    struct Loaded {
        Dynamic record;
        std::string name;
    };
    struct LoadResult {
        std::optional<Loaded> loaded;
        // With the whole path, for the trace.
        std::string why;
        // With the path as shownPath gives it, for the screen.
        std::string shownWhy;
        explicit operator bool() const { return loaded.has_value(); }
    };
    using Check = std::function<std::string(const Dynamic&)>;
    // Reads the file that `file` chose. Not taken when the path is unknown, the file cannot be
    // read, its text is not a JSON object or a required key is missing or null, or `check` (when
    // given) names what else is wrong with the record; the caller then changes nothing. A good
    // load traces "Successfully loaded file: <name>".
    static LoadResult readChosen(const FileReference& file, const std::vector<std::string>& requiredKeys,
                                 const Check& check = nullptr);
    // Ends the running load and reads what it chose, as readChosen.
    LoadResult takeChosen(const std::vector<std::string>& requiredKeys, const Check& check = nullptr);
    // The load's end without a file: the dialog cancelled, or failed, traced as such.
    void loadCancelled();
    void loadFailed();

private:
    struct Handlers {
        Handler done, cancel, error;
    };
    template <class Owner, class Method> static Handler call(Owner* owner, Method method);
    void listen(const Handlers& handlers, const char* doneType);
    // What a save or load started: whether the reference showed its dialog.
    Started shown(bool opened);

    std::shared_ptr<FileReference> file_;
    bool saving_ = false;
    Handlers save_;
    Handlers load_;
};

template <class Owner, class Method> EditorFileDialog::Handler EditorFileDialog::call(Owner* owner, Method method) {
    if constexpr (std::is_member_function_pointer_v<Method>)
        return [owner, method](const FileEvent& event) { (owner->*method)(event); };
    else return [method](const FileEvent& event) { method(event); };
}

template <class Owner> void EditorFileDialog::bind(Owner* owner) {
    save_ = {call(owner, &Owner::onSaveComplete), call(owner, &Owner::onSaveCancel), call(owner, &Owner::onSaveError)};
    if constexpr (requires { &Owner::onLoadComplete; })
        load_ = {call(owner, &Owner::onLoadComplete), call(owner, &Owner::onLoadCancel),
                 call(owner, &Owner::onLoadError)};
}
