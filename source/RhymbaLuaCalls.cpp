#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Paths.h"
#include "PlayState.h"
#include "RhymbaLua.h"
#include "RhymbaLuaHost.h"
#include "core/ContentLines.h"
#include "core/Log.h"
#include "core/Std.h"
#include "core/StringTools.h"
#include "sys/FileSystem.h"

namespace {

// A script path as scripts write it, to the name the script of that file runs under: the mod
// folders first, then the path itself, then under assets/. Only places inside the game's content
// folders count (a path that leaves them names no file), so a script can never make another read
// a file elsewhere. Nothing when no such file or folder exists, with a line saying where it looked.
std::optional<std::string> resolveScript(const std::optional<std::string>& path) {
    const std::string given = path ? *path : std::string("null");
    const std::string candidate = StringTools::endsWith(given, ".lua") ? given : given + ".lua";
    auto existing = [](const std::string& place) {
        return !place.empty() && !Paths::confineScriptPath(place, true).empty() && FileSystem::exists(place);
    };
    // The path as written is a place of its own only inside mods/ or assets/; a plain name that is
    // in neither is simply not found there, which is no attempt to leave the game's folders.
    auto inContent = [](const std::string& place) {
        return FileSystem::staysInside(place, "mods") || FileSystem::staysInside(place, "assets");
    };
    const std::string mod = Paths::modFolders(candidate);
    if (existing(mod)) return mod;
    if (inContent(candidate) && existing(candidate)) return candidate;
    const std::string asset = Paths::confine("assets/", "", candidate);
    if (existing(asset)) return asset;
    // Told as the asking call's line, once a song: a script may ask every frame whether an
    // optional script runs.
    ContentLines::tell("no script " + candidate + " in " + Paths::searchedFolders() + ", nor at that path", true);
    return std::nullopt;
}

// The first running script of that name, held so that what it runs cannot free it under the call.
std::shared_ptr<RhymbaLua> firstRunning(PlayState& game, const std::string& name, size_t* index = nullptr) {
    for (size_t i = 0; i < game.luaArray.size(); ++i)
        if (game.luaArray[i] && game.luaArray[i]->scriptName == name) {
            if (index) *index = i;
            return game.luaArray[i];
        }
    return nullptr;
}

std::vector<Dynamic> listOf(const Dynamic& value) {
    if (value.isArray()) return value.asArray();
    return {};
}

}  // namespace

namespace RhymbaLuaCalls {

Dynamic getRunningScripts(HostCall& call) {
    (void)call;
    DynArray names;
    // A script that failed to load has no name, and nothing runs under it.
    for (const std::shared_ptr<RhymbaLua>& script : HostLookup::game().luaArray)
        if (script && !script->scriptName.empty()) names.push_back(Dynamic(script->scriptName));
    return Dynamic::array(std::move(names));
}

Dynamic callOnLuas(HostCall& call) {
    const std::string function = call.args.required(0);
    const std::vector<Dynamic> args = listOf(call.args.list(1));
    const bool ignoreStopRequests = call.args.boolean(2, false);
    const bool skipCaller = call.args.boolean(3, true);
    std::vector<std::string> skipScripts;
    for (const Dynamic& name : listOf(call.args.list(4))) skipScripts.push_back(Std::string(name));
    const std::string caller = Std::string(call.script().getGlobal("scriptName"));
    if (skipCaller && std::find(skipScripts.begin(), skipScripts.end(), caller) == skipScripts.end())
        skipScripts.push_back(caller);
    HostLookup::game().callOnLuas(function, std::span<const Dynamic>(args), ignoreStopRequests, skipScripts);
    return {};
}

Dynamic callScript(HostCall& call) {
    const std::optional<std::string> path = call.args.required(0);
    const std::string function = call.args.required(1);
    const std::vector<Dynamic> args = listOf(call.args.list(2));
    const std::optional<std::string> name = resolveScript(path);
    if (!name) return {};
    if (const std::shared_ptr<RhymbaLua> target = firstRunning(HostLookup::game(), *name)) target->call(function, args);
    return {};
}

Dynamic getGlobalFromScript(HostCall& call) {
    const std::optional<std::string> path = call.args.required(0);
    const std::string global = call.args.required(1);
    const std::optional<std::string> name = resolveScript(path);
    if (!name) return {};
    if (const std::shared_ptr<RhymbaLua> target = firstRunning(HostLookup::game(), *name))
        return target->getGlobal(global);
    return {};
}

Dynamic setGlobalFromScript(HostCall& call) {
    const std::optional<std::string> name = resolveScript(call.args.text(0));
    // A global without a name cannot be stored; the call then sets nothing.
    const std::optional<std::string> global = call.args.text(1);
    if (!name || !global) return {};
    const std::vector<std::shared_ptr<RhymbaLua>> scripts = HostLookup::game().luaArray;
    for (const std::shared_ptr<RhymbaLua>& script : scripts)
        if (script && script->scriptName == *name) script->set(*global, call.args.value(2));
    return {};
}

Dynamic isRunning(HostCall& call) {
    const std::optional<std::string> name = resolveScript(call.args.text(0));
    return Dynamic(name && firstRunning(HostLookup::game(), *name) != nullptr);
}

Dynamic addLuaScript(HostCall& call) {
    const std::optional<std::string> name = resolveScript(call.args.text(0));
    if (!name) {
        call.script().error("addLuaScript: Script doesn't exist!");
        return {};
    }
    PlayState& game = HostLookup::game();
    if (!call.args.boolean(1, false) && firstRunning(game, *name)) {
        call.script().warn("addLuaScript: The script \"" + *name + "\" is already running!");
        return {};
    }
    const std::weak_ptr<Object> song = HostLookup::songOf(game);
    auto script = std::make_shared<RhymbaLua>(*name);
    // Its onCreate may have ended the song.
    if (PlayState* running = HostLookup::stillRunning(song)) running->luaArray.push_back(std::move(script));
    return {};
}

Dynamic removeLuaScript(HostCall& call) {
    const std::optional<std::string> name = resolveScript(call.args.text(0));
    if (!name) {
        call.script().error("removeLuaScript: Script doesn't exist!");
        return {};
    }
    if (call.args.boolean(1, false)) return {};
    PlayState& game = HostLookup::game();
    size_t index = 0;
    if (firstRunning(game, *name, &index)) game.removeLuaScript(index);
    return {};
}

}  // namespace RhymbaLuaCalls
