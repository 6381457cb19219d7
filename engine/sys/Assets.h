#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sys/AssetLibrary.h"

// Outcome of loading a library: the library, or an error message.
struct LibraryLoadResult {
    const AssetLibrary* library = nullptr;
    std::string error;
    bool ok() const { return library != nullptr; }
};

// The registry of asset libraries. Asset ids are "<library>:<path>" or a bare path for the
// "default" library; paths are relative to the working directory ("shared:assets/shared/x.png",
// "assets/x.png"). Loading is synchronous: completion callbacks run before loadLibrary returns,
// on the calling (game) thread. A library's files lie in the "assets" folder beside the folder
// of its manifest (manifest/shared.json: assets/shared/...).
class Assets {
public:
    // The ten libraries in start-up order.
    static const std::vector<std::string>& defaultLibraryNames();

    // Fills the table of manifest paths with the ten libraries' manifests, manifest/<library>.json
    // in the working directory.
    static void init();
    // The table of library manifest paths (library name to manifest file).
    static const std::map<std::string, std::filesystem::path, std::less<>>& libraryPaths();
    static void setLibraryPath(std::string name, std::filesystem::path manifest);

    // Loads (or finds already loaded) a library; an unknown name or an unreadable manifest is an
    // error value, never an exception.
    static LibraryLoadResult loadLibrary(std::string_view name);
    static LibraryLoadResult loadLibrary(std::string_view name,
                                         const std::function<void(const LibraryLoadResult&)>& onComplete);
    // Loads every name in order; a library that fails is traced and left out, the others load.
    // `onComplete` runs once after the last with the first error, if any.
    static void preload(const std::vector<std::string>& names,
                        const std::function<void(const std::string& error)>& onComplete = {});
    static void unloadLibrary(std::string_view name);

    static bool hasLibrary(std::string_view name);
    static const AssetLibrary* getLibrary(std::string_view name);

    // Lookups by id; a library that is not loaded holds nothing.
    static bool exists(std::string_view id, AssetType type = AssetType::BINARY);
    static std::optional<std::string> getText(std::string_view id, FileKind kind);
    static std::optional<std::vector<uint8_t>> getBytes(std::string_view id, FileKind kind);
    // The file on disk for an id, or nullopt when no loaded library holds it.
    static std::optional<std::filesystem::path> getPath(std::string_view id);
    static std::vector<std::string> list(AssetType type = AssetType::BINARY);

    // Splits an id into library name and asset path ("default" for a bare path).
    static std::pair<std::string, std::string> splitId(std::string_view id);

    // Forgets every loaded library and the manifest table (tests).
    static void reset();

private:
    struct State;
    static State& state();
};
