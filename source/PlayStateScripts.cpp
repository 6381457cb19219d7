// The gameplay state: the bridge to its scripts and runtime shaders.

#include "PlayState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "ClientPrefs.h"
#include "DebugLuaText.h"
#include "ModchartSprite.h"
#include "ModchartText.h"
#include "Paths.h"
#include "PlayStateInternal.h"
#include "RhymbaLua.h"
#include "RhymbaLuaCall.h"
#include "core/Log.h"
#include "core/ReadableLine.h"
#include "core/StringTools.h"
#include "flixel/FlxObject.h"
#include "flixel/shaders/FlxRuntimeShader.h"
#include "sys/FileSystem.h"

using namespace PlayStateInternal;

// Folders are visited in the order given and the first file of a name wins: if two folders both
// hold "a.lua", the one in the earlier folder is loaded and the later one is passed over. The path
// is folder plus name with nothing between them, so a folder must come with its closing slash.
void PlayState::startScriptsIn(const std::vector<std::string>& folders) {
    std::vector<std::string> started;
    for (const std::string& folder : folders) {
        if (!FileSystem::isDirectory(folder)) continue;
        for (const std::string& name : FileSystem::readDirectory(folder)) {
            if (!StringTools::endsWith(name, ".lua") ||
                std::find(started.begin(), started.end(), name) != started.end())
                continue;
            luaArray.push_back(std::make_shared<RhymbaLua>(folder + name));
            started.push_back(name);
        }
    }
}

// Uses the group's own index, which pushes the group one place up so that it is drawn over the
// object. A null group, or one that is not in the state, makes the object go on top instead.
void PlayState::insertBelow(const std::shared_ptr<FlxBasic>& group, const std::shared_ptr<FlxBasic>& obj) {
    if (!obj) return;
    const int index = group ? indexOfBasic(group) : -1;
    if (index >= 0) insert(index, obj);
    else add(obj);
}

void PlayState::addBehindGF(const std::shared_ptr<FlxBasic>& obj) { insertBelow(gfGroup, obj); }

void PlayState::addBehindBF(const std::shared_ptr<FlxBasic>& obj) { insertBelow(boyfriendGroup, obj); }

void PlayState::addBehindDad(const std::shared_ptr<FlxBasic>& obj) { insertBelow(dadGroup, obj); }

// Returns the last answer that counts, or Function_Continue if there was none. Zero does not count
// but null does: answers of Continue, 5 and 0 give 5, while 5 and then null give null.
Dynamic PlayState::callOnLuas(HookName event, std::span<const Dynamic> args, bool ignoreStops,
                              const std::vector<std::string>& exclusions) {
    const HookName hook = event.numbered();
    Dynamic returnVal(RhymbaLua::Function_Continue);
    // A hook may load or remove scripts: the list is read by position, its length each time, and
    // a removal before the current place moves the place back with it.
    ScriptPass pass{0, scriptPass_};
    // Nested calls form a chain through outer, with the innermost pass on top. removeLuaScript
    // walks that chain to correct the position of every pass in progress.
    scriptPass_ = &pass;
    // The pass lives on this call's stack, so the pointer to it must be taken back however the
    // function is left, by return or by exception.
    struct Leave {
        ScriptPass*& top;
        ScriptPass* outer;
        ~Leave() { top = outer; }
    } leave{scriptPass_, pass.outer};
    Dynamic myValue;
    while (pass.next < luaArray.size()) {
        // Not held here: a script keeps itself alive through its own call once it calls a host
        // function (the only way it can be dropped).
        RhymbaLua* script = luaArray[pass.next++].get();
        if (!script) continue;
        if (!exclusions.empty() &&
            std::find(exclusions.begin(), exclusions.end(), script->scriptName) != exclusions.end())
            continue;
        if (!script->runHook(hook, args, myValue) || isCode(myValue, RhymbaLua::Function_Continue)) continue;
        // The stop is tested before the answer is stored, so the result stays what earlier scripts
        // gave. With ignoreStops the stop code is weighed like another value.
        if (isCode(myValue, RhymbaLua::Function_StopLua) && !ignoreStops) break;
        if (myValue.isNull() || !myValue.isNumber() || myValue.toFloat() != 0) returnVal = myValue;
    }
    return returnVal;
}

// A pass has already stepped beyond the script it is running. If script 2 removes itself, next
// goes from 3 back to 2, where the following script now sits; without this that script would be
// skipped.
void PlayState::removeLuaScript(size_t index) {
    if (index >= luaArray.size()) return;
    // This copy keeps the script alive after the erase, so stop() runs last, when the list and the
    // passes already agree.
    const std::shared_ptr<RhymbaLua> script = luaArray[index];
    luaArray.erase(luaArray.begin() + std::ptrdiff_t(index));
    for (ScriptPass* pass = scriptPass_; pass; pass = pass->outer)
        if (index < pass->next) --pass->next;
    if (script) script->stop();
}

// Reads and sets the flag in one step: true for the first caller with this song, false afterwards.
bool PlayState::takeScriptAlert() { return !std::exchange(chosenSong_->scriptAlertShown, true); }

std::shared_ptr<DebugLuaText> PlayState::newestDebugLine() const {
    return luaDebugGroup && luaDebugGroup->length() > 0 ? luaDebugGroup->members[0] : nullptr;
}

void PlayState::writeDebugLineCount() {
    if (const std::shared_ptr<DebugLuaText> newest = newestDebugLine(); newest && countOwedAt(newest->times)) {
        trace(countedLine(newest->message, newest->times));
        // Written once: the run is over for the log.
        newest->times = 1;
    }
}

void PlayState::addTextToDebug(const std::string& text, FlxColor color) {
    const std::string line = readableLine(text);
    // The same line again right after itself (a hook failing every frame) is counted on the line
    // shown, and traced with its count only at every thousandth time and once the run is over.
    const std::shared_ptr<DebugLuaText> newest = newestDebugLine();
    if (newest && newest->message == line && newest->color == color) {
        const std::string counted = countedLine(newest->message, ++newest->times);
        if (countWrittenAt(newest->times)) trace(counted);
        newest->setText(counted);
        newest->disableTime = 6;
        newest->alpha = 1;
        return;
    }
    writeDebugLineCount();
    trace(line);
    // Without a group the line has still reached the log; just the display is left out.
    if (!luaDebugGroup) return;
    luaDebugGroup->forEachAlive([](const std::shared_ptr<DebugLuaText>& line) { line->y += 20; });
    // With 35 lines shown, the one at index 34 goes before the new one enters, which holds the
    // display at 35.
    if (luaDebugGroup->length() > 34) {
        const std::shared_ptr<DebugLuaText> oldest = luaDebugGroup->members[34];
        if (oldest) {
            oldest->destroy();
            luaDebugGroup->remove(oldest, true);
        }
    }
    // Index 0 is what newestDebugLine reads and what makes the last index the oldest line.
    luaDebugGroup->insert(0, std::make_shared<DebugLuaText>(line, luaDebugGroup, color));
}

// Never returns null: with shaders off or sources not found, the caller gets a default-built
// shader. Each call makes a new object, while the source text is shared through runtimeShaders.
std::shared_ptr<FlxRuntimeShader> PlayState::createRuntimeShader(const std::string& name) {
    if (!ClientPrefs::shaders) return std::make_shared<FlxRuntimeShader>();
    if (!runtimeShaders.count(name) && !initLuaShader(name)) return std::make_shared<FlxRuntimeShader>();
    // The entry exists by now, so this lookup adds nothing. Its order is fragment then vertex, as
    // initLuaShader stores them.
    const std::vector<std::optional<std::string>>& sources = runtimeShaders[name];
    const std::optional<std::string> fragment = sources.size() > 0 ? sources[0] : std::nullopt;
    const std::optional<std::string> vertex = sources.size() > 1 ? sources[1] : std::nullopt;
    return std::make_shared<FlxRuntimeShader>(fragment, vertex);
}

void PlayState::setOnLuas(const std::string& variable, const Dynamic& arg) {
    for (size_t i = 0; i < luaArray.size(); ++i)
        if (luaArray[i]) luaArray[i]->set(variable, arg);
}

// Sprites win over texts and texts over variables when a tag is used twice. A variable that does
// not hold a FlxSprite counts as not found.
Dynamic PlayState::getLuaObject(const std::string& tag, bool text) {
    if (auto it = modchartSprites.find(tag); it != modchartSprites.end()) return dynamicOf(it->second);
    if (text)
        if (auto it = modchartTexts.find(tag); it != modchartTexts.end()) return dynamicOf(it->second);
    if (auto it = variables.find(tag); it != variables.end())
        if (dynamicShared<FlxSprite>(it->second)) return it->second;
    return Dynamic();
}

// True means the sources are in runtimeShaders. A failed search is not remembered, so the next
// call looks again.
bool PlayState::initLuaShader(const std::string& name, int glslVersion) {
    (void)glslVersion;
    if (!ClientPrefs::shaders) return false;
    if (runtimeShaders.count(name)) return true;
    std::optional<Paths::ShaderSources> sources = Paths::modShaderSources(name);
    if (!sources) return false;
    runtimeShaders[name] = {sources->fragment, sources->vertex};
    return true;
}
