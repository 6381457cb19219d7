/*
 * Turns a font name or file path into an opened face, with a default font to end on when nothing
 * matches. Family names map case-insensitively to file paths, and come from built-in entries,
 * registered fonts and a JSON file read on demand for the current folder. Faces are cached by
 * canonical path and given their fallbacks when first opened. Fallback faces live in a list of
 * their own, and the default font is searched for once until the cache is cleared.
 */
#include "gfx/text/FontRegistry.h"

#include "core/Json.h"
#include "core/Log.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* DEFAULT_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* SYSTEM_FONT_DIR = "/usr/share/fonts";

// Debian's fixed paths, widest coverage of the common scripts first: Latin, Greek, Cyrillic and
// symbols (fonts-dejavu-core), many more scripts (fonts-freefont-otf), then Chinese, Japanese
// and Korean (fonts-noto-cjk where installed, fonts-droid-fallback otherwise).
const char* const FALLBACK_FONT_FILES[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/opentype/freefont/FreeSans.otf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
};

// Resolves links and dot segments so that different spellings of one file share a cached face. If
// that fails, the path as given serves as the key.
std::string canonicalKey(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    return ec ? path : p.string();
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

}  // namespace

FontRegistry& FontRegistry::instance() {
    static FontRegistry registry;
    return registry;
}

const std::vector<std::string>& FontRegistry::defaultFallbackFiles() {
    static const std::vector<std::string> files(std::begin(FALLBACK_FONT_FILES), std::end(FALLBACK_FONT_FILES));
    return files;
}

FontRegistry::FontRegistry() : fallbackFiles_(defaultFallbackFiles()) {
    registerFamily(VCR_FAMILY, std::string(VCR_FILE));
    registerFamily(PIXEL_FAMILY, std::string(PIXEL_FILE));
}

std::string FontRegistry::foldCase(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A font of family "Foo" and style "Bold" is registered as both "foo" and "foo bold". The bare
// family name goes to whichever file was registered last.
bool FontRegistry::registerFont(const std::string& path) {
    auto face = faceForFile(path);
    if (!face) return false;
    if (!face->familyName().empty()) {
        registerFamily(face->familyName(), path);
        if (!face->styleName().empty()) registerFamily(face->familyName() + " " + face->styleName(), path);
    }
    return true;
}

// The path isn't checked here; the lookups test it when the name is used. A repeated name replaces
// the earlier path.
void FontRegistry::registerFamily(std::string_view name, std::string path) {
    if (name.empty()) return;
    families_[foldCase(name)] = std::move(path);
}

// Failed loads are not remembered, so a file that appears or is replaced later can still be
// opened. A cached face keeps the path spelling it was first opened with.
std::shared_ptr<FontFace> FontRegistry::faceForFile(const std::string& path) {
    if (!isRegularFile(path)) return nullptr;
    const std::string key = canonicalKey(path);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    auto face = FontFace::load(path);
    if (face) {
        face->setFallbacks(fallbacksFor(key));
        faces_.emplace(key, face);
    }
    return face;
}

std::vector<std::shared_ptr<FontFace>> FontRegistry::fallbacksFor(const std::string& canonicalPath) {
    if (!fallbacksOpened_) {
        // Set before opening, so missing or unreadable fallback files are not tried again for
        // every new face.
        fallbacksOpened_ = true;
        // Opened apart from faces_, so that they carry no fallbacks of their own.
        for (const std::string& file : fallbackFiles_)
            if (isRegularFile(file))
                if (auto face = FontFace::load(file)) fallbackFaces_.emplace_back(canonicalKey(file), std::move(face));
    }
    std::vector<std::shared_ptr<FontFace>> out;
    // The font being opened is left out of its own fallbacks, compared by canonical path because
    // the fallback copy is a separate FontFace object.
    for (const auto& [path, face] : fallbackFaces_)
        if (path != canonicalPath) out.push_back(face);
    return out;
}

void FontRegistry::setFallbackFiles(std::vector<std::string> paths) {
    fallbackFiles_ = std::move(paths);
    fallbackFaces_.clear();
    fallbacksOpened_ = false;
    // Cached faces hold copies of the old fallback list, so they are dropped and reopened on
    // demand. A face still held by a caller keeps its old list.
    clearCache();
}

void FontRegistry::loadFamiliesFile() {
    std::error_code ec;
    const std::string folder = fs::current_path(ec).string();
    if (ec || folder == familiesLoadedFor_) return;
    // Recorded before the file is read, so a missing or malformed file is tried once per folder,
    // not at every lookup. Changing folder or calling clearCache allows another read.
    familiesLoadedFor_ = folder;
    std::ifstream in{std::string(FAMILIES_FILE)};
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    const JsonResult parsed = Json::parse(text.str());
    if (!parsed.ok() || !parsed.value.isObject()) {
        trace(std::string(FAMILIES_FILE) + ": not a JSON object of family names, ignored");
        return;
    }
    const fs::path dir = fs::path(std::string(FAMILIES_FILE)).parent_path();
    for (const auto& [family, file] : parsed.value.asObject().entries()) {
        // A value that isn't a string becomes an empty name, which the check below turns away with
        // the same message.
        const std::string name = file.isString() ? file.asString() : std::string();
        // A bare file name inside the fonts folder; anything else could point outside it.
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
            name.find('\0') != std::string::npos) {
            trace(std::string(FAMILIES_FILE) + ": font file for \"" + family + "\" is not a plain file name, ignored");
            continue;
        }
        registerFamily(family, (dir / name).string());
    }
}

// Tells only that the name is registered; its file may still be missing or unusable.
bool FontRegistry::isFamily(std::string_view name) {
    loadFamiliesFile();
    return families_.count(foldCase(name)) != 0;
}

// A family name wins over a file of the same name. Named files are only checked to be regular
// files, not opened as fonts, so resolve may settle on a different font for the same input. Empty
// when there is no default font either.
std::string FontRegistry::resolvePath(std::string_view nameOrPath) {
    loadFamiliesFile();
    if (!nameOrPath.empty()) {
        auto fam = families_.find(foldCase(nameOrPath));
        if (fam != families_.end() && isRegularFile(fam->second)) return fam->second;
        std::string path(nameOrPath);
        if (isRegularFile(path)) return path;
    }
    auto def = defaultFace();
    return def ? def->path() : std::string();
}

std::shared_ptr<FontFace> FontRegistry::resolve(std::string_view nameOrPath) {
    if (nameOrPath.empty()) return defaultFace();
    loadFamiliesFile();
    auto fam = families_.find(foldCase(nameOrPath));
    if (fam != families_.end()) {
        // A registered family whose file won't open falls through to the path lookup and then to
        // the default font.
        if (auto face = faceForFile(fam->second)) return face;
    }
    if (auto face = faceForFile(std::string(nameOrPath))) return face;
    std::string name(nameOrPath);
    // The insert succeeds only the first time, so each unknown name is logged once until
    // clearCache.
    if (reportedUnknown_.insert(name).second) trace("Font \"" + name + "\" not found, using the default font");
    return defaultFace();
}

std::shared_ptr<FontFace> FontRegistry::defaultFace() {
    if (!defaultSearched_) {
        // Set before the search so that a machine without fonts is walked and reported once, not
        // for every text.
        defaultSearched_ = true;
        const std::string path = findDefaultFontPath();
        // The search only tried the font and let it go; opening it here puts it in the cache with
        // its fallbacks.
        if (!path.empty()) default_ = faceForFile(path);
        if (!default_) trace("No usable font found on this machine: texts will be empty");
    }
    return default_;
}

std::string FontRegistry::findDefaultFontPath() const {
    if (isRegularFile(DEFAULT_FONT_FILE) && FontFace::load(DEFAULT_FONT_FILE)) return DEFAULT_FONT_FILE;
    // Any font will do; walk in name order so that every run picks the same one.
    std::vector<std::string> candidates;
    std::error_code ec;
    // An error while walking ends the loop, and the candidates gathered so far are still used.
    for (fs::recursive_directory_iterator it(SYSTEM_FONT_DIR, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Folding the extension lets ".TTF" count as ".ttf". Collections ending in ".ttc" are not
        // candidates.
        std::string ext = foldCase(it->path().extension().string());
        if (ext == ".ttf" || ext == ".otf") candidates.push_back(it->path().string());
    }
    std::sort(candidates.begin(), candidates.end());
    for (const auto& c : candidates) {
        if (FontFace::load(c)) return c;
    }
    return {};
}

// Registered families and opened fallback faces are kept. Clearing the folder makes the next
// lookup read the families file again, which can overwrite names registered since.
void FontRegistry::clearCache() {
    faces_.clear();
    default_.reset();
    defaultSearched_ = false;
    reportedUnknown_.clear();
    familiesLoadedFor_.clear();
}
