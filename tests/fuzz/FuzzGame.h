#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What every fuzz target shares: a throw-away game folder for the process and the splitting of
// one input into the several files a loader reads.
namespace fuzz {

// Makes the game folder on first use (in $TMPDIR): the working directory moves into it, `assets/`
// and `mods/` start empty, and XDG_DATA_HOME points inside it so saves stay there. The folder is
// removed when the process exits normally.
void enterGameFolder();

// Writes a file relative to the game folder, making its parents.
void writeFile(const std::string& relativePath, std::string_view contents);
void removeFile(const std::string& relativePath);

// A small opaque sheet (PNG) for the loaders that need an image beside their description.
std::string sheetPng(int width, int height);

// The input cut at its first `parts - 1` NUL bytes; missing parts are empty. Inputs holding
// several files put a NUL between them, so the fuzzer moves the boundary like any other byte.
std::vector<std::string_view> split(const uint8_t* data, size_t size, size_t parts);

}  // namespace fuzz

namespace fuzz {
// Writes the fixed sheet (`fuzzsheet`: idle0000, idle0001, sing0000, sing0001) as
// mods/images/<folder>fuzzsheet.png and .xml, once per process.
void writeSheet(const std::string& folder);
}  // namespace fuzz
