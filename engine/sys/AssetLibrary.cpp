/*
 * Builds a library from a JSON manifest and answers lookups from the listed names, without
 * scanning the disk. fromManifest checks the root and the entries, then fills index_ for lookups
 * and files_ for order; diskPath later turns an asset path into a place on disk by swapping
 * prefix_ for folder_. Asset kinds come from the file extension alone, so filtering by kind opens
 * no file.
 */
#include "sys/AssetLibrary.h"

#include <algorithm>
#include <cctype>

#include "core/Json.h"
#include "sys/FileSystem.h"

namespace {

std::string lowerExtension(std::string_view path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: v1.2/readme has no extension, while
    // art/BG.PNG gives png.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// A manifest entry is a relative path inside its library: no "..", not absolute.
bool safeEntry(const std::string& file) {
    if (file.empty() || file[0] == '/' || file.find('\\') != std::string::npos || file.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // Whole segments are compared, so a/../b is refused but a..b passes.
    while (start <= file.size()) {
        size_t slash = file.find('/', start);
        std::string_view seg =
            std::string_view(file).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

AssetType assetTypeOf(std::string_view path) {
    std::string ext = lowerExtension(path);
    if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "bmp" || ext == "gif") return AssetType::IMAGE;
    if (ext == "ogg" || ext == "wav" || ext == "mp3") return AssetType::SOUND;
    if (ext == "ttf" || ext == "otf") return AssetType::FONT;
    if (ext == "mp4" || ext == "webm" || ext == "mkv") return AssetType::VIDEO;
    return AssetType::TEXT;
}

bool assetTypeMatches(AssetType have, AssetType want) {
    if (want == AssetType::BINARY || have == want) return true;
    auto audio = [](AssetType t) { return t == AssetType::SOUND || t == AssetType::MUSIC; };
    // assetTypeOf never yields MUSIC, so a request for MUSIC finds an ogg file only through this
    // rule.
    return audio(have) && audio(want);
}

std::optional<AssetType> assetTypeFromName(std::string_view name) {
    static const std::pair<std::string_view, AssetType> names[] = {
        {"BINARY", AssetType::BINARY}, {"TEXT", AssetType::TEXT},   {"IMAGE", AssetType::IMAGE},
        {"SOUND", AssetType::SOUND},   {"MUSIC", AssetType::MUSIC}, {"FONT", AssetType::FONT},
        {"VIDEO", AssetType::VIDEO},
    };
    for (const auto& [n, t] : names)
        if (n == name) return t;
    return std::nullopt;
}

std::optional<AssetLibrary> AssetLibrary::fromManifest(const std::filesystem::path& manifest, std::string* error) {
    auto text = FileSystem::getText(manifest.string(), FileKind::DATA);
    if (!text) {
        if (error) *error = "cannot read " + manifest.string();
        return std::nullopt;
    }
    JsonResult doc = Json::parse(*text);
    if (!doc.ok() || !doc.value.isObject() || !doc.value["files"].isArray()) {
        if (error) *error = "cannot parse " + manifest.string() + (doc.ok() ? std::string() : ": " + doc.error);
        return std::nullopt;
    }
    AssetLibrary lib;
    lib.name_ = doc.value["name"].toString();
    std::string root = doc.value["root"].isString() ? doc.value["root"].asString() : std::string();
    if (!root.empty() && !safeEntry(root)) {
        if (error) *error = "bad root in " + manifest.string();
        return std::nullopt;
    }
    // The folder follows from the manifest's own place: /game/manifest/songs.json leads to
    // /game/assets, and manifest/songs.json to the relative folder assets.
    const std::filesystem::path assetsFolder = (manifest.parent_path().parent_path() / "assets").lexically_normal();
    lib.folder_ = root.empty() ? assetsFolder : assetsFolder / root;
    lib.prefix_ = "assets/";
    if (!root.empty()) lib.prefix_ += root + "/";
    for (const Dynamic& f : doc.value["files"].asArray()) {
        // An unusable entry is skipped and the rest of the library still loads, unlike a bad root,
        // which fails the whole load.
        if (!f.isString() || !safeEntry(f.asString())) continue;
        std::string path = lib.prefix_ + f.asString();
        // insert copies the path before it is moved into files_; a duplicate entry does not insert
        // and so is listed once.
        if (lib.index_.insert(path).second) lib.files_.push_back(std::move(path));
    }
    return lib;
}

bool AssetLibrary::has(std::string_view assetPath, AssetType type) const {
    // Goes by what the manifest lists; a file missing on disk still counts as present.
    return index_.count(std::string(assetPath)) != 0 && assetTypeMatches(assetTypeOf(assetPath), type);
}

std::optional<std::filesystem::path> AssetLibrary::diskPath(std::string_view assetPath) const {
    if (!index_.count(std::string(assetPath))) return std::nullopt;
    // Only indexed paths get here, and those all begin with prefix_, so substr stays in range.
    // With the prefix assets/songs/ (13 characters), assets/songs/a.ogg leaves a.ogg.
    return folder_ / std::string(assetPath.substr(prefix_.size()));
}

std::optional<std::string> AssetLibrary::getText(std::string_view assetPath, FileKind kind) const {
    auto p = diskPath(assetPath);
    return p ? FileSystem::getText(p->string(), kind) : std::nullopt;
}

std::optional<std::vector<uint8_t>> AssetLibrary::getBytes(std::string_view assetPath, FileKind kind) const {
    auto p = diskPath(assetPath);
    return p ? FileSystem::getBytes(p->string(), kind) : std::nullopt;
}

std::vector<std::string> AssetLibrary::list(AssetType type) const {
    std::vector<std::string> out;
    for (const std::string& f : files_)
        if (assetTypeMatches(assetTypeOf(f), type)) out.push_back(f);
    return out;
}
