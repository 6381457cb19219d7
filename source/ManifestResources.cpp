/*
 * Tells the asset system where each built-in library's manifest lies, registers two fonts, and
 * records which libraries are already loaded. The fixed table drives both passes of init, and
 * scripts see the loaded libraries through a pair of conversion functions, since the list itself
 * holds raw pointers that own nothing.
 */
#include "ManifestResources.h"

#include "core/ClassBuilder.h"
#include "gfx/text/FontRegistry.h"
#include "sys/AssetLibrary.h"
#include "sys/Assets.h"

// Built on the first call and kept, so the reference stays valid. init() registers and sorts in
// this order.
const std::vector<ManifestResources::LibraryEntry>& ManifestResources::libraries() {
    static const std::vector<LibraryEntry> table = {
        {"videos", "manifest/videos.json"},   {"songs", "manifest/songs.json"}, {"shared", "manifest/shared.json"},
        {"week2", "manifest/week2.json"},     {"week3", "manifest/week3.json"}, {"week4", "manifest/week4.json"},
        {"week5", "manifest/week5.json"},     {"week6", "manifest/week6.json"}, {"week7", "manifest/week7.json"},
        {"default", "manifest/default.json"},
    };
    return table;
}

// A repeated call starts afresh. The root is joined to file names as it stands, so an override
// must end in a slash: "./" gives "./manifest/songs.json".
void ManifestResources::init(const Dynamic& config) {
    preloadLibraries.clear();
    preloadLibraryNames.clear();
    rootPath.clear();
    bool haveRoot = false;
    // A null rootPath counts as not given.
    if (config.isObject() && config.asObject().has("rootPath") && !config["rootPath"].isNull()) {
        rootPath = config["rootPath"].toString();
        haveRoot = true;
    }
    if (!haveRoot) rootPath = "./";

    FontRegistry& fonts = FontRegistry::instance();
    fonts.registerFont(rootPath + std::string(FontRegistry::PIXEL_FILE));
    fonts.registerFont(rootPath + std::string(FontRegistry::VCR_FILE));

    for (const LibraryEntry& lib : libraries()) Assets::setLibraryPath(lib.name, rootPath + lib.manifest);
    // A second pass, so every path is registered before the first library is looked up.
    for (const LibraryEntry& lib : libraries()) {
        if (const AssetLibrary* loaded = Assets::getLibrary(lib.name)) preloadLibraries.push_back(loaded);
        else preloadLibraryNames.push_back(lib.name);
    }
}

namespace {
// The libraries live in the asset system's registry; by name they are plain references to it.
Dynamic preloadLibrariesByName() {
    DynArray out;
    for (const AssetLibrary* library : ManifestResources::preloadLibraries)
        out.push_back(dynamicRef(std::shared_ptr<void>(), library));
    return Dynamic::array(std::move(out));
}

// Replaces the whole list: a value that is no array leaves it empty, and entries that are not
// libraries are skipped.
void setPreloadLibraries(const Dynamic& value) {
    ManifestResources::preloadLibraries.clear();
    if (value.isArray())
        for (const Dynamic& entry : value.asArray())
            if (const AssetLibrary* library = dynamicPtr<AssetLibrary>(entry))
                ManifestResources::preloadLibraries.push_back(library);
}
}  // namespace

REFLECT_CLASS(ManifestResources, "ManifestResources")
    .staticMethod(REFLECTED(ManifestResources::init), nullptr)
    .staticField(REFLECTED(ManifestResources::rootPath), MOVED_BY_GAME)
    .staticProperty("preloadLibraries", &preloadLibrariesByName, &setPreloadLibraries, MOVED_BY_GAME)
    .staticField(REFLECTED(ManifestResources::preloadLibraryNames), MOVED_BY_GAME);
