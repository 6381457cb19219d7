#include <filesystem>
#include <memory>
#include <string>

#include "Paths.h"
#include "PlayState.h"
#include "PlayerValues.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/FlxSave.h"
#include "core/Log.h"
#include "sys/Assets.h"
#include "sys/FileSystem.h"

// Save slots a song's scripts bind by name, and the files they read, write, list and delete. A
// script is outside input: every path it names must stay inside the game's folders (mods/ for
// writes, mods/ or assets/ for reads), links followed, and shipped files are never deleted.
namespace {

constexpr const char* DEFAULT_SAVE_FOLDER = "vexelenginemods";

FlxSave* boundSlot(HostCall& call, const char* function, const std::string& name) {
    auto& saves = HostLookup::game().modchartSaves;
    if (auto it = saves.find(name); it != saves.end() && it->second) return it->second.get();
    call.script().error(std::string(function) + ": Save file not initialized: " + name);
    return nullptr;
}

DynObject& record(FlxSave& save) {
    if (!save.data.isObject()) save.data = Dynamic::object();
    return save.data.asObject();
}

void fileError(HostCall& call, const char* what, const std::string& path, const std::string& why) {
    call.script().error(std::string(what) + path + ": " + why);
}

// The file on disk behind an asset id ("library:assets/library/..." names assets/library/...).
std::string assetFile(const std::string& id) {
    const size_t colon = id.find(':');
    return colon == std::string::npos ? id : id.substr(colon + 1);
}

bool existingFile(const std::string& path) {
    return !path.empty() && FileSystem::exists(path) && !FileSystem::isDirectory(path);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool writeProtected(const std::string& path) {
    const auto onDisk = FileSystem::resolve(path);
    if (!onDisk) return false;
    std::error_code ec;
    const auto perms = std::filesystem::status(*onDisk, ec).permissions();
    return !ec && (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

}  // namespace

namespace RhymbaLuaSaves {

Dynamic initSaveData(HostCall& call) {
    const std::string name = call.args.text(0, "");
    const std::string folder = call.args.text(1, DEFAULT_SAVE_FOLDER);
    auto& saves = HostLookup::game().modchartSaves;
    if (saves.count(name)) {
        call.script().warn("initSaveData: Save file already initialized: " + name);
        return {};
    }
    auto save = std::make_shared<FlxSave>();
    // The slot becomes a file in the save folder: a name or folder that would lead out of it is
    // refused, and the slot stays unbound.
    if (!save->bind(name, folder)) {
        call.script().error("initSaveData: " + name + " under " + folder + " is not a save slot");
        return {};
    }
    // The player's settings, scores and keys are the game's to write, under whatever spelling
    // of the folder reaches their files.
    if (PlayerValues::isGameSlot(save->filePath())) {
        const std::string line = "initSaveData: " + name + " under " + folder + " is the game's own save; refused";
        // In the log whether or not the script shows its messages (its message list traces them).
        if (call.script().getBool("luaDebugMode")) call.script().error(line);
        else trace(line);
        return {};
    }
    saves[name] = save;
    return {};
}

Dynamic flushSaveData(HostCall& call) {
    const std::string name = call.args.text(0, "");
    if (FlxSave* save = boundSlot(call, "flushSaveData", name)) save->flush();
    return {};
}

Dynamic getDataFromSave(HostCall& call) {
    const std::string name = call.args.text(0, "");
    FlxSave* save = boundSlot(call, "getDataFromSave", name);
    if (!save) return call.args.value(2);
    return record(*save).get(call.args.text(1, ""));
}

Dynamic setDataFromSave(HostCall& call) {
    const std::string name = call.args.text(0, "");
    if (FlxSave* save = boundSlot(call, "setDataFromSave", name))
        record(*save).set(call.args.text(1, ""), call.args.value(2));
    return {};
}

Dynamic checkFileExists(HostCall& call) {
    const std::string filename = call.args.text(0, "");
    if (call.args.boolean(1, false)) {
        const std::string path = Paths::confineScriptPath(filename, true);
        return Dynamic(!path.empty() && FileSystem::exists(path));
    }
    const std::string mod = Paths::modFolders(filename);
    if (!mod.empty() && FileSystem::exists(mod)) return Dynamic(!Paths::confineScriptPath(mod, true).empty());
    const std::string asset = assetFile(Paths::getPath(filename, AssetType::TEXT));
    return Dynamic(!asset.empty() && FileSystem::exists(asset) && !Paths::confineScriptPath(asset, true).empty());
}

Dynamic saveFile(HostCall& call) {
    const std::string given = call.args.text(0, "");
    const std::string content = call.args.text(1, "");
    const char* what = "saveFile: Error trying to save ";
    const std::string path =
        Paths::confineScriptPath(call.args.boolean(2, false) ? given : Paths::confine("mods/", "", given), false);
    if (path.empty()) {
        fileError(call, what, given, "the path leads out of the mods folder");
        return Dynamic(false);
    }
    const std::string folder = folderOf(path);
    if (!folder.empty() && !FileSystem::isDirectory(folder)) {
        fileError(call, what, given, "no folder " + folder);
        return Dynamic(false);
    }
    if (FileSystem::isDirectory(path)) {
        fileError(call, what, given, "it is a folder");
        return Dynamic(false);
    }
    if (writeProtected(path)) {
        fileError(call, what, given, "the file is write-protected");
        return Dynamic(false);
    }
    if (!FileSystem::saveContent(path, content)) {
        fileError(call, what, given, "the file could not be written");
        return Dynamic(false);
    }
    return Dynamic(true);
}

Dynamic deleteFile(HostCall& call) {
    const std::string given = call.args.text(0, "");
    const char* what = "deleteFile: Error trying to delete ";
    if (Paths::confine("mods/", "", given).empty()) {
        fileError(call, what, given, "the path leads out of the mods folder");
        return Dynamic(false);
    }
    if (!call.args.boolean(1, false)) {
        const std::string mod = Paths::modFolders(given);
        if (existingFile(mod)) {
            if (Paths::confineScriptPath(mod, false).empty()) {
                fileError(call, what, given, "the file lies outside the mods folder");
                return Dynamic(false);
            }
            if (!FileSystem::remove(mod)) {
                fileError(call, what, given, "the file could not be deleted");
                return Dynamic(false);
            }
            return Dynamic(true);
        }
    }
    // The game's own files stay as shipped, whatever a script asks.
    const std::string asset = Paths::getPath(given, AssetType::TEXT);
    if (!asset.empty() && Assets::exists(asset, AssetType::BINARY))
        fileError(call, what, given, "the game's own files are never deleted");
    return Dynamic(false);
}

Dynamic getTextFromFile(HostCall& call) {
    const std::string path = call.args.text(0, "");
    const bool ignoreModFolders = call.args.boolean(1, false);
    if (Paths::confine("mods/", "", path).empty()) return {};
    // Every file the lookup would read must stay inside the game's folders, links followed.
    for (const std::string& candidate :
         {ignoreModFolders ? std::string() : Paths::modFolders(path), Paths::getPreloadPath(path)})
        if (existingFile(candidate) && Paths::confineScriptPath(candidate, true).empty()) return {};
    const std::optional<std::string> text = Paths::getTextFromFile(path, ignoreModFolders);
    return text ? Dynamic(*text) : Dynamic();
}

Dynamic directoryFileList(HostCall& call) {
    DynArray names;
    const std::string path = Paths::confineScriptPath(call.args.text(0, ""), true);
    if (!path.empty() && FileSystem::isDirectory(path))
        for (const std::string& name : FileSystem::readDirectory(path)) names.push_back(Dynamic(name));
    return Dynamic::array(std::move(names));
}

}  // namespace RhymbaLuaSaves
