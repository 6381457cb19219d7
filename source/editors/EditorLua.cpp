#include "editors/EditorLua.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "ClientPrefs.h"
#include "Conductor.h"
#include "DiscordClient.h"
#include "LuaBridge.h"
#include "PlayStateInternal.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/DynamicConvert.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/Std.h"
#include "editors/EditorPlayState.h"
#include "flixel/FlxSprite.h"
#include "flixel/group/FlxTypedGroup.h"
#include "flixel/sound/FlxSound.h"
#include "flixel/sound/FlxSoundFrontEnd.h"
#include "flixel/system/FlxG.h"
#include "sys/Alert.h"
#include "sys/FileSystem.h"

namespace {

// Every lookup starts at the running test play; without one there is nothing to reach.
Dynamic testPlay() { return dynamicOfInstance(EditorPlayState::instance); }

// A group function's container: one member of the test play, which must name something.
Dynamic groupOf(const std::string& group) {
    Dynamic container = Reflect::getProperty(testPlay(), group);
    if (container.isNull()) throw DynamicError(group + " is not a member of the test play");
    return container;
}

// A direct member of the test play holding a sprite; a dotted name reaches nothing.
std::shared_ptr<FlxSprite> spriteMember(const std::string& name) {
    if (name.find('.') != std::string::npos) return nullptr;
    return dynamicShared<FlxSprite>(Reflect::getProperty(testPlay(), name));
}

// The test play's paths start at the test play itself and read plain members: it has no tags,
// script values or running screen for a path to start at.
HostLookup::PathEnd testPlayPath(const std::string& path) {
    return HostLookup::holderFrom(testPlay(), path, HostLookup::plainMember);
}

Dynamic getProperty(HostCall& call) {
    const HostLookup::PathEnd end = testPlayPath(call.args.text(0, ""));
    return Reflect::getProperty(end.holder, end.last);
}

Dynamic setProperty(HostCall& call) {
    const std::string path = call.args.text(0, "");
    const HostLookup::PathEnd end = testPlayPath(path);
    try {
        Reflect::setProperty(end.holder, end.last, call.args.value(1));
    } catch (const WriteRefused& refused) {
        // As in a song: the script goes on, only the write is dropped.
        HostLookup::tellRefused(call, path, call.args.value(1), refused);
    }
    return {};
}

Dynamic getPropertyFromGroup(HostCall& call) {
    const std::string group = call.args.text(0, "");
    const int index = call.args.integer(1);
    const Dynamic& field = call.args.value(2);
    const Dynamic container = groupOf(group);
    // A member past the end reads as nothing: a note type's onCreate may look into a group the
    // test play has not filled yet.
    if (auto* members = dynamicPtr<FlxGroupBase>(container))
        return Reflect::getProperty(dynamicOf(members->basicAt(index)), Std::string(field));
    const Dynamic entry = Reflect::index(container, index);
    if (entry.isNull()) return {};
    if (field.isInt()) return Reflect::index(entry, field.asInt());
    return Reflect::getProperty(entry, Std::string(field));
}

Dynamic setPropertyFromGroup(HostCall& call) {
    const std::string group = call.args.text(0, "");
    const int index = call.args.integer(1);
    const Dynamic& field = call.args.value(2);
    const Dynamic& value = call.args.value(3);
    const Dynamic container = groupOf(group);
    try {
        if (auto* members = dynamicPtr<FlxGroupBase>(container)) {
            if (const std::shared_ptr<FlxBasic> member = members->basicAt(index))
                Reflect::setProperty(dynamicOf(member), Std::string(field), value);
            return {};
        }
        const Dynamic entry = Reflect::index(container, index);
        if (entry.isNull()) return {};
        if (field.isInt()) Reflect::setIndex(entry, field.asInt(), value);
        else Reflect::setProperty(entry, Std::string(field), value);
    } catch (const WriteRefused& refused) {
        HostLookup::tellRefused(call, group + "[" + std::to_string(index) + "]." + Std::string(field), value, refused);
    }
    return {};
}

Dynamic removeFromGroup(HostCall& call) {
    const std::string group = call.args.text(0, "");
    HostLookup::removeAt(groupOf(group), call.args.integer(1), call.args.boolean(2), group);
    return {};
}

Dynamic setGraphicSize(HostCall& call) {
    if (const std::shared_ptr<FlxSprite> sprite = spriteMember(call.args.text(0, ""))) {
        sprite->setGraphicSize(call.args.integer(1), call.args.integer(2));
        sprite->updateHitbox();
    }
    return {};
}

Dynamic scaleObject(HostCall& call) {
    if (const std::shared_ptr<FlxSprite> sprite = spriteMember(call.args.text(0, ""))) {
        sprite->scale.set(call.args.number(1), call.args.number(2));
        sprite->updateHitbox();
    }
    return {};
}

Dynamic updateHitbox(HostCall& call) {
    if (const std::shared_ptr<FlxSprite> sprite = spriteMember(call.args.text(0, ""))) sprite->updateHitbox();
    return {};
}

constexpr HostRow ROWS[] = {
    {"getProperty", getProperty, "path"},
    {"setProperty", setProperty, "path, value"},
    {"getPropertyFromGroup", getPropertyFromGroup, "group, index, field"},
    {"setPropertyFromGroup", setPropertyFromGroup, "group, index, field, value"},
    {"removeFromGroup", removeFromGroup, "group, index, keepObject"},
    {"getColorFromHex", RhymbaLuaUtil::getColorFromHex, "color"},
    {"setGraphicSize", setGraphicSize, "obj, width, height, updateHitbox"},
    {"scaleObject", scaleObject, "obj, scaleX, scaleY, updateHitbox"},
    {"updateHitbox", updateHitbox, "obj"},
};

}  // namespace

std::span<const HostRow> editorHostFunctionTable() { return ROWS; }

EditorLua::EditorLua(const std::string& script) {
    try {
        const EditorPlayState* play = EditorPlayState::instance;
        lua = LuaBridge::newState(nullptr, play ? play->scriptMemory : nullptr);
        if (!lua) {
            trace("Error on .LUA script! not enough memory to start " + script);
            return;
        }
        if (!load(script)) return;
        trace("Lua file loaded succesfully:" + script);
        setGlobals();
        LuaBridge::registerFunctions(lua, editorHostFunctionTable());
        DiscordClient::addLuaCallbacks(lua);
        call("onCreate", {});
    } catch (const std::exception& e) {
        trace(std::string("Error on .LUA script! ") + e.what());
    }
}

EditorLua::~EditorLua() { stop(); }

bool EditorLua::load(const std::string& script) {
    const LuaBridge::Outcome ran = LuaBridge::runFile(lua, script);
    if (ran.status == 0) return true;

    // An error value without a text form still means the file did not run to its end. Its kind
    // is named as Lua names it, where the song scripts' host has its own words.
    const std::string message = ran.value.isString()
                                    ? ran.value.asString()
                                    : "(error object is a " + std::string(lua_typename(lua, ran.type)) + " value)";
    stop();
    Alert::show(message, "Error on .LUA script!", true);
    trace("Error on .LUA script! " + message);
    return false;
}

void EditorLua::setGlobals() {
    using PlayStateInternal::chartField;
    set("Function_Stop", Dynamic(Function_Stop));
    set("Function_Continue", Dynamic(Function_Continue));
    set("inChartEditor", Dynamic(true));

    set("curBpm", Dynamic(Conductor::bpm));
    set("bpm", chartField("bpm"));
    set("scrollSpeed", chartField("speed"));
    set("crochet", Dynamic(Conductor::crochet));
    set("stepCrochet", Dynamic(Conductor::stepCrochet));
    const std::shared_ptr<FlxSound> music = FlxG::sound ? FlxG::sound->music : nullptr;
    set("songLength", music ? Dynamic(music->length()) : Dynamic());
    set("songName", PlayStateInternal::chartTextGlobal("song"));

    set("screenWidth", Dynamic(FlxG::width));
    set("screenHeight", Dynamic(FlxG::height));

    for (int i = 0; i < 4; ++i) {
        const std::string column = std::to_string(i);
        set("defaultPlayerStrumX" + column, Dynamic(0));
        set("defaultPlayerStrumY" + column, Dynamic(0));
        set("defaultOpponentStrumX" + column, Dynamic(0));
        set("defaultOpponentStrumY" + column, Dynamic(0));
    }

    set("downscroll", Dynamic(ClientPrefs::downScroll));
    set("middlescroll", Dynamic(ClientPrefs::middleScroll));
}

Dynamic EditorLua::call(const std::string& event, std::span<const Dynamic> args) {
    if (!lua) return Dynamic(Function_Continue);
    // A note-type script's own failure (a missing "onCreate" included) is not shown anywhere, and
    // unlike a song hook's, a nil answer stays nil.
    const LuaBridge::Outcome called = LuaBridge::callGlobal(lua, event, args);
    if (called.status != 0) return Dynamic(Function_Continue);
    return called.value;
}

void EditorLua::set(const std::string& variable, const Dynamic& data) {
    if (lua) LuaBridge::setGlobal(lua, variable, data);
}

void EditorLua::stop() {
    if (!lua) return;
    LuaBridge::closeState(lua);
    lua = nullptr;
}

bool EditorLua::getBool(const std::string& variable) { return lua && LuaBridge::globalIsTrue(lua, variable); }

// The Lua state itself has no value outside Lua, so `lua` is not reached by name.
REFLECT_CLASS(EditorLua, "editors.EditorLua")
    .staticProperty(
        "Function_Stop", +[] { return EditorLua::Function_Stop; }, nullptr)
    .staticProperty(
        "Function_Continue", +[] { return EditorLua::Function_Continue; }, nullptr)
    .methodFn("call", 2,
              [](EditorLua& self, std::vector<Dynamic>& a) {
                  const Dynamic& args = argAt(a, 1);
                  const std::vector<Dynamic> list = args.isArray() ? args.asArray() : std::vector<Dynamic>();
                  return self.call(argAt(a, 0).toString(), list);
              })
    .method(REFLECTED(EditorLua::set))
    .method(REFLECTED(EditorLua::stop))
    .method(REFLECTED(EditorLua::getBool));
