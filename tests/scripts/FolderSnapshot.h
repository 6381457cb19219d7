#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

// What a folder holds, for tests that check a script left it alone.
namespace FolderSnapshot {

inline std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every entry under a folder, with the text of its files: a file or folder made, changed,
// renamed or removed shows.
inline std::string snapshot(const std::filesystem::path& folder) {
    std::string out;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out += it->path().string() + "=" + (it->is_regular_file() ? readAll(it->path()) : "") + "\n";
    return out;
}

}  // namespace FolderSnapshot
