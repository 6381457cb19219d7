/*
 * Loads week files from the game's directories into a registry shared through the statics:
 * weeksLoaded maps a name to its week, and weeksList holds the registered names in order. A reload
 * builds the directory search list from modsList.txt and the mod folders, then registers weeks in
 * two passes, where the first week registered under a name wins. File contents pass through
 * getWeekFile, which gives null for a file it cannot use, and then the constructor, which fills
 * gaps with defaults. The current week is looked up by using PlayState::storyWeek as an index into
 * weeksList, so nothing is found until weeks have been registered.
 */
#include "WeekData.h"

#include "CoolUtil.h"
#include "Paths.h"
#include "PlayState.h"

#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/StringTools.h"
#include "sys/FileSystem.h"

#include <algorithm>

namespace {

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

Dynamic colorArray(int r, int g, int b) { return Dynamic::array({Dynamic(r), Dynamic(g), Dynamic(b)}); }

// A key of the file, or the default when it is missing or not of the kind the game reads.
Dynamic keyOr(const Dynamic& file, const Dynamic& defaults, const char* key, bool (Dynamic::*isKind)() const,
              const std::string& weekName) {
    const Dynamic* value = file.asObject().find(key);
    if (value && (value->*isKind)()) return *value;
    // An explicit null counts as a missing key and takes the default silently. A value of another
    // kind, such as the number 1 for "startUnlocked", is traced first so that the week's author
    // can find it.
    if (value && !value->isNull())
        trace("WeekData: week \"" + weekName + "\" has a " + std::string(kindName(value->kind())) + " for \"" + key +
              "\"; using the default");
    return defaults[key];
}

std::vector<std::string> textList(const Dynamic& list) {
    std::vector<std::string> out;
    // A null item becomes the text "null" instead of being dropped, so the items after it keep
    // their positions.
    for (const Dynamic& item : list.asArray()) out.push_back(item.isNull() ? std::string("null") : item.toString());
    return out;
}

std::vector<int> intList(const Dynamic& list) {
    std::vector<int> out;
    for (const Dynamic& item : list.asArray()) out.push_back(item.toInt());
    return out;
}

// One entry of the directory search list: "mods/", "assets/" or "mods/<folder>/".
struct WeekDirectory {
    // text is the path prefix and tells entries apart; folder is the bare mod folder name, empty
    // for the two built-in directories.
    std::string text;
    std::string folder;
};

// Week names come from week lists: each must name one file inside its weeks folder.
bool validWeekName(const std::string& name) {
    if (Paths::isValidName(name)) return true;
    // An empty name is refused without a trace, so blank entries do not fill the log.
    if (!name.empty()) trace("WeekData: \"" + name + "\" is not a week name");
    return false;
}

// The week file of a name in a directory, confined to the game folders.
std::string weekPath(const WeekDirectory& directory, const std::string& name) {
    // For the name "week1" and the folder "abc", the key "weeks/week1.json" is confined to "mods/"
    // with folder "abc". Callers must be ready for an empty path.
    const std::string key = "weeks/" + name + ".json";
    if (directory.folder.empty()) return Paths::confine(directory.text, "", key);
    return Paths::confine("mods/", directory.folder, key);
}

}  // namespace

REFLECT_CLASS(WeekData, "WeekData")
    .factory([](std::vector<Dynamic>& args) {
        const Dynamic file = argAt(args, 0);
        const std::string name = textOr(args, 1);
        return std::make_shared<WeekData>(file, name);
    })
    .field(REFLECTED(WeekData::folder))
    .field(REFLECTED(WeekData::songs))
    .field(REFLECTED(WeekData::weekCharacters))
    .field(REFLECTED(WeekData::weekBackground))
    .field(REFLECTED(WeekData::weekBefore))
    .field(REFLECTED(WeekData::storyName))
    .field(REFLECTED(WeekData::weekName))
    .field(REFLECTED(WeekData::freeplayColor))
    .field(REFLECTED(WeekData::startUnlocked))
    .field(REFLECTED(WeekData::hiddenUntilUnlocked))
    .field(REFLECTED(WeekData::hideStoryMode))
    .field(REFLECTED(WeekData::hideFreeplay))
    .field(REFLECTED(WeekData::difficulties))
    .field(REFLECTED(WeekData::fileName))
    .staticField(REFLECTED(WeekData::weeksLoaded))
    .staticField(REFLECTED(WeekData::weeksList))
    .staticMethodFn("addWeek", 6,
                    [](std::vector<Dynamic>& a) {
                        // A script may leave arguments out: position 0 against an original length
                        // of 2 then marks the week as built in, so its folder stays empty, and the
                        // mode is the one PlayState is in.
                        WeekData::addWeek(textOr(a, 0), textOr(a, 1), textOr(a, 2), intOr(a, 3, 0), intOr(a, 4, 2),
                                          boolOr(a, 5, PlayState::isStoryMode));
                        return Dynamic();
                    })
    .staticMethod(REFLECTED(WeekData::createWeekFile))
    .staticMethodFn("getCurrentWeek", 0, [](std::vector<Dynamic>&) { return dynamicOf(WeekData::getCurrentWeek()); })
    .staticMethod(REFLECTED(WeekData::getWeekFile))
    .staticMethodFn("getWeekFileName", 0,
                    [](std::vector<Dynamic>&) {
                        auto name = WeekData::getWeekFileName();
                        // Scripts see the absence of a current week as null.
                        return name ? Dynamic(*name) : Dynamic();
                    })
    .staticMethod(REFLECTED(WeekData::loadTheFirstEnabledMod))
    .staticMethodFn("reloadWeekFiles", 1,
                    [](std::vector<Dynamic>& a) {
                        // A missing argument stays an empty optional, which reloadWeekFiles takes
                        // as free play.
                        WeekData::reloadWeekFiles(optionalAt<bool>(a, 0));
                        return Dynamic();
                    })
    .staticMethodFn("setDirectoryFromWeek", 1, [](std::vector<Dynamic>& a) {
        WeekData::setDirectoryFromWeek(dynamicPtr<WeekData>(argAt(a, 0)));
        return Dynamic();
    });

WeekData::WeekData(const Dynamic& weekFile, const std::string& fileName) : fileName(fileName) {
    const Dynamic defaults = createWeekFile();
    // Anything but an object, null included, is replaced by an empty object, so keyOr can search
    // it and every field gets its default.
    const Dynamic file = weekFile.isObject() ? weekFile : Dynamic::object();
    // The song list is only checked to be an array; its entries are kept as they came, so whoever
    // reads them must check their shape.
    songs = keyOr(file, defaults, "songs", &Dynamic::isArray, fileName);
    weekCharacters = textList(keyOr(file, defaults, "weekCharacters", &Dynamic::isArray, fileName));
    weekBackground = keyOr(file, defaults, "weekBackground", &Dynamic::isString, fileName).toString();
    weekBefore = keyOr(file, defaults, "weekBefore", &Dynamic::isString, fileName).toString();
    storyName = keyOr(file, defaults, "storyName", &Dynamic::isString, fileName).toString();
    weekName = keyOr(file, defaults, "weekName", &Dynamic::isString, fileName).toString();
    freeplayColor = intList(keyOr(file, defaults, "freeplayColor", &Dynamic::isArray, fileName));
    startUnlocked = keyOr(file, defaults, "startUnlocked", &Dynamic::isBool, fileName).asBool();
    hiddenUntilUnlocked = keyOr(file, defaults, "hiddenUntilUnlocked", &Dynamic::isBool, fileName).asBool();
    hideStoryMode = keyOr(file, defaults, "hideStoryMode", &Dynamic::isBool, fileName).asBool();
    hideFreeplay = keyOr(file, defaults, "hideFreeplay", &Dynamic::isBool, fileName).asBool();
    difficulties = keyOr(file, defaults, "difficulties", &Dynamic::isString, fileName).toString();
}

// Also the source of the constructor's defaults. keyOr returns these values unchecked, so each
// must keep the kind the constructor asks for, and a key the constructor reads must not be removed
// here. Every call builds a new object.
Dynamic WeekData::createWeekFile() {
    Dynamic file = Dynamic::object();
    DynObject& o = file.asObject();
    o.set("songs",
          Dynamic::array({Dynamic::array({Dynamic("Rovidiv"), Dynamic("dad"), colorArray(146, 113, 253)}),
                          Dynamic::array({Dynamic("Rirev"), Dynamic("dad"), colorArray(146, 113, 253)}),
                          Dynamic::array({Dynamic("Dad Aduder"), Dynamic("dad"), colorArray(146, 113, 253)})}));
    o.set("weekCharacters", Dynamic::array({Dynamic("dad"), Dynamic("bf"), Dynamic("gf")}));
    o.set("weekBackground", Dynamic("stage"));
    o.set("weekBefore", Dynamic("tutorial"));
    o.set("storyName", Dynamic("Your New Week"));
    o.set("weekName", Dynamic("Custom Week"));
    o.set("freeplayColor", colorArray(146, 113, 253));
    o.set("startUnlocked", Dynamic(true));
    o.set("hiddenUntilUnlocked", Dynamic(false));
    o.set("hideStoryMode", Dynamic(false));
    o.set("hideFreeplay", Dynamic(false));
    o.set("difficulties", Dynamic(""));
    return file;
}

Dynamic WeekData::getWeekFile(const std::string& path) {
    // Null is the one failure value for all cases, and an empty path is accepted as input because
    // confining a path can yield one.
    if (path.empty() || !FileSystem::exists(path) || FileSystem::isDirectory(path)) return {};
    std::optional<std::string> text = FileSystem::getText(path, FileKind::DATA);
    if (!text || text->empty()) return {};
    JsonResult parsed = Json::parse(*text);
    if (!parsed.ok()) {
        trace("WeekData: skipping " + path + ": " + parsed.error + " (line " + std::to_string(parsed.line) +
              ", column " + std::to_string(parsed.column) + ")");
        return {};
    }
    if (!parsed.value.isObject()) {
        trace("WeekData: skipping " + path + ": not a week object");
        return {};
    }
    return parsed.value;
}

bool WeekData::registers(const WeekData& week, bool isStoryMode) {
    // Each mode looks only at its own flag: a week with hideStoryMode set and hideFreeplay clear
    // registers in free play but not in story mode.
    return (isStoryMode && !week.hideStoryMode) || (!isStoryMode && !week.hideFreeplay);
}

void WeekData::reloadWeekFiles(std::optional<bool> storyModeArg) {
    const bool isStoryMode = storyModeArg.value_or(false);
    // The list and the map are cleared together, because names in the list are looked up in the
    // map.
    weeksList = {};
    weeksLoaded.clear();

    std::vector<std::string> disabledMods;
    // The order here is the search priority. These two entries must stay first and agree with
    // BUILT_IN_DIRECTORIES, since the position alone decides whether a week gets a mod folder.
    std::vector<WeekDirectory> directories = {{"mods/", ""}, {"assets/", ""}};
    auto listed = [&](const std::string& text) {
        return std::any_of(directories.begin(), directories.end(),
                           [&](const WeekDirectory& d) { return d.text == text; });
    };

    if (FileSystem::exists("modsList.txt"))
        for (const std::string& line : CoolUtil::coolTextFile("modsList.txt")) {
            std::vector<std::string> pieces = CoolUtil::split(CoolUtil::trim(line), '|');
            // Only "0" disables: "abc|0" goes to the disabled list, while "abc|1" and a plain
            // "abc" both count as enabled. A disabled entry affects the lines after it and the
            // folder scan below.
            if (pieces.size() > 1 && pieces[1] == "0") {
                disabledMods.push_back(pieces[0]);
                continue;
            }
            const std::string& folder = pieces[0];
            if (!Paths::isValidName(folder)) continue;
            const std::string text = "mods/" + folder + "/";
            // The folder must still exist, as modsList.txt may name mods that have since been
            // removed.
            if (FileSystem::isDirectory("mods/" + folder) && !contains(Paths::ignoreModFolders, folder) &&
                !contains(disabledMods, folder) && !listed(text))
                directories.push_back({text, folder});
        }

    // Mod folders that modsList.txt does not mention come last and count as enabled.
    for (const std::string& folder : Paths::getModDirectories()) {
        const std::string text = "mods/" + folder + "/";
        if (!contains(disabledMods, folder) && !listed(text)) directories.push_back({text, folder});
    }

    // First pass: the built-in week list decides the order of the weeks it names; a loose mods/
    // copy of a built-in week comes before assets/, which comes before any mod folder.
    for (const std::string& name : CoolUtil::coolTextFile("assets/weeks/weekList.txt"))
        for (size_t i = 0; i < directories.size() && validWeekName(name) && weeksLoaded.count(name) == 0; ++i) {
            // The search for a name stops at the first directory whose week registers. A week
            // hidden in this mode does not register, so the search goes on and a later directory
            // may still supply that name.
            const std::string path = weekPath(directories[i], name);
            Dynamic file = getWeekFile(path);
            if (file.isNull()) continue;
            auto week = std::make_shared<WeekData>(file, name);
            // Positions 0 and 1 leave the folder empty; position 2 is the first mod folder.
            if (int(i) >= BUILT_IN_DIRECTORIES) week->folder = directories[i].folder;
            if (registers(*week, isStoryMode)) {
                weeksLoaded[name] = week;
                weeksList.push_back(name);
            }
        }

    // Second pass: each directory's own list, then its other week files.
    for (size_t i = 0; i < directories.size(); ++i) {
        const WeekDirectory& directory = directories[i];
        const std::string weeksFolder = directory.text + "weeks/";
        if (!FileSystem::isDirectory(weeksFolder)) continue;
        for (const std::string& name : CoolUtil::coolTextFile(weeksFolder + "weekList.txt")) {
            if (!validWeekName(name)) continue;
            const std::string path = weekPath(directory, name);
            // A list may name a week whose file is not there; such a name is passed over.
            if (!path.empty() && FileSystem::exists(path))
                addWeek(name, path, directory.text, int(i), BUILT_IN_DIRECTORIES, isStoryMode);
        }
        // Files already registered from the list are met again here, and addWeek ignores them. The
        // rest follow in the order the directory is read.
        for (const std::string& entry : FileSystem::readDirectory(weeksFolder)) {
            const std::string path = weeksFolder + entry;
            // Dropping the five characters of ".json" turns "week7.json" into the name "week7".
            if (!FileSystem::isDirectory(path) && StringTools::endsWith(entry, ".json"))
                addWeek(entry.substr(0, entry.size() - 5), path, directory.text, int(i), BUILT_IN_DIRECTORIES,
                        isStoryMode);
        }
    }
}

void WeekData::addWeek(const std::string& weekToCheck, const std::string& path, const std::string& directory,
                       int position, int originalLength, bool isStoryMode) {
    // The first registration wins, so a later directory cannot replace a week. This also spares
    // reading the file again.
    if (weeksLoaded.count(weekToCheck) != 0) return;
    Dynamic file = getWeekFile(path);
    if (file.isNull()) return;
    // For the directory "mods/abc/", nine characters long, the folder is the three characters from
    // index 5, "abc". The length test keeps the unsigned subtraction from wrapping on a shorter
    // text.
    auto week = std::make_shared<WeekData>(file, weekToCheck);
    // "mods/<folder>/" less "mods/" and the trailing "/".
    if (position >= originalLength && directory.size() > 6) week->folder = directory.substr(5, directory.size() - 6);
    if (registers(*week, isStoryMode)) {
        // Map and list are updated together, so each name added to the list has its week in the
        // map.
        weeksLoaded[weekToCheck] = week;
        weeksList.push_back(weekToCheck);
    }
}

std::shared_ptr<WeekData> WeekData::getCurrentWeek() {
    // Null is returned both when the index names no week and when the name has no entry in the
    // map, so callers must check the result.
    std::optional<std::string> name = getWeekFileName();
    if (!name) return nullptr;
    auto it = weeksLoaded.find(*name);
    return it == weeksLoaded.end() ? nullptr : it->second;
}

std::optional<std::string> WeekData::getWeekFileName() {
    // The index refers to the list as last built. After a reload for the other mode, the same
    // number can name a different week or none.
    const int index = PlayState::storyWeek;
    if (index < 0 || size_t(index) >= weeksList.size()) return std::nullopt;
    return weeksList[size_t(index)];
}

void WeekData::setDirectoryFromWeek(const WeekData* data) {
    // Cleared first, so the previous week's mod folder does not stay active when this week has
    // none.
    Paths::currentModDirectory = "";
    if (data && !data->folder.empty()) Paths::currentModDirectory = data->folder;
}

void WeekData::loadTheFirstEnabledMod() {
    Paths::currentModDirectory = "";
    if (!FileSystem::exists("modsList.txt")) return;
    std::optional<std::string> text = FileSystem::getText("modsList.txt", FileKind::TEXT);
    if (!text) return;
    for (const std::string& line : CoolUtil::listFromString(*text)) {
        std::vector<std::string> pieces = CoolUtil::split(line, '|');
        // Stricter than reloadWeekFiles: only an explicit "1" counts here. With the lines "a|0",
        // "b" and "c|1", the active folder becomes "c".
        if (pieces.size() < 2 || pieces[1] != "1") continue;
        if (!Paths::isValidName(pieces[0])) {
            trace("WeekData: modsList.txt names \"" + pieces[0] + "\", which is not a folder name");
            // An unusable name does not end the search; the next enabled line gets its turn. If
            // none qualifies, the active folder stays cleared.
            continue;
        }
        Paths::currentModDirectory = pieces[0];
        return;
    }
}
