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
// The dialog's answer reaches the handlers on the game thread, between frames. Each editor keeps
// the one running reference in its own `_file` and ends it with endSave or endLoad.
class EditorFileDialog {
public:
    using Handler = std::function<void(const FileEvent&)>;

    // The record as the editors write it: one tab per indentation level.
    static std::string toText(const Dynamic& record);
    // The one filter every load offers: "JSON" files.
    static FileFilter jsonFilter();
    // `stem` + ".json"; a stem that would not be a plain file name (it may come from a chart or a
    // field) is cut to its last component, so the dialog never starts in a folder of its choosing.
    static std::string suggestedName(const std::string& stem);

    // A new reference showing the save dialog, its listeners "complete", "cancel" and "ioError"
    // added in that order; null (and nothing shown) when the text is empty.
    static std::shared_ptr<FileReference> startSave(const std::string& text, const std::string& suggested,
                                                    Handler complete, Handler cancel, Handler error);
    // A new reference showing the open dialog for JSON files, its listeners "select", "cancel"
    // and "ioError" added in that order.
    static std::shared_ptr<FileReference> startLoad(Handler select, Handler cancel, Handler error);

    // Removes the save (or load) listeners from whatever `file` holds and clears it.
    static void endSave(std::shared_ptr<FileReference>& file);
    static void endLoad(std::shared_ptr<FileReference>& file);
    // Gives up the dialog `file` holds, load or save, so that none of its answers arrives any
    // more, and clears it: for a new dialog over an open one, and for a screen that is left.
    static void drop(std::shared_ptr<FileReference>& file);

    // The trace line of a save that could not be written, with the reason the dialog gave.
    static std::string saveFailure(const FileEvent& event);

    // A chosen file, read: the record and the name it is known by (the file name less its
    // ".json", when it ends so).
    struct Loaded {
        Dynamic record;
        std::string name;
    };
    // Reads the file that `file` chose. Nothing, with the reason in `why`, when the path is
    // unknown, the file cannot be read, its text is not a JSON object or a required key is
    // missing or null, or `check` (when given) names what else is wrong with the record; the
    // caller then changes nothing. A good load traces "Successfully loaded file: <name>".
    static std::optional<Loaded> readChosen(const FileReference& file, const std::vector<std::string>& requiredKeys,
                                            std::string& why,
                                            const std::function<std::string(const Dynamic&)>& check = nullptr);

    // Ends the load `file` holds and reads what it chose, as readChosen; `shortWhy`, when given,
    // gets the reason with the file's own name for its path, which says enough on screen.
    static std::optional<Loaded> takeChosen(std::shared_ptr<FileReference>& file,
                                            const std::vector<std::string>& requiredKeys, std::string& why,
                                            std::string* shortWhy = nullptr,
                                            const std::function<std::string(const Dynamic&)>& check = nullptr);
    // The load's end without a file: the dialog cancelled, or failed, traced as such.
    static void loadCancelled(std::shared_ptr<FileReference>& file);
    static void loadFailed(std::shared_ptr<FileReference>& file);

    static constexpr const char* LOAD_CANCELLED = "Cancelled file loading.";
    static constexpr const char* LOAD_PROBLEM = "Problem loading file";
};
