/*
 * Turns short asset keys into paths and hands out the pictures, sounds, atlases and texts found
 * there. Lookups try the mod folders on disk before the game's own libraries, and build their
 * paths through confine, which answers a refused key with an empty string that later steps read as
 * missing. Loaded pictures and sounds stay in two tracking maps, while localTrackedAssets lists
 * the keys asked for since clearStoredMemory last ran. On a change of screen clearStoredMemory
 * comes first and clearUnusedMemory after the new screen has loaded, since the latter drops
 * pictures absent from that list.
 */
#include "Paths.h"

#include "CoolUtil.h"

#include "audio/SoundBuffer.h"
#include "core/ClassBuilder.h"
#include "core/ContentLines.h"
#include "core/DynamicArgs.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/ScriptCalling.h"
#include "flixel/system/FlxG.h"
#include "gfx/BitmapData.h"
#include "gfx/FlxAtlasFrames.h"
#include "gfx/FlxGraphic.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

#include <algorithm>
#include <unordered_set>

namespace {

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// A key may hold separators but no ".." segment (backslashes count as separators, as they do
// for file access), no NUL and no leading separator.
bool isValidKey(std::string_view key) {
    if (key.find('\0') != std::string_view::npos) return false;
    if (!key.empty() && isSeparator(key.front())) return false;
    size_t start = 0;
    // The bound includes key.size() so that the last segment is examined even when it is empty.
    // "images/.." is split into "images" and ".." and refused, while "a..b" passes because whole
    // segments are compared. An empty key passes too and stands for the folder itself.
    while (start <= key.size()) {
        size_t end = start;
        while (end < key.size() && !isSeparator(key[end])) ++end;
        if (key.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// Null and a name that matches no asset type both give the fallback, so a script's misspelt type
// does not fail the call.
AssetType typeArg(const Dynamic& value, AssetType fallback) {
    if (value.isNull()) return fallback;
    if (auto t = assetTypeFromName(value.toString())) return *t;
    return fallback;
}

}  // namespace

// The lambdas serve functions whose arguments a script may leave out, and they must repeat the
// defaults of the C++ calls. The type, for instance, falls back to BINARY for getPath and
// fileExists but to TEXT for file.
REFLECT_CLASS(Paths, "Paths")
    .staticProperty(
        "currentLevel", +[]() { return Paths::currentLevel; },
        +[](std::optional<std::string> v) { Paths::currentLevel = std::move(v); }, MOVED_BY_GAME)
    .staticProperty(
        "currentModDirectory", +[]() { return Paths::currentModDirectory; },
        // Scripts may write null, which means no active mod.
        +[](std::optional<std::string> v) { Paths::currentModDirectory = v.value_or(""); }, MOVED_BY_GAME)
    .staticField(REFLECTED(Paths::globalMods), MOVED_BY_GAME)
    .staticField(REFLECTED(Paths::ignoreModFolders), MOVED_BY_GAME)
    .staticField(REFLECTED(Paths::dumpExclusions), MOVED_BY_GAME)
    .staticField(REFLECTED(Paths::localTrackedAssets), MOVED_BY_GAME)
    .staticField(REFLECTED(Paths::currentTrackedAssets), MOVED_BY_GAME)
    .staticField(REFLECTED(Paths::currentTrackedSounds), MOVED_BY_GAME)
    .staticMethod(REFLECTED(Paths::setCurrentLevel))
    .staticMethodFn("getPath", 3,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(
                            Paths::getPath(textOr(a, 0), typeArg(argAt(a, 1), AssetType::BINARY), textOr(a, 2)));
                    })
    .staticMethodFn("getLibraryPath", 2,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(Paths::getLibraryPath(textOr(a, 0), textOr(a, 1, "preload")));
                    })
    .staticMethodFn("getLibraryPathForce", 2,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(Paths::getLibraryPathForce(textOr(a, 0), textOr(a, 1)));
                    })
    .staticMethodFn("getPreloadPath", 1,
                    [](std::vector<Dynamic>& a) { return Dynamic(Paths::getPreloadPath(textOr(a, 0))); })
    .staticMethodFn("file", 3,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(Paths::file(textOr(a, 0), typeArg(argAt(a, 1), AssetType::TEXT), textOr(a, 2)));
                    })
    .staticMethodFn("txt", 2, [](std::vector<Dynamic>& a) { return Dynamic(Paths::txt(textOr(a, 0), textOr(a, 1))); })
    .staticMethodFn("xml", 2, [](std::vector<Dynamic>& a) { return Dynamic(Paths::xml(textOr(a, 0), textOr(a, 1))); })
    .staticMethodFn("json", 2, [](std::vector<Dynamic>& a) { return Dynamic(Paths::json(textOr(a, 0), textOr(a, 1))); })
    .staticMethodFn("shaderFragment", 2,
                    [](std::vector<Dynamic>& a) { return Dynamic(Paths::shaderFragment(textOr(a, 0), textOr(a, 1))); })
    .staticMethodFn("shaderVertex", 2,
                    [](std::vector<Dynamic>& a) { return Dynamic(Paths::shaderVertex(textOr(a, 0), textOr(a, 1))); })
    .staticMethodFn("lua", 2, [](std::vector<Dynamic>& a) { return Dynamic(Paths::lua(textOr(a, 0), textOr(a, 1))); })
    .staticMethod(REFLECTED(Paths::video))
    .staticMethod(REFLECTED(Paths::font))
    .staticMethodFn("getTextFromFile", 2,
                    [](std::vector<Dynamic>& a) {
                        // The result is optional, so it goes through DynamicConvert, and a script
                        // can tell a missing file from an empty one.
                        return DynamicConvert<std::optional<std::string>>::toDynamic(
                            Paths::getTextFromFile(textOr(a, 0), boolOr(a, 1, false)));
                    })
    .staticMethodFn("fileExists", 4,
                    [](std::vector<Dynamic>& a) {
                        return Dynamic(Paths::fileExists(textOr(a, 0), typeArg(argAt(a, 1), AssetType::BINARY),
                                                         boolOr(a, 2, false), textOr(a, 3)));
                    })
    .staticMethod(REFLECTED(Paths::formatToSongPath))
    .staticMethodFn("mods", 1, [](std::vector<Dynamic>& a) { return Dynamic(Paths::mods(textOr(a, 0))); })
    .staticMethod(REFLECTED(Paths::modFolders))
    .staticMethod(REFLECTED(Paths::modsImages))
    .staticMethod(REFLECTED(Paths::modsXml))
    .staticMethod(REFLECTED(Paths::modsTxt))
    .staticMethod(REFLECTED(Paths::modsJson))
    .staticMethod(REFLECTED(Paths::modsVideo))
    .staticMethod(REFLECTED(Paths::modsFont))
    .staticMethod(REFLECTED(Paths::modsSounds))
    .staticMethod(REFLECTED(Paths::getModDirectories))
    .staticMethodFn("getGlobalMods", 0,
                    [](std::vector<Dynamic>&) {
                        return DynamicConvert<std::vector<std::string>>::toDynamic(Paths::getGlobalMods());
                    })
    .staticMethodFn("pushGlobalMods", 0,
                    [](std::vector<Dynamic>&) {
                        return DynamicConvert<std::vector<std::string>>::toDynamic(Paths::pushGlobalMods());
                    })
    .staticMethodFn("returnGraphic", 2,
                    [](std::vector<Dynamic>& a) { return dynamicOf(Paths::returnGraphic(textOr(a, 0), textOr(a, 1))); })
    .staticMethodFn("returnSound", 3,
                    [](std::vector<Dynamic>& a) {
                        return dynamicOf(Paths::returnSound(textOr(a, 0), textOr(a, 1), textOr(a, 2)));
                    })
    .staticMethodFn("image", 2,
                    [](std::vector<Dynamic>& a) { return dynamicOf(Paths::image(textOr(a, 0), textOr(a, 1))); })
    .staticMethodFn("sound", 2,
                    [](std::vector<Dynamic>& a) { return dynamicOf(Paths::sound(textOr(a, 0), textOr(a, 1))); })
    .staticMethodFn("music", 2,
                    [](std::vector<Dynamic>& a) { return dynamicOf(Paths::music(textOr(a, 0), textOr(a, 1))); })
    .staticMethodFn("soundRandom", 4,
                    [](std::vector<Dynamic>& a) {
                        const int min = intOr(a, 1, 0);
                        const int max = intOr(a, 2, 0);
                        return dynamicOf(Paths::soundRandom(textOr(a, 0), min, max, textOr(a, 3)));
                    })
    .staticMethodFn("inst", 1, [](std::vector<Dynamic>& a) { return dynamicOf(Paths::inst(textOr(a, 0))); })
    .staticMethodFn("voices", 1, [](std::vector<Dynamic>& a) { return dynamicOf(Paths::voices(textOr(a, 0))); })
    .staticMethodFn("getSparrowAtlas", 2,
                    [](std::vector<Dynamic>& a) {
                        return dynamicOf(Paths::getSparrowAtlas(textOr(a, 0), textOr(a, 1)));
                    })
    .staticMethodFn("getPackerAtlas", 2,
                    [](std::vector<Dynamic>& a) {
                        return dynamicOf(Paths::getPackerAtlas(textOr(a, 0), textOr(a, 1)));
                    })
    .staticMethod(REFLECTED(Paths::excludeAsset))
    .staticMethod(REFLECTED(Paths::clearUnusedMemory))
    .staticMethodFn("clearStoredMemory", 1, [](std::vector<Dynamic>& a) {
        Paths::clearStoredMemory(boolOr(a, 0, false));
        return Dynamic();
    });

// --- confinement -------------------------------------------------------------------------------

bool Paths::isValidName(std::string_view name) {
    // Stricter than isValidKey: a name is exactly one folder or file segment, so separators are
    // refused outright and an empty name is too.
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (isSeparator(c) || c == '\0') return false;
    return true;
}

// Joins root, an optional folder name and a key, or returns an empty string when either part is
// refused. "mods/", "myMod" and "images/a.png" give "mods/myMod/images/a.png"; an empty name
// leaves its segment out. The root is taken as it is, so it must end with a slash.
std::string Paths::confine(std::string_view root, std::string_view name, std::string_view key) {
    if (!name.empty() && !isValidName(name)) {
        ContentLines::tell("Paths: \"" + std::string(name) + "\" is not a folder name; treated as missing", true);
        return "";
    }
    if (!isValidKey(key)) {
        ContentLines::tell("Paths: \"" + std::string(key) + "\" leaves the game folders; treated as missing", true);
        return "";
    }
    std::string out(root);
    if (!name.empty()) {
        out += name;
        out += '/';
    }
    out += key;
    return out;
}

// What the game's members open by a path while inline code runs is confined as Lua's io is.
[[maybe_unused]] const bool scriptFilesConfined = [] {
    // The hook is set while statics are initialised; the bool exists to make that happen. The
    // lambda reduces the answer of confineScriptPath to yes or no.
    ScriptCalling::setConfinement(
        [](std::string_view path, bool reading) { return !Paths::confineScriptPath(path, reading).empty(); });
    return true;
}();

std::string Paths::confineScriptPath(std::string_view path, bool reading) {
    // The text check comes first and refuses ".." segments and leading separators; staysInside
    // then has to agree for the folder itself. Scripts may read below mods and assets but write
    // only below mods. The path is returned unchanged when accepted.
    if (!path.empty() && isValidKey(path)) {
        if (FileSystem::staysInside(path, "mods")) return std::string(path);
        if (reading && FileSystem::staysInside(path, "assets")) return std::string(path);
    }
    ContentLines::tell("Paths: \"" + std::string(path) + "\" leaves the game folders; refused", true);
    return "";
}

// The empty test lets callers pass on the result of confine directly: a refused path simply does
// not exist.
bool Paths::existsOnDisk(const std::string& path) { return !path.empty() && FileSystem::exists(path); }

std::optional<std::string> Paths::readDisk(const std::string& path, FileKind kind) {
    if (path.empty()) return std::nullopt;
    return FileSystem::getText(path, kind);
}

// --- resolution --------------------------------------------------------------------------------

void Paths::setCurrentLevel(const std::string& name) {
    std::string lower = name;
    // The cast to unsigned char matters, because tolower is undefined for negative values, which
    // bytes outside ASCII have where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    currentLevel = lower;
}

// A named library is used without checking that the file is there. Otherwise the current level,
// then "shared", then the plain assets folder is tried. At level "week2", "images/bg.png" is
// looked for as "week2:assets/week2/images/bg.png", then "shared:assets/shared/images/bg.png", and
// ends as "assets/images/bg.png". That last path is not checked either, so callers must test for
// existence themselves. While no level is set, "shared" is not searched.
std::string Paths::getPath(const std::string& file, AssetType type, const std::string& library) {
    if (!library.empty()) return getLibraryPath(file, library);
    if (currentLevel) {
        // The shared library is tried below anyway, so a level of that name would only ask twice.
        if (*currentLevel != "shared") {
            std::string levelPath = getLibraryPathForce(file, *currentLevel);
            if (!levelPath.empty() && Assets::exists(levelPath, type)) return levelPath;
        }
        std::string sharedPath = getLibraryPathForce(file, "shared");
        if (!sharedPath.empty() && Assets::exists(sharedPath, type)) return sharedPath;
    }
    return getPreloadPath(file);
}

std::string Paths::getLibraryPath(const std::string& file, const std::string& library) {
    // These names mean the unprefixed assets folder, whose ids carry no "library:" part.
    if (library.empty() || library == "preload" || library == "default") return getPreloadPath(file);
    return getLibraryPathForce(file, library);
}

std::string Paths::getLibraryPathForce(const std::string& file, const std::string& library) {
    std::string inside = confine("assets/", library, file);
    // confine accepts an empty name, so the empty library needs its own test; without it the id
    // would begin with a bare colon.
    if (inside.empty() || library.empty()) return "";
    return library + ":" + inside;
}

std::string Paths::getPreloadPath(const std::string& file) { return confine("assets/", "", file); }

std::string Paths::file(const std::string& file, AssetType type, const std::string& library) {
    return getPath(file, type, library);
}

// The helpers from here to lua only add a folder and an extension before getPath chooses the
// library. They look at the game's assets; the mod versions further down have their own functions.
std::string Paths::txt(const std::string& key, const std::string& library) {
    return getPath("data/" + key + ".txt", AssetType::TEXT, library);
}

std::string Paths::xml(const std::string& key, const std::string& library) {
    return getPath("data/" + key + ".xml", AssetType::TEXT, library);
}

std::string Paths::json(const std::string& key, const std::string& library) {
    return getPath("data/" + key + ".json", AssetType::TEXT, library);
}

std::string Paths::shaderFragment(const std::string& key, const std::string& library) {
    return getPath("shaders/" + key + ".frag", AssetType::TEXT, library);
}

std::string Paths::shaderVertex(const std::string& key, const std::string& library) {
    return getPath("shaders/" + key + ".vert", AssetType::TEXT, library);
}

std::string Paths::lua(const std::string& key, const std::string& library) {
    // No folder is added here, so the key must carry it.
    return getPath(key + ".lua", AssetType::TEXT, library);
}

std::string Paths::video(const std::string& key) {
    // A mod's file wins if it exists. The fallback is returned unchecked and comes from the plain
    // assets folder, without trying the level or shared libraries.
    std::string mod = modsVideo(key);
    if (existsOnDisk(mod)) return mod;
    return getPreloadPath("videos/" + key + "." + VIDEO_EXT);
}

std::string Paths::font(const std::string& key) {
    std::string mod = modsFont(key);
    if (existsOnDisk(mod)) return mod;
    return getPreloadPath("fonts/" + key);
}

// Tries the mod folders, the plain assets folder and then the libraries. A file that exists but
// cannot be read does not end the search, so a broken mod file falls back to the game's own.
// Nothing is returned only when the last step fails as well.
std::optional<std::string> Paths::getTextFromFile(const std::string& key, bool ignoreMods, FileKind kind) {
    if (!ignoreMods) {
        std::string mod = modFolders(key);
        if (existsOnDisk(mod))
            if (auto text = readDisk(mod, kind)) return text;
    }
    std::string loose = getPreloadPath(key);
    if (existsOnDisk(loose))
        if (auto text = readDisk(loose, kind)) return text;
    // The library forms ("week2:assets/week2/...") name no file on disk; their files are read
    // through the libraries below.
    std::string id = getPath(key, AssetType::TEXT);
    if (id.empty()) return std::nullopt;
    return Assets::getText(id, kind);
}

bool Paths::fileExists(const std::string& key, AssetType type, bool ignoreMods, const std::string& library) {
    (void)type;  // the libraries are asked without a type filter
    // The active mod and the mods root are asked here, not the global mods, so a file present only
    // in a global mod does not count unless that mod is also the active one.
    if (!ignoreMods) {
        if (!currentModDirectory.empty() && existsOnDisk(confine("mods/", currentModDirectory, key))) return true;
        if (existsOnDisk(confine("mods/", "", key))) return true;
    }
    std::string id = getPath(key, type, library);
    return !id.empty() && Assets::exists(id, AssetType::BINARY);
}

// Only the first mark of each kind changes, as the song folders are named; the script globals
// songPath and difficultyPath change every one (RhymbaLuaGlobals.cpp).
std::string Paths::formatToSongPath(const std::string& name) {
    // "Don't Stop! ~Now~" first becomes "Don't-Stop!-~Now~". Then the first "~" turns into "-" and
    // the apostrophe, as the first mark of the second group, is removed. After lowering the case
    // the result is "dont-stop!--now~".
    std::string out = name;
    std::replace(out.begin(), out.end(), ' ', '-');
    const size_t invalid = out.find_first_of("~&\\;:<>#");
    if (invalid != std::string::npos) out[invalid] = '-';
    const size_t hidden = out.find_first_of(".,'\"%?!");
    if (hidden != std::string::npos) out.erase(hidden, 1);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// --- mod folders -------------------------------------------------------------------------------

std::string Paths::mods(const std::string& key) { return "mods/" + key; }

// The active mod comes first, then the global mods in list order, then the mods root. The first
// existing file wins. The root's path is returned without a check, so a result does not mean that
// the file exists; callers pass it to existsOnDisk.
std::string Paths::modLookup(const std::string& key, bool withGlobals) {
    if (!currentModDirectory.empty()) {
        std::string active = confine("mods/", currentModDirectory, key);
        if (existsOnDisk(active)) return active;
    }
    if (withGlobals)
        for (const std::string& folder : getGlobalMods()) {
            std::string global = confine("mods/", folder, key);
            if (existsOnDisk(global)) return global;
        }
    return confine("mods/", "", key);
}

std::string Paths::modFolders(const std::string& key) { return modLookup(key, true); }

// Lists the folders for messages in the order the lookups search them. With active mod A and
// global mods A and B it gives "mods/A, mods/B, mods, assets".
std::string Paths::searchedFolders() {
    std::string out;
    auto append = [&](const std::string& folder) {
        if (!out.empty()) out += ", ";
        out += folder;
    };
    if (!currentModDirectory.empty()) append("mods/" + currentModDirectory);
    // The active mod may be global as well, and is named once.
    for (const std::string& folder : getGlobalMods())
        if (folder != currentModDirectory) append("mods/" + folder);
    append("mods");
    append("assets");
    return out;
}

std::string Paths::modsImages(const std::string& key) { return modFolders("images/" + key + ".png"); }

// Atlas descriptions lie beside their picture in images, unlike the files that xml and txt look
// for in data.
std::string Paths::modsXml(const std::string& key) { return modFolders("images/" + key + ".xml"); }

std::string Paths::modsTxt(const std::string& key) { return modFolders("images/" + key + ".txt"); }

std::string Paths::modsJson(const std::string& key) { return modFolders("data/" + key + ".json"); }

std::string Paths::modsVideo(const std::string& key) { return modFolders("videos/" + key + "." + VIDEO_EXT); }

std::string Paths::modsFont(const std::string& key) { return modFolders("fonts/" + key); }

// path is the folder of the sound's kind, such as "sounds", "music" or "songs".
std::string Paths::modsSounds(const std::string& path, const std::string& key) {
    return modFolders(path + "/" + key + "." + SOUND_EXT);
}

std::vector<std::string> Paths::getModDirectories() {
    std::vector<std::string> list;
    // Without a mods folder the list is simply empty.
    if (!FileSystem::isDirectory("mods")) return list;
    // A set, not a scan of the list: there may be thousands of folders.
    std::unordered_set<std::string> listed;
    for (const std::string& name : FileSystem::readDirectory("mods")) {
        if (!isValidName(name) || !FileSystem::isDirectory("mods/" + name)) continue;
        // insert reports false for a name already seen, which drops duplicates while the list
        // keeps the order of the directory reading.
        if (contains(ignoreModFolders, name) || !listed.insert(name).second) continue;
        list.push_back(name);
    }
    return list;
}

// Hands out the live list, not a copy. It is read from disk by pushGlobalMods, whose clear and
// refill invalidate iterators a caller still holds.
std::vector<std::string>& Paths::getGlobalMods() { return globalMods; }

std::optional<Paths::ShaderSources> Paths::modShaderSources(const std::string& name) {
    // The name is joined to the folders by hand below, so it must be checked here; a separator in
    // it would reach other folders.
    if (!isValidName(name)) {
        ContentLines::tell("Paths: shader \"" + name + "\" is not a file name; treated as missing", true);
        return std::nullopt;
    }
    std::vector<std::string> folders;
    // The order differs from modLookup: the global mods come first and in reverse. With global
    // mods A and B and active mod C, the folders are those of B, A, C and then the mods root.
    for (auto it = getGlobalMods().rbegin(); it != getGlobalMods().rend(); ++it)
        folders.push_back(confine("mods/", *it, "shaders/"));
    if (!currentModDirectory.empty()) folders.push_back(confine("mods/", currentModDirectory, "shaders/"));
    folders.push_back(confine("mods/", "", "shaders/"));
    for (const std::string& folder : folders) {
        // A folder name that confine refused arrives as an empty string and is passed over.
        if (folder.empty() || !FileSystem::isDirectory(folder)) continue;
        const std::string fragPath = folder + name + ".frag";
        const std::string vertPath = folder + name + ".vert";
        const bool hasFrag = FileSystem::exists(fragPath) && !FileSystem::isDirectory(fragPath);
        const bool hasVert = FileSystem::exists(vertPath) && !FileSystem::isDirectory(vertPath);
        // The first folder holding either stage supplies the whole shader. A fragment from one mod
        // is not paired with a vertex source from another; the absent stage just stays unset.
        if (!hasFrag && !hasVert) continue;
        ShaderSources sources;
        // The assignment inside the condition stores the text and tests it at once. A source that
        // exists but cannot be read ends the search, so no later folder quietly takes its place.
        if (hasFrag && !(sources.fragment = FileSystem::getText(fragPath, FileKind::SHADER))) {
            trace("Paths: " + fragPath + " could not be read");
            return std::nullopt;
        }
        if (hasVert && !(sources.vertex = FileSystem::getText(vertPath, FileKind::SHADER))) {
            trace("Paths: " + vertPath + " could not be read");
            return std::nullopt;
        }
        return sources;
    }
    return std::nullopt;
}

// Rebuilds the list from modsList.txt, whose lines have the form "folder|1". A mod is added when
// its line is switched on and its pack.json holds a true runsGlobally. The order of the lines
// becomes the search order in modLookup. One bad entry is skipped, with a trace if its file cannot
// be read or parsed, and the rest still load.
std::vector<std::string>& Paths::pushGlobalMods() {
    globalMods.clear();
    for (const std::string& line : CoolUtil::coolTextFile("modsList.txt")) {
        std::vector<std::string> pieces = CoolUtil::split(line, '|');
        // "myMod|0" and a line without a bar are both left out.
        if (pieces.size() < 2 || pieces[1] != "1") continue;
        const std::string& folder = pieces[0];
        std::string pack = confine("mods/", folder, "pack.json");
        if (!existsOnDisk(pack)) continue;
        std::optional<std::string> text = readDisk(pack, FileKind::MOD_DESCRIPTION);
        if (!text) {
            trace("Paths: cannot read " + pack);
            continue;
        }
        if (text->empty()) continue;
        JsonResult parsed = Json::parse(*text);
        if (!parsed.ok()) {
            trace(pack + ": " + parsed.error);
            continue;
        }
        // The object test comes first because valid JSON may also be a list or a bare value, which
        // has no such key.
        if (parsed.value.isObject() && CoolUtil::truthy(parsed.value["runsGlobally"])) globalMods.push_back(folder);
    }
    return globalMods;
}

// --- cache -------------------------------------------------------------------------------------

std::shared_ptr<FlxGraphic> Paths::returnGraphic(const std::string& key, const std::string& library) {
    // A mod's picture is tried before the game's own, each being decoded once and then served from
    // currentTrackedAssets. Both branches end by noting the key in localTrackedAssets, also when
    // the picture was already cached; without that note clearUnusedMemory would destroy a picture
    // the new screen uses.
    std::string modKey = modsImages(key);
    if (existsOnDisk(modKey)) {
        auto tracked = currentTrackedAssets.find(modKey);
        if (tracked == currentTrackedAssets.end()) {
            std::shared_ptr<BitmapData> bitmap;
            std::string why = "cannot be read";
            if (!FileSystem::isDirectory(modKey))
                if (auto bytes = FileSystem::getBytes(modKey, FileKind::PICTURE))
                    bitmap = BitmapData::fromMemory(bytes->data(), bytes->size(), &why,
                                                    {modKey, [](const std::string& file) {
                                                         return FileSystem::getBytes(file, FileKind::PICTURE);
                                                     }});
            if (bitmap) {
                auto graphic = FlxGraphic::fromBitmapData(bitmap, false, modKey);
                // The mark makes clearStoredMemory leave the graphic alone.
                graphic->persist = true;
                // emplace returns the new entry's iterator, so the test below treats a fresh
                // picture and a cached one alike. After a failed decode the iterator is still
                // end() and the search goes on to the game's assets.
                tracked = currentTrackedAssets.emplace(modKey, graphic).first;
            } else {
                // A broken mod image counts as absent, so the built-in one can stand in.
                ContentLines::tell("Paths: " + modKey + " is not a readable image (" + why + "); treated as missing",
                                   true);
            }
        }
        if (tracked != currentTrackedAssets.end()) {
            // Repeated requests add the key again. That is harmless, since the list is only
            // searched for membership and emptied as a whole.
            localTrackedAssets.push_back(modKey);
            return tracked->second;
        }
    }

    std::string path = getPath("images/" + key + ".png", AssetType::IMAGE, library);
    // getPath may return a path to nothing, hence the check before reading.
    if (!path.empty() && Assets::exists(path, AssetType::IMAGE)) {
        auto tracked = currentTrackedAssets.find(path);
        if (tracked == currentTrackedAssets.end()) {
            // The engine's cache may already hold this picture. Taking it from there avoids a
            // second decode and keeps a single graphic for the path.
            std::shared_ptr<FlxGraphic> graphic = FlxG::bitmap.get(path);
            if (!graphic) {
                std::shared_ptr<BitmapData> bitmap;
                std::string why = "cannot be read";
                if (auto bytes = Assets::getBytes(path, FileKind::PICTURE))
                    bitmap = BitmapData::fromMemory(
                        bytes->data(), bytes->size(), &why,
                        {path, [](const std::string& id) { return Assets::getBytes(id, FileKind::PICTURE); }});
                if (bitmap) graphic = FlxGraphic::fromBitmapData(bitmap, false, path);
                else
                    ContentLines::tell("Paths: " + path + " is not a readable image (" + why + "); treated as missing",
                                       true);
            }
            if (graphic) {
                graphic->persist = true;
                tracked = currentTrackedAssets.emplace(path, graphic).first;
            }
        }
        if (tracked != currentTrackedAssets.end()) {
            localTrackedAssets.push_back(path);
            return tracked->second;
        }
    }
    trace("oh no its returning null NOOOO");
    // The line above names nothing; a mod author needs the image that was asked for.
    ContentLines::tell("Paths: no image images/" + key + ".png in " + searchedFolders() +
                       (library.empty() ? std::string() : " (library " + library + ")"));
    return nullptr;
}

std::shared_ptr<SoundBuffer> Paths::returnSound(const std::string& path, const std::string& key,
                                                const std::string& library) {
    // Works like returnGraphic with a mod's file first, but a sound found nowhere gives an empty
    // buffer instead of null, so callers can play the result of a missing file.
    std::string modKey = modsSounds(path, key);
    if (existsOnDisk(modKey)) {
        auto tracked = currentTrackedSounds.find(modKey);
        if (tracked == currentTrackedSounds.end()) {
            std::shared_ptr<SoundBuffer> buffer;
            if (!FileSystem::isDirectory(modKey))
                if (auto disk = FileSystem::resolve(modKey)) buffer = SoundBuffer::fromFile(disk->string());
            // A buffer that decoded to nothing counts as unreadable and is not cached, so the
            // game's own sound can take over.
            if (buffer && !buffer->empty()) tracked = currentTrackedSounds.emplace(modKey, buffer).first;
            else ContentLines::tell("Paths: " + modKey + " is not a readable sound; treated as missing", true);
        }
        if (tracked != currentTrackedSounds.end()) {
            localTrackedAssets.push_back(modKey);
            return tracked->second;
        }
    }

    std::string id = getPath(path + "/" + key + "." + SOUND_EXT, AssetType::SOUND, library);
    // Sounds are read straight from disk, so the library prefix is cut off:
    // "week2:assets/week2/sounds/a" becomes "assets/week2/sounds/a". The shortened path is also
    // the cache key, unlike pictures, which keep the prefix in theirs.
    const size_t colon = id.find(':');
    std::string diskPath = colon == std::string::npos ? id : id.substr(colon + 1);
    // Silence is the sound that is not there, as a missing picture is nothing; its author still
    // needs the name that was asked for and where it was looked for.
    const auto missingLine = [&] {
        return "Paths: no sound " + path + "/" + key + "." + SOUND_EXT + " in " + searchedFolders() +
               (library.empty() ? std::string() : " (library " + library + ")");
    };
    // The sounds answered with silence because they are not there.
    static std::unordered_set<std::string> absent;
    const auto missing = [&] {
        ContentLines::tell(missingLine());
        // The bound keeps scripts that ask for ever new names from growing the set. A forgotten
        // path only loses its repeated message; the silence itself stays cached.
        if (absent.size() > 512) absent.clear();
        absent.insert(diskPath);
        return std::make_shared<SoundBuffer>();
    };
    // A refused key leaves no path to cache or track, so it is reported and answered with a new
    // silent buffer on each request.
    if (diskPath.empty()) return missing();
    auto tracked = currentTrackedSounds.find(diskPath);
    if (tracked != currentTrackedSounds.end() && ContentLines::Taken::current() && absent.count(diskPath)) {
        // The silence kept for a sound that is not there: a script asking for it in a later song
        // is told again.
        ContentLines::tellAgain(missingLine());
    } else if (tracked == currentTrackedSounds.end()) {
        // Read from the library file's place on disk, as the libraries lay their files out; a
        // file that is not there gives a silent sound, cached like any other (so said once).
        auto disk = FileSystem::resolve(diskPath);
        // missing() both reports the absence and supplies the silence that is cached on the next
        // line.
        std::shared_ptr<SoundBuffer> buffer =
            disk && !FileSystem::isDirectory(diskPath) ? SoundBuffer::fromFile(disk->string()) : missing();
        tracked = currentTrackedSounds.emplace(diskPath, buffer).first;
    }
    localTrackedAssets.push_back(diskPath);
    return tracked->second;
}

std::shared_ptr<FlxGraphic> Paths::image(const std::string& key, const std::string& library) {
    return returnGraphic(key, library);
}

std::shared_ptr<SoundBuffer> Paths::sound(const std::string& key, const std::string& library) {
    return returnSound("sounds", key, library);
}

std::shared_ptr<SoundBuffer> Paths::music(const std::string& key, const std::string& library) {
    return returnSound("music", key, library);
}

std::shared_ptr<SoundBuffer> Paths::soundRandom(const std::string& key, int min, int max, const std::string& library) {
    // With key "hit", min 1 and max 3 this plays hit1, hit2 or hit3.
    return sound(key + std::to_string(FlxG::random.int_(min, max)), library);
}

std::shared_ptr<SoundBuffer> Paths::inst(const std::string& song) {
    // The song's name is converted to its folder name, so "My Song" is read from
    // "songs/my-song/Inst".
    return returnSound("songs", formatToSongPath(song) + "/Inst");
}

std::shared_ptr<SoundBuffer> Paths::voices(const std::string& song) {
    return returnSound("songs", formatToSongPath(song) + "/Voices");
}

// Pairs a picture with the text that describes its frames, and returns null if either is missing.
// Two layers save work: atlasLookups remembers which description a key led to, and parseAtlas
// shares the collection parsed from it.
std::shared_ptr<FlxAtlasFrames> Paths::atlas(const std::string& key, const std::string& library,
                                             const std::string& extension, bool sparrow) {
    // The picture is first asked for without the library, so a mod's or the current level's
    // version wins; the named library serves when that finds nothing.
    std::shared_ptr<FlxGraphic> graphic = returnGraphic(key);
    std::string modDescription = modFolders("images/" + key + "." + extension);
    if (!graphic) graphic = returnGraphic(key, library);
    if (!graphic) return nullptr;

    // The same key can lead to different files as mods change, so the active mod, the global mods
    // in order and the library are all part of the lookup's key. Line breaks keep the parts apart.
    std::string lookupKey = currentModDirectory;
    for (const std::string& mod : globalMods) lookupKey += '\n' + mod;
    lookupKey += '\n' + library + '\n' + modDescription;
    AtlasLookup& lookup = atlasLookups[lookupKey];
    // A changed file system generation throws the remembered answer away. Otherwise even a missing
    // description is remembered, and the disk is not searched again for it.
    if (lookup.generation != FileSystem::generation()) {
        lookup = AtlasLookup{};
        lookup.generation = FileSystem::generation();
        if (existsOnDisk(modDescription)) lookup.description = readDisk(modDescription, FileKind::ATLAS);
        if (!lookup.description) {
            std::string id = getPath("images/" + key + "." + extension, AssetType::TEXT, library);
            if (!id.empty()) lookup.description = Assets::getText(id, FileKind::ATLAS);
        }
    }
    if (!lookup.description) {
        ContentLines::tell("Paths: no frame description images/" + key + "." + extension + " beside its image");
        return nullptr;
    }
    // The collection is held weakly and may be gone. It is reused only if it still belongs to this
    // very graphic and that graphic is alive, since a picture loaded anew would leave the old
    // frames pointing at a destroyed one.
    if (std::shared_ptr<FlxAtlasFrames> frames = lookup.frames.lock();
        frames && lookup.graphic.lock() == graphic && frames->parent == graphic && !graphic->isDestroyed())
        return frames;
    std::shared_ptr<FlxAtlasFrames> frames = parseAtlas(graphic, *lookup.description, sparrow);
    lookup.graphic = graphic;
    lookup.frames = frames;
    return frames;
}

std::shared_ptr<FlxAtlasFrames> Paths::parseAtlas(const std::shared_ptr<FlxGraphic>& graphic,
                                                  const std::string& description, bool sparrow) {
    // The hash mixes the description's text with the graphic's address and only narrows the
    // search. A new graphic may get the address of an old one, so the loop compares the weak
    // reference, the format and the full text as well.
    const size_t hash = std::hash<std::string_view>()(description) ^ std::hash<const void*>()(graphic.get());
    auto [first, last] = parsedAtlases.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        const ParsedAtlas& entry = it->second;
        if (entry.sparrow != sparrow || entry.graphic.lock() != graphic || entry.description != description) continue;
        std::shared_ptr<FlxAtlasFrames> frames = entry.frames.lock();
        if (frames && frames->parent == graphic && !graphic->isDestroyed()) return frames;
        // The entry matches but its collection is unusable, so it makes room for the new one.
        // erase invalidates the iterator, which is why the loop must end here.
        parsedAtlases.erase(it);
        break;
    }

    std::shared_ptr<FlxAtlasFrames> frames = sparrow ? FlxAtlasFrames::fromSparrow(graphic, description)
                                                     : FlxAtlasFrames::fromSpriteSheetPacker(graphic, description);
    // A failed parse is not stored, so the next request tries again.
    if (!frames) return frames;
    // Entries whose collection is gone are dropped now and then, so the table stays the size of
    // what is in use.
    if (parsedAtlases.size() >= 64)
        std::erase_if(parsedAtlases, [](const auto& item) { return item.second.frames.expired(); });
    // The graphic and the frames are held weakly, so this table does not keep an atlas alive once
    // its users let go.
    parsedAtlases.emplace(hash, ParsedAtlas{graphic, description, sparrow, frames});
    return frames;
}

std::shared_ptr<FlxAtlasFrames> Paths::getSparrowAtlas(const std::string& key, const std::string& library) {
    // A Sparrow sheet is described by XML, a packer sheet by plain text; the flag must agree with
    // the extension, as it selects the parser.
    return atlas(key, library, "xml", true);
}

std::shared_ptr<FlxAtlasFrames> Paths::getPackerAtlas(const std::string& key, const std::string& library) {
    return atlas(key, library, "txt", false);
}

void Paths::excludeAsset(const std::string& key) {
    // The key is compared exactly with the keys of the tracking maps, so it has to be the full
    // path, such as "assets/music/a" with its extension, and not the short key given to music.
    if (!contains(dumpExclusions, key)) dumpExclusions.push_back(key);
}

// Destroys the tracked pictures that were not asked for since clearStoredMemory emptied
// localTrackedAssets, except for the excluded ones. Run directly after that call, before the new
// screen has loaded anything, it would drop every picture not excluded. Sounds are not touched
// here.
void Paths::clearUnusedMemory() {
    // The keys are copied because the loop erases from the map it would otherwise be walking.
    std::vector<std::string> keys;
    keys.reserve(currentTrackedAssets.size());
    for (const auto& [key, graphic] : currentTrackedAssets) keys.push_back(key);
    for (const std::string& key : keys) {
        if (contains(localTrackedAssets, key) || contains(dumpExclusions, key)) continue;
        auto it = currentTrackedAssets.find(key);
        // This copy keeps the graphic alive until both caches have let go of it.
        std::shared_ptr<FlxGraphic> graphic = it->second;
        if (!graphic) continue;
        // Drops the engine cache's entry when it is this graphic, and destroys the graphic.
        FlxG::bitmap.remove(graphic);
        currentTrackedAssets.erase(it);
    }
}

void Paths::forgetScriptSounds() {
    // Sounds with a charge must leave this map as well as SoundBuffer's own cache, or the next
    // request would be answered from here.
    std::erase_if(currentTrackedSounds, [](const auto& entry) { return entry.second && entry.second->charge() != 0; });
    SoundBuffer::uncacheCharged();
}

// Prepares for the next screen: releases engine graphics that are not tracked here, then sounds
// the last screen did not ask for, and finally starts a new list of used keys. Tracked pictures
// stay cached, so those the next screen shares need no second decode.
void Paths::clearStoredMemory(bool cleanUnused) {
    (void)cleanUnused;
    for (const std::string& key : FlxG::bitmap.keys()) {
        std::shared_ptr<FlxGraphic> graphic = FlxG::bitmap.get(key);
        if (!graphic || currentTrackedAssets.count(key) != 0) continue;
        // A graphic something still draws with (the engine's own overlays, which outlive every
        // screen) or one marked to persist is left alone; destroying it would blank its holder.
        // useCount() counts this loop's copy.
        if (graphic->persist || graphic->useCount() > 1) continue;
        FlxG::bitmap.remove(graphic);
    }

    // As with the pictures, the keys are copied first so that entries can be erased during the
    // loop.
    std::vector<std::string> soundKeys;
    for (const auto& [key, sound] : currentTrackedSounds) soundKeys.push_back(key);
    for (const std::string& key : soundKeys) {
        if (contains(localTrackedAssets, key) || contains(dumpExclusions, key)) continue;
        auto it = currentTrackedSounds.find(key);
        // SoundBuffer loaded the file by its resolved disk path, which may differ from the key
        // used here, so both names are removed from its cache.
        if (it->second && !it->second->path().empty()) SoundBuffer::uncache(it->second->path());
        SoundBuffer::uncache(key);
        currentTrackedSounds.erase(it);
    }

    // The list must be cleared after the sound loop, which still needs it to recognise the last
    // screen's sounds. From here on it collects the next screen's keys for clearUnusedMemory.
    localTrackedAssets.clear();
    // This drops the remembered description texts. Parsed collections still in use can be found
    // again through parsedAtlases, which is left as it is.
    atlasLookups.clear();
    SoundBuffer::uncache("assets/songs");
}
