#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/FileLimits.h"

// The plain file system as content expects it: when an exact path misses, each component is
// matched case-insensitively against its folder's listing (listings cached, dropped on our own
// writes and at every change of screen, and a folder read again when the name matched in it has
// gone); backslashes in content paths count as separators; listings are sorted
// case-insensitively so that every "file system order" is stable.
class FileSystem {
public:
    // The on-disk path that `path` names, exact first, then by the case-insensitive fallback. Every
    // read, test and listing below goes through here. A path into mods/ counts only where it really
    // ends, links followed: when that is not inside the game folder's real mods/ or assets/ it is
    // missing (one trace line names it), and listings of mod folders leave such links out.
    static std::optional<std::filesystem::path> resolve(std::string_view path);

    static bool exists(std::string_view path);
    static bool isDirectory(std::string_view path);
    // Whole-file reads; the empty path and directories give nothing, and so does a file larger
    // than its kind may be (refused before it is read, with a line naming it).
    static std::optional<std::string> getText(std::string_view path, FileKind kind);
    static std::optional<std::vector<uint8_t>> getBytes(std::string_view path, FileKind kind);
    // Atomic replace (temporary file, sync, rename); creates missing folders.
    static bool saveContent(std::string_view path, std::string_view bytes);
    static bool createDirectory(std::string_view path);
    // Deletes one file. Only a file inside the game folder that the game does not ship is
    // deleted: the empty path, folders, absolute paths, paths with a ".." segment and anything
    // under "assets/" are refused with a trace. False when nothing was deleted.
    static bool remove(std::string_view path);
    // Whether `path`, with the links on it followed as far as it exists, lies inside `folder` (or is
    // that folder), the folder too taken at its real place. A link that leads nowhere counts as
    // outside: where it would lead cannot be vouched for.
    static bool staysInside(std::string_view path, std::string_view folder);
    // Entry names (not paths), sorted case-insensitively; a missing folder gives none.
    static std::vector<std::string> readDirectory(std::string_view path);

    // Case-insensitive ordering of names (ASCII letters folded, ties broken by the bytes).
    static bool lessCaseInsensitive(std::string_view a, std::string_view b);
    static bool equalsCaseInsensitive(std::string_view a, std::string_view b);

    // Drops the cached listings (after files changed behind our back, or may have: a new screen).
    static void invalidateCache();
    // Moves on at every invalidation (our own writes included): what a caller derived from files
    // under an older number may be stale.
    static uint64_t generation();

private:
    static std::string normalise(std::string_view path);
    // resolve() without the check of where a mod's path ends.
    static std::optional<std::filesystem::path> locate(std::string_view path);
};
