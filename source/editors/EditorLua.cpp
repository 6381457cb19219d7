#include "editors/EditorLua.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "ClientPrefs.h"
#include "Conductor.h"
#include "CoolUtil.h"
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

// The walk of the property functions: every piece but the last read on the value reached so far.
Dynamic holderOf(const std::vector<std::string>& parts) {
    Dynamic object = testPlay();
    for (size_t i = 0; i + 1 < parts.size(); ++i) object = Reflect::getProperty(object, parts[i]);
    return object;
}

Dynamic getProperty(const HostArgs& args) {
    const std::string path = args.text(0, "");
    if (path.find('.') == std::string::npos) return Reflect::getProperty(testPlay(), path);
    const std::vector<std::string> parts = CoolUtil::split(path, '.');
    return Reflect::getProperty(holderOf(parts), parts.back());
}

Dynamic setProperty(const HostArgs& args) {
    const std::string path = args.text(0, "");
    if (path.find('.') == std::string::npos) {
        Reflect::setProperty(testPlay(), path, args.value(1));
    } else {
        const std::vector<std::string> parts = CoolUtil::split(path, '.');
        Reflect::setProperty(holderOf(parts), parts.back(), args.value(1));
    }
    return {};
}

Dynamic getPropertyFromGroup(const HostArgs& args) {
    const std::string group = args.text(0, "");
    const int index = args.integer(1);
    const Dynamic& field = args.value(2);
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

Dynamic setPropertyFromGroup(const HostArgs& args) {
    const int index = args.integer(1);
    const Dynamic& field = args.value(2);
    const Dynamic& value = args.value(3);
    const Dynamic container = groupOf(args.text(0, ""));
    if (auto* members = dynamicPtr<FlxGroupBase>(container)) {
        if (const std::shared_ptr<FlxBasic> member = members->basicAt(index))
            Reflect::setProperty(dynamicOf(member), Std::string(field), value);
        return {};
    }
    const Dynamic entry = Reflect::index(container, index);
    if (entry.isNull()) return {};
    if (field.isInt()) Reflect::setIndex(entry, field.asInt(), value);
    else Reflect::setProperty(entry, Std::string(field), value);
    return {};
}

Dynamic removeFromGroup(const HostArgs& args) {
    const std::string group = args.text(0, "");
    HostLookup::removeAt(groupOf(group), args.integer(1), args.boolean(2), group);
    return {};
}

Dynamic getColorFromHex(const HostArgs& args) { return Dynamic(int(parseScriptColor(args.text(0)))); }

Dynamic setGraphicSize(const HostArgs& args) {
    if (const std::shared_ptr<FlxSprite> sprite = spriteMember(args.text(0, ""))) {
        sprite->setGraphicSize(args.integer(1), args.integer(2));
        sprite->updateHitbox();
    }
    return {};
}

Dynamic scaleObject(const HostArgs& args) {
    if (const std::shared_ptr<FlxSprite> sprite = spriteMember(args.text(0, ""))) {
        sprite->scale.set(args.number(1), args.number(2));
        sprite->updateHitbox();
    }
    return {};
}

Dynamic updateHitbox(const HostArgs& args) {
    if (const std::shared_ptr<FlxSprite> sprite = spriteMember(args.text(0, ""))) sprite->updateHitbox();
    return {};
}

constexpr PlainHostRow ROWS[] = {
    {"getProperty", getProperty},
    {"setProperty", setProperty},
    {"getPropertyFromGroup", getPropertyFromGroup},
    {"setPropertyFromGroup", setPropertyFromGroup},
    {"removeFromGroup", removeFromGroup},
    {"getColorFromHex", getColorFromHex},
    {"setGraphicSize", setGraphicSize},
    {"scaleObject", scaleObject},
    {"updateHitbox", updateHitbox},
};

}  // namespace

std::span<const PlainHostRow> editorHostFunctionTable() { return ROWS; }

EditorLua::EditorLua(const std::string& script) {
    try {
        lua = LuaBridge::newState(nullptr);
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
    int status = LUA_ERRFILE;
    if (const std::optional<std::string> source = FileSystem::getText(script)) {
        status = luaL_loadbuffer(lua, source->data(), source->size(), ("@" + script).c_str());
    } else {
        lua_pushstring(lua, ("cannot open " + script).c_str());
    }
    if (status == 0) {
        LuaBridge::Guarded guard(lua);
        status = lua_pcall(lua, 0, 0, 0);
    }
    if (status == 0) return true;

    // An error value without a text form still means the file did not run to its end.
    const int type = lua_type(lua, -1);
    const std::string message = type == LUA_TSTRING || type == LUA_TNUMBER
                                    ? std::string(lua_tostring(lua, -1))
                                    : "(error object is a " + std::string(lua_typename(lua, type)) + " value)";
    stop();
    Alert::show(message, "Error on .LUA script!");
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
    set("songName", chartField("song"));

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
    lua_State* L = lua;
    const int top = lua_gettop(L);
    if (!lua_checkstack(L, int(args.size()) + 1)) return Dynamic(Function_Continue);
    LuaBridge::getGlobal(L, event);
    for (const Dynamic& arg : args) LuaBridge::push(L, arg);
    int status = 0;
    {
        LuaBridge::Guarded guard(L);
        status = lua_pcall(L, int(args.size()), 1, 0);
    }
    // A note-type script's own failure (a missing "onCreate" included) is not shown anywhere.
    if (status != 0) {
        lua_settop(L, top);
        return Dynamic(Function_Continue);
    }
    Dynamic result(Function_Continue);
    if (resultIsAllowed(L, -1)) result = LuaBridge::read(L, -1, -1);
    lua_settop(L, top);
    return result;
}

void EditorLua::set(const std::string& variable, const Dynamic& data) {
    if (!lua) return;
    LuaBridge::push(lua, data);
    LuaBridge::setGlobal(lua, variable);
}

void EditorLua::stop() {
    if (!lua) return;
    LuaBridge::closeState(lua);
    lua = nullptr;
}

bool EditorLua::getBool(const std::string& variable) {
    if (!lua) return false;
    LuaBridge::getGlobal(lua, variable);
    std::string text;
    switch (lua_type(lua, -1)) {
        case LUA_TBOOLEAN:
            text = lua_toboolean(lua, -1) ? "true" : "false";
            break;
        case LUA_TSTRING:
        case LUA_TNUMBER: {
            size_t length = 0;
            const char* chars = lua_tolstring(lua, -1, &length);
            text.assign(chars, length);
            break;
        }
        default:
            break;
    }
    lua_pop(lua, 1);
    return text == "true";
}

bool EditorLua::resultIsAllowed(lua_State* state, int index) {
    switch (lua_type(state, index)) {
        case LUA_TNIL:
        case LUA_TBOOLEAN:
        case LUA_TNUMBER:
        case LUA_TSTRING:
        case LUA_TTABLE:
            return true;
        default:
            return false;
    }
}

// The Lua state itself has no value outside Lua, so `lua` and `resultIsAllowed` are not reached
// by name.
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
