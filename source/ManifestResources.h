#pragma once

#include <string>
#include <vector>

#include "core/Dynamic.h"

class AssetLibrary;

// Registers the built-in asset libraries and the fonts carried with the game, and sorts the
// libraries into those already loaded and those still to load by name.
class ManifestResources {
public:
    static inline std::string rootPath;
    static inline std::vector<const AssetLibrary*> preloadLibraries;
    static inline std::vector<std::string> preloadLibraryNames;

    // config: an optional record of start-up overrides ("rootPath").
    static void init(const Dynamic& config = Dynamic());

    // The libraries in registration order with their manifests relative to rootPath.
    struct LibraryEntry {
        const char* name;
        const char* manifest;
    };
    static const std::vector<LibraryEntry>& libraries();
};
