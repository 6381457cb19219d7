/*
 * Keeps a process-wide registry of asset libraries: manifest paths by name, and the libraries
 * loaded from them. A path must be registered, by init() or setLibraryPath(), before loadLibrary()
 * can read it. Lookups by id split the id into library name and asset path and hand the path to
 * that library; they see only loaded libraries and never load one themselves.
 */
#include "sys/Assets.h"

#include "core/Log.h"

// less<> allows lookups by string_view without building a string. Each library sits behind its own
// pointer, so an address handed out stays valid while others load, until unloadLibrary() or
// reset() destroys it.
struct Assets::State {
    std::map<std::string, std::filesystem::path, std::less<>> paths;
    std::map<std::string, std::unique_ptr<AssetLibrary>, std::less<>> loaded;
};

Assets::State& Assets::state() {
    static State s;
    return s;
}

const std::vector<std::string>& Assets::defaultLibraryNames() {
    static const std::vector<std::string> names = {"videos", "songs", "shared", "week2", "week3",
                                                   "week4",  "week5", "week6",  "week7", "default"};
    return names;
}

// Overwrites the paths of the default names, so a custom path for one of them has to be set after
// this. No manifest is read yet.
void Assets::init() {
    State& s = state();
    for (const std::string& name : defaultLibraryNames())
        s.paths[name] = std::filesystem::path("manifest") / (name + ".json");
}

const std::map<std::string, std::filesystem::path, std::less<>>& Assets::libraryPaths() { return state().paths; }

void Assets::setLibraryPath(std::string name, std::filesystem::path manifest) {
    state().paths[std::move(name)] = std::move(manifest);
}

LibraryLoadResult Assets::loadLibrary(std::string_view name) {
    State& s = state();
    LibraryLoadResult result;
    // A loaded library is returned as it is; a path changed since then takes effect only after
    // unloadLibrary().
    if (auto it = s.loaded.find(name); it != s.loaded.end()) {
        result.library = it->second.get();
        return result;
    }
    auto path = s.paths.find(name);
    if (path == s.paths.end()) {
        result.error = "There is no asset library with an ID of \"" + std::string(name) + "\"";
        return result;
    }
    std::string error;
    auto lib = AssetLibrary::fromManifest(path->second, &error);
    if (!lib) {
        result.error = "Cannot parse asset manifest for library \"" + std::string(name) + "\" (" + error + ")";
        return result;
    }
    auto owned = std::make_unique<AssetLibrary>(std::move(*lib));
    // Taken before the move below, which leaves owned empty.
    result.library = owned.get();
    s.loaded.emplace(std::string(name), std::move(owned));
    return result;
}

// onComplete runs before this returns, and on failure too.
LibraryLoadResult Assets::loadLibrary(std::string_view name,
                                      const std::function<void(const LibraryLoadResult&)>& onComplete) {
    LibraryLoadResult result = loadLibrary(name);
    if (onComplete) onComplete(result);
    return result;
}

void Assets::preload(const std::vector<std::string>& names,
                     const std::function<void(const std::string& error)>& onComplete) {
    std::string firstError;
    for (const std::string& name : names) {
        LibraryLoadResult r = loadLibrary(name);
        if (r.ok()) continue;
        trace(r.error);
        // Loading goes on past a failure; each error is logged, but only the first is reported,
        // and an empty string means that all libraries loaded.
        if (firstError.empty()) firstError = r.error;
    }
    if (onComplete) onComplete(firstError);
}

void Assets::unloadLibrary(std::string_view name) {
    State& s = state();
    // The path stays registered, so the library can be loaded again.
    if (auto it = s.loaded.find(name); it != s.loaded.end()) s.loaded.erase(it);
}

bool Assets::hasLibrary(std::string_view name) { return state().loaded.count(name) != 0; }

const AssetLibrary* Assets::getLibrary(std::string_view name) {
    State& s = state();
    auto it = s.loaded.find(name);
    return it == s.loaded.end() ? nullptr : it->second.get();
}

std::pair<std::string, std::string> Assets::splitId(std::string_view id) {
    size_t colon = id.find(':');
    // Only the first colon splits: songs:a:b gives songs and a:b, and an id without a colon goes
    // to the default library.
    if (colon == std::string_view::npos) return {"default", std::string(id)};
    return {std::string(id.substr(0, colon)), std::string(id.substr(colon + 1))};
}

bool Assets::exists(std::string_view id, AssetType type) {
    auto [lib, path] = splitId(id);
    const AssetLibrary* l = getLibrary(lib);
    return l && l->has(path, type);
}

std::optional<std::string> Assets::getText(std::string_view id, FileKind kind) {
    auto [lib, path] = splitId(id);
    const AssetLibrary* l = getLibrary(lib);
    return l ? l->getText(path, kind) : std::nullopt;
}

std::optional<std::vector<uint8_t>> Assets::getBytes(std::string_view id, FileKind kind) {
    auto [lib, path] = splitId(id);
    const AssetLibrary* l = getLibrary(lib);
    return l ? l->getBytes(path, kind) : std::nullopt;
}

std::optional<std::filesystem::path> Assets::getPath(std::string_view id) {
    auto [lib, path] = splitId(id);
    const AssetLibrary* l = getLibrary(lib);
    return l ? l->diskPath(path) : std::nullopt;
}

std::vector<std::string> Assets::list(AssetType type) {
    std::vector<std::string> out;
    // The map walks libraries in name order; paths of the default one stay bare, matching how
    // splitId() reads an id without a colon.
    for (const auto& [name, lib] : state().loaded)
        for (std::string& p : lib->list(type)) out.push_back(name == "default" ? p : name + ":" + p);
    return out;
}

void Assets::reset() {
    State& s = state();
    s.loaded.clear();
    s.paths.clear();
}
