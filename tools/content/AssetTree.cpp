/*
 * Writes generated files below one root folder, remembers each under its library and turns that
 * record into one JSON manifest per library. Both ways of writing resolve the path with pathOf,
 * create missing parent folders and call record only after the file is written, so a failed write
 * is not listed. writeManifests belongs at the end of a run, since it lists what has been recorded
 * by then.
 */
#include "AssetTree.h"

#include <fstream>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {
// Guards the inserts that record makes into files_; the one mutex serves all AssetTree objects.
std::mutex treeMutex;
}

AssetTree::AssetTree(fs::path root) : root_(std::move(root)) {
    // Start from an empty folder so that a file dropped from the sources does not linger.
    std::error_code ec;
    fs::remove_all(root_, ec);
    fs::create_directories(root_);
    for (auto& lib : libraries()) {
        // Indexing creates an empty set, which is what makes the name known to record.
        files_[lib];
        if (lib != "default") fs::create_directories(root_ / lib);
    }
}

const std::vector<std::string>& AssetTree::libraries() {
    static const std::vector<std::string> libs = {"videos", "songs", "shared", "week2", "week3",
                                                  "week4",  "week5", "week6",  "week7", "default"};
    return libs;
}

fs::path AssetTree::pathOf(const std::string& library, const std::string& relative) const {
    return library == "default" ? root_ / relative : root_ / library / relative;
}

void AssetTree::record(const std::string& library, const std::string& relative) {
    std::lock_guard<std::mutex> lock(treeMutex);
    if (!files_.count(library)) throw std::runtime_error("unknown library " + library);
    // A set, so a path written twice is listed once and the manifest comes out sorted.
    files_[library].insert(relative);
}

void AssetTree::writeBytes(const std::string& library, const std::string& relative, const void* data, size_t size) {
    fs::path p = pathOf(library, relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write " + p.string());
    record(library, relative);
}

void AssetTree::writeText(const std::string& library, const std::string& relative, const std::string& text) {
    writeBytes(library, relative, text.data(), text.size());
}

void AssetTree::copyFile(const std::string& library, const std::string& relative, const fs::path& source) {
    fs::path p = pathOf(library, relative);
    fs::create_directories(p.parent_path());
    fs::copy_file(source, p, fs::copy_options::overwrite_existing);
    record(library, relative);
}

void AssetTree::writeManifests(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    for (auto& lib : libraries()) {
        // The ordered variant keeps the keys in the order they are assigned here.
        nlohmann::ordered_json doc;
        doc["name"] = lib;
        doc["root"] = lib == "default" ? "" : lib;
        // Set before the loop so that a library without files still gets an empty list.
        doc["files"] = nlohmann::json::array();
        for (auto& f : files_[lib]) doc["files"].push_back(f);
        std::string text = doc.dump(1, '\t') + "\n";
        fs::path p = folder / (lib + ".json");
        std::ofstream out(p, std::ios::binary);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + p.string());
    }
}
