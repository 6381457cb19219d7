#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Replacing a file so that a crash at any moment leaves either the old or the new content:
// the bytes go to a temporary file in the same folder, are synced, then renamed over the target.
namespace AtomicFile {

// Writes and syncs the temporary file beside `target` (creating missing folders); gives its
// path, or nullopt with `error` set.
std::optional<std::filesystem::path> prepare(const std::filesystem::path& target, std::string_view bytes,
                                             std::string* error = nullptr);

// Renames the prepared file over the target and syncs the folder.
bool commit(const std::filesystem::path& temp, const std::filesystem::path& target, std::string* error = nullptr);

// prepare + commit; the temporary file is removed when a step fails. An error names `target`,
// never the temporary file: that is the file the caller (and whoever chose it) knows.
bool write(const std::filesystem::path& target, std::string_view bytes, std::string* error = nullptr);

}  // namespace AtomicFile
