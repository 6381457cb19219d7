#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "sys/FileLimits.h"

enum class AssetType { BINARY, TEXT, IMAGE, SOUND, MUSIC, FONT, VIDEO };

// The kind of an asset by its file extension (png: IMAGE, ogg: SOUND, ttf/otf: FONT, ...;
// anything else TEXT).
AssetType assetTypeOf(std::string_view path);
// Whether an asset of kind `have` answers a request for `want` (BINARY takes any kind; SOUND
// and MUSIC stand for each other).
bool assetTypeMatches(AssetType have, AssetType want);
// "TEXT", "IMAGE", ... as the platform names them; nullopt for other text.
std::optional<AssetType> assetTypeFromName(std::string_view name);

// One library: a folder under assets/ with a manifest listing its files. Asset paths are the
// working-directory-relative form "assets/<root>/<file>" (the "default" library's root is "").
class AssetLibrary {
public:
    // Reads <root>/manifest/<library>.json: {"name": ..., "root": ..., "files": [...]}, where
    // "root" is the library's folder inside <root>/assets/ ("" for the loose files) and the files
    // are relative to that folder. Asset paths keep the form "assets/<root>/<file>" wherever
    // <root> is.
    static std::optional<AssetLibrary> fromManifest(const std::filesystem::path& manifest,
                                                    std::string* error = nullptr);

    const std::string& name() const { return name_; }
    bool has(std::string_view assetPath, AssetType type = AssetType::BINARY) const;
    // Where the asset lies on disk, or nullopt when the library does not hold it.
    std::optional<std::filesystem::path> diskPath(std::string_view assetPath) const;
    std::optional<std::string> getText(std::string_view assetPath, FileKind kind) const;
    std::optional<std::vector<uint8_t>> getBytes(std::string_view assetPath, FileKind kind) const;
    // Asset paths of the given kind, in manifest order.
    std::vector<std::string> list(AssetType type = AssetType::BINARY) const;

private:
    std::string name_;
    std::filesystem::path folder_;
    std::string prefix_;
    std::vector<std::string> files_;
    std::unordered_set<std::string> index_;
};
