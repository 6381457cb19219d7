#include "sys/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

#include "core/AtomicFile.h"
#include "core/Log.h"
#include "core/ScriptCalling.h"
#include "core/ScriptMemory.h"
#include "sys/FileLimits.h"
#include "sys/RegularFile.h"

namespace fs = std::filesystem;

namespace {

// Listings of folders consulted by the fallback; game thread only.
std::unordered_map<std::string, std::vector<std::string>>& listingCache() {
    static std::unordered_map<std::string, std::vector<std::string>> cache;
    return cache;
}

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `fresh`: read the folder again, whatever was kept of it.
const std::vector<std::string>& cachedListing(const fs::path& folder, bool fresh = false) {
    auto& cache = listingCache();
    std::string key = folder.string();
    auto it = cache.find(key);
    if (it != cache.end() && !fresh) return it->second;
    if (it != cache.end()) cache.erase(it);
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator d(folder, ec), end; !ec && d != end; d.increment(ec))
        names.push_back(d->path().filename().string());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return FileSystem::lessCaseInsensitive(a, b); });
    return cache.emplace(std::move(key), std::move(names)).first->second;
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// The entry of `listing` that names `name` but for case, joined to its folder.
std::optional<fs::path> matchIn(const std::vector<std::string>& listing, const fs::path& folder,
                                const std::string& name) {
    auto match = std::find_if(listing.begin(), listing.end(),
                              [&](const std::string& n) { return FileSystem::equalsCaseInsensitive(n, name); });
    if (match == listing.end()) return std::nullopt;
    return folder / *match;
}

bool isInside(const fs::path& real, const fs::path& folder) {
    const fs::path rel = real.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

// Where a path really is, every link on it followed as far as it exists; nothing for a link that
// leads nowhere, since where it would lead cannot be vouched for.
std::optional<fs::path> realPlace(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(path, ec)) return std::nullopt;
    fs::path real = fs::canonical(path, ec);
    if (ec) real = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return std::nullopt;
    return real;
}

// The game folder and the real places of its mods/ and assets/ (either may itself be a link, as
// in a packaged install), with what was found for each mod path looked up: a lookup follows every
// link from the root of the disk, and a song looks up the same files again and again. Taken again
// when the working directory moves or files change, as the listings are.
struct ContentRoots {
    fs::path home;
    fs::path mods;
    fs::path assets;
    std::unordered_map<std::string, bool> staysInside;
    bool stale = true;
};

ContentRoots& contentRootsCache() {
    static ContentRoots roots;
    return roots;
}

ContentRoots& contentRoots() {
    ContentRoots& roots = contentRootsCache();
    std::error_code ec;
    fs::path home = fs::current_path(ec);
    if (roots.stale || home != roots.home) {
        roots.staysInside.clear();
        roots.mods = realPlace(home / "mods").value_or(home / "mods");
        roots.assets = realPlace(home / "assets").value_or(home / "assets");
        roots.home = std::move(home);
        roots.stale = false;
    }
    return roots;
}

// Whether a path names something inside the game folder's mods/ by its words: mod content, which
// may come with links in it (a mod archive can hold them). Most lookups are of the game's own
// assets/ and are told apart here without a look at the disk.
bool namesModContent(const fs::path& path) {
    const auto startsInMods = [](const fs::path& p) {
        for (const fs::path& part : p) {
            if (part == ".") continue;
            return FileSystem::equalsCaseInsensitive(part.string(), "mods");
        }
        return false;
    };
    const fs::path relative = path.is_absolute() ? path.lexically_relative(contentRoots().home) : path;
    return startsInMods(relative) || startsInMods(relative.lexically_normal());
}

// Mod content is only what really lies in the game's folders: a link in a mod that leads anywhere
// else is not followed. Links that stay inside (into assets/ too) are fine.
bool staysInGameFolders(const fs::path& path) {
    if (!namesModContent(path)) return true;
    ContentRoots& roots = contentRoots();
    const auto known = roots.staysInside.find(path.string());
    if (known != roots.staysInside.end()) return known->second;
    const std::optional<fs::path> real = realPlace(path);
    const bool inside = real && (isInside(*real, roots.mods) || isInside(*real, roots.assets));
    roots.staysInside.emplace(path.string(), inside);
    return inside;
}

void refuseLink(const fs::path& path) {
    traceOnce("FileSystem: \"" + path.string() + "\" leads out of the game folders; treated as missing");
}

// A whole file, read at the size it has (a chart is megabytes), then whatever it grew by since, up
// to the size of its kind. Every content read comes here, so this is where a named pipe or a
// device in a mod is refused rather than waited on, and a file too large for its kind before a
// byte of it is read: the size is asked of the open descriptor, and a file that grows while it is
// read is refused at the same size.
template <class Bytes> std::optional<Bytes> readWhole(const fs::path& path, std::string_view shown, FileKind kind) {
    const RegularFile file = RegularFile::forReading(path);
    if (!file) {
        if (file.refused()) traceOnce("FileSystem: \"" + path.string() + "\": " + file.reason());
        return std::nullopt;
    }
    const uint64_t limit = FileLimits::of(kind);
    auto tooLarge = [&](uint64_t size) {
        trace("FileSystem: " + FileLimits::refusal(std::string(shown), size, kind));
        return std::nullopt;
    };
    struct stat info {};
    const uint64_t size = ::fstat(file.fd(), &info) == 0 && info.st_size > 0 ? uint64_t(info.st_size) : 0;
    // A file read for script code is held in its memory: one larger than the room it has is refused
    // before a byte of it is read, as the script's own "not enough memory".
    if (!ScriptMemory::fits(size_t(size))) {
        trace("FileSystem: not reading \"" + std::string(shown) + "\": its " + std::to_string(size) +
              " bytes do not fit in the script's memory");
        throw ScriptMemory::Exhausted();
    }
    if (size > limit) return tooLarge(size);
    Bytes bytes(size_t(size), 0);
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(file.fd(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
    char block[16384];
    for (;;) {
        const ssize_t n = ::read(file.fd(), block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        if (bytes.size() + uint64_t(n) > limit) return tooLarge(bytes.size() + uint64_t(n));
        bytes.insert(bytes.end(), block, block + n);
    }
    return bytes;
}

}  // namespace

std::string FileSystem::normalise(std::string_view path) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool FileSystem::lessCaseInsensitive(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = fold(a[i]), y = fold(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

bool FileSystem::equalsCaseInsensitive(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

std::optional<fs::path> FileSystem::resolve(std::string_view path) {
    std::optional<fs::path> found = locate(path);
    if (found && !staysInGameFolders(*found)) {
        refuseLink(*found);
        return std::nullopt;
    }
    return found;
}

std::optional<fs::path> FileSystem::locate(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path wanted(normalise(path));
    if (pathExists(wanted)) return wanted;
    fs::path current = wanted.is_absolute() ? wanted.root_path() : fs::path();
    for (const fs::path& part : wanted.relative_path()) {
        std::string name = part.string();
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            current /= part;
            continue;
        }
        fs::path exact = current / part;
        if (pathExists(exact)) {
            current = exact;
            continue;
        }
        // A name the kept listing holds may have gone since it was read: the folder is read again
        // then, so that what is found is what the folder holds now.
        const fs::path folder = current.empty() ? fs::path(".") : current;
        std::optional<fs::path> matched = matchIn(cachedListing(folder), current, name);
        if (matched && !pathExists(*matched)) matched = matchIn(cachedListing(folder, true), current, name);
        if (!matched) return std::nullopt;
        current = std::move(*matched);
    }
    return current;
}

bool FileSystem::exists(std::string_view path) { return resolve(path).has_value(); }

bool FileSystem::isDirectory(std::string_view path) {
    auto p = resolve(path);
    std::error_code ec;
    return p && fs::is_directory(*p, ec);
}

namespace {

// Texts and bytes alike: pictures and sounds read through here too, so what a script's inline
// code opens by a path passes the confinement however it is read.
template <class Bytes> std::optional<Bytes> readContent(std::string_view path, FileKind kind) {
    if (!ScriptCalling::allows(path, true)) return std::nullopt;
    auto p = FileSystem::resolve(path);
    std::error_code ec;
    if (!p || fs::is_directory(*p, ec)) return std::nullopt;
    return readWhole<Bytes>(*p, path, kind);
}

}  // namespace

std::optional<std::string> FileSystem::getText(std::string_view path, FileKind kind) {
    return readContent<std::string>(path, kind);
}

std::optional<std::vector<uint8_t>> FileSystem::getBytes(std::string_view path, FileKind kind) {
    return readContent<std::vector<uint8_t>>(path, kind);
}

bool FileSystem::saveContent(std::string_view path, std::string_view bytes) {
    if (path.empty()) return false;
    // Write to the existing file under its real case so that no twin file appears.
    fs::path target = resolve(path).value_or(fs::path(normalise(path)));
    std::string error;
    bool ok = AtomicFile::write(target, bytes, &error);
    invalidateCache();
    if (!ok) trace("FileSystem: " + error);
    return ok;
}

bool FileSystem::createDirectory(std::string_view path) {
    if (path.empty() || !ScriptCalling::allows(path, false)) return false;
    std::error_code ec;
    fs::create_directories(fs::path(normalise(path)), ec);
    invalidateCache();
    return !ec || isDirectory(path);
}

bool FileSystem::remove(std::string_view path) {
    const fs::path given(normalise(path));
    auto refuse = [&](const char* why) {
        trace("FileSystem: not deleting \"" + std::string(path) + "\": " + why);
        return false;
    };
    if (given.empty() || !ScriptCalling::allows(path, false)) return false;
    if (given.is_absolute() || given.has_root_name()) return refuse("outside the game folder");
    for (const fs::path& part : given)
        if (part == "..") return refuse("outside the game folder");
    fs::path first;
    for (const fs::path& part : given.lexically_normal())
        if (part != ".") {
            first = part;
            break;
        }
    if (equalsCaseInsensitive(first.string(), "assets")) return refuse("the game's own content");
    auto target = resolve(given.string());
    std::error_code ec;
    if (!target || !fs::is_regular_file(fs::symlink_status(*target, ec))) return false;
    // A linked folder on the way may lead elsewhere: the real place must be in the game folder too.
    const fs::path home = fs::weakly_canonical(fs::current_path(ec), ec);
    const fs::path real =
        fs::weakly_canonical(target->parent_path().empty() ? fs::path(".") : target->parent_path(), ec) /
        target->filename();
    if (ec || !isInside(real, home)) return refuse("outside the game folder");
    if (isInside(real, home / "assets")) return refuse("the game's own content");
    bool removed = fs::remove(*target, ec);
    invalidateCache();
    if (ec) return refuse(ec.message().c_str());
    return removed;
}

bool FileSystem::staysInside(std::string_view path, std::string_view folder) {
    const std::optional<fs::path> real = realPlace(locate(path).value_or(fs::path(normalise(path))));
    if (!real) return false;
    const std::optional<fs::path> root = realPlace(fs::path(normalise(folder)));
    return root && isInside(*real, *root);
}

std::vector<std::string> FileSystem::readDirectory(std::string_view path) {
    auto p = resolve(path.empty() ? std::string_view(".") : path);
    std::error_code ec;
    if (!p || !fs::is_directory(*p, ec)) return {};
    // Inside a folder that really is in the game's folders only a link can lead elsewhere.
    const bool modFolder = namesModContent(*p);
    std::vector<std::string> names;
    for (fs::directory_iterator d(*p, ec), end; !ec && d != end; d.increment(ec)) {
        std::error_code linkError;
        if (modFolder && d->is_symlink(linkError) && !staysInGameFolders(d->path())) {
            refuseLink(d->path());
            continue;
        }
        names.push_back(d->path().filename().string());
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lessCaseInsensitive(a, b); });
    return names;
}

namespace {
uint64_t& generationCounter() {
    static uint64_t counter = 1;
    return counter;
}
}  // namespace

void FileSystem::invalidateCache() {
    listingCache().clear();
    contentRootsCache().stale = true;
    ++generationCounter();
}

uint64_t FileSystem::generation() { return generationCounter(); }
