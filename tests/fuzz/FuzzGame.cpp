/*
 * Gives the fuzz targets a temporary game folder, helpers that write and remove files in it, a
 * generated sheet image and the splitting of one input into parts. The folder's path is kept in
 * one place and stays empty until enterGameFolder has run, which has to come before any file is
 * written. Writing or removing a file also resets the file system cache.
 */
#include "FuzzGame.h"

#include "sys/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <stb_image_write.h>

namespace fuzz {

namespace {

std::filesystem::path& root() {
    static std::filesystem::path folder;
    return folder;
}

void removeRoot() {
    std::error_code ignored;
    // Moves out of the folder before deleting it. The error codes keep both calls from throwing
    // while the process exits.
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    if (!root().empty()) std::filesystem::remove_all(root(), ignored);
}

// A fixed sheet the fuzzed files may name: four 32-pixel frames on a 64-pixel picture.
const char* const SHEET_XML = R"(<?xml version="1.0" encoding="utf-8"?>
<TextureAtlas imagePath="fuzzsheet.png">
	<SubTexture name="idle0000" x="0" y="0" width="32" height="32"/>
	<SubTexture name="idle0001" x="32" y="0" width="32" height="32" frameX="-2" frameY="-2" frameWidth="36" frameHeight="36"/>
	<SubTexture name="sing0000" x="0" y="32" width="32" height="32" rotated="true"/>
	<SubTexture name="sing0001" x="32" y="32" width="32" height="32"/>
</TextureAtlas>
)";

}  // namespace

void enterGameFolder() {
    if (!root().empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "grimtune-fuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable string.
    if (!mkdtemp(pattern.data())) std::abort();
    root() = pattern;
    for (const char* folder : {"assets", "mods", "xdg"}) std::filesystem::create_directories(root() / folder);
    std::filesystem::current_path(root());
    setenv("XDG_DATA_HOME", (root() / "xdg").c_str(), 1);
    // Registered after the static path was constructed by the first root() call, so on exit this
    // runs before that path is destroyed.
    std::atexit(removeRoot);
}

void writeFile(const std::string& relativePath, std::string_view contents) {
    const std::filesystem::path file = root() / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Written behind the game's back, as a player editing a mod would: what the game derived
    // from the previous input (listings, atlas descriptions) must not stand for this one.
    out.close();
    FileSystem::invalidateCache();
}

void removeFile(const std::string& relativePath) {
    std::error_code ignored;
    std::filesystem::remove(root() / relativePath, ignored);
    FileSystem::invalidateCache();
}

std::string sheetPng(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Every fourth byte is alpha and stays 255; the others follow i × 7 modulo 256, so each call
    // gives the same picture.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : (i * 7) & 0xFF);
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

void writeSheet(const std::string& folder) {
    writeFile("mods/images/" + folder + "fuzzsheet.png", sheetPng(64, 64));
    writeFile("mods/images/" + folder + "fuzzsheet.xml", SHEET_XML);
}

std::vector<std::string_view> split(const uint8_t* data, size_t size, size_t parts) {
    std::vector<std::string_view> out;
    // The parts are views into the input and are valid only as long as it is.
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (out.size() + 1 < parts) {
        const size_t cut = rest.find('\0');
        if (cut == std::string_view::npos) break;
        out.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    // The last part keeps any further NUL bytes: a NUL b NUL c cut into 2 parts gives a, then b
    // NUL c.
    out.push_back(rest);
    out.resize(parts);
    return out;
}

}  // namespace fuzz
