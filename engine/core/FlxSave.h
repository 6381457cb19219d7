#pragma once

#include <filesystem>
#include <string>

#include "core/Dynamic.h"

// A named save slot: a record of named values kept in
// $XDG_DATA_HOME/<company>/<path>/<name> (XDG_DATA_HOME defaults to ~/.local/share).
// The file is JSON of our own in which kinds survive a round trip: Int stays Int, Float stays
// Float (also when integral), maps stay maps, lists of lists stay lists.
class FlxSave {
public:
    // The folder under the data home that holds every slot.
    static inline std::string company = "Kestrow";

    FlxSave();

    // Binds the slot and loads it. A missing file gives an empty record; a corrupt or unreadable
    // one gives an empty record and one trace line, and stays on disk until the next flush.
    // Names from content are checked: the name is one path component, the path holds no ".."
    // segment; on a bad name nothing is bound (false) and `data` is an empty record.
    bool bind(const std::string& name, const std::string& path = "");

    // Writes the record atomically. A failed write is traced; `data` is kept. False when not bound.
    bool flush();
    // Flushes, then unbinds (the record stays readable in memory).
    bool close();
    // Deletes the file and empties the record; the slot stays bound.
    bool erase();

    bool isBound() const { return bound_; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    std::filesystem::path filePath() const { return file_; }

    // The record of named values; absent keys read as null.
    Dynamic data;

    // The slot file's text form of a record, and back (empty record for text that is not one).
    // A value nested past 256 lists and records is written as null.
    static std::string encode(const Dynamic& record);
    static bool decode(std::string_view text, Dynamic& record, std::string& error);

    static std::filesystem::path dataHome();
    // Where a slot of that name and path keeps its file (the names unchecked).
    static std::filesystem::path fileFor(const std::string& name, const std::string& path);

private:
    std::string name_;
    std::string path_;
    std::filesystem::path file_;
    bool bound_ = false;
};
