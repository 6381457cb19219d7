#include "RhymbaLua.h"

#include <exception>
#include <optional>

#include "HScript.h"
#include "LuaBridge.h"
#include "PlayState.h"
#include "core/ClassBuilder.h"
#include "core/DynamicConvert.h"
#include "core/Log.h"
#include "core/Reflect.h"
#include "core/StringTools.h"
#include "sys/Alert.h"

RhymbaLua::RhymbaLua(const std::string& script) {
    try {
        lua = LuaBridge::newState(this);
        if (!lua) {
            trace("Error on lua script! not enough memory to start " + script);
            return;
        }
        if (!load(script)) return;
        scriptName = script;
        initHaxeModule();
        trace("lua file loaded succesfully:" + script);
        setGlobals();
        LuaBridge::registerFunctions(lua, hostFunctionTable());
        call("onCreate", {});
    } catch (const std::exception& e) {
        trace(std::string("Error on lua script! ") + e.what());
    }
}

std::shared_ptr<HScript> RhymbaLua::hscript;

void RhymbaLua::initHaxeModule() {
    if (hscript) return;
    trace("initializing haxe interp for: " + scriptName);
    hscript = std::make_shared<HScript>();
}

namespace {

// The script's own code is on the stack while one lives (a stop then waits for it to return).
struct Running {
    explicit Running(int& count) : count(count) { ++count; }
    ~Running() { --count; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    int& count;
};

bool isOfType(const Dynamic& value, RhymbaLua::ValueType type) {
    using T = RhymbaLua::ValueType;
    switch (type) {
        case T::Bool:
            return value.isBool();
        case T::Int:
            return value.isInt();
        case T::Float:
            return value.isNumber();
        case T::String:
            return value.isString();
        case T::Array:
            return Reflect::isList(value);
    }
    return false;
}

}  // namespace

bool RhymbaLua::isOfTypes(const Dynamic& value, std::initializer_list<ValueType> types) {
    for (ValueType type : types)
        if (isOfType(value, type)) return true;
    return false;
}

RhymbaLua::~RhymbaLua() {
    LuaBridge::closeState(lua);
    lua = nullptr;
}

bool RhymbaLua::load(const std::string& script) {
    LuaBridge::Outcome ran;
    {
        const Running running(running_);
        ran = LuaBridge::runFile(lua, script);
    }
    if (ran.status == 0) return true;

    // A value without a text form (a table raised as the error) still means the file did not run.
    const std::string message =
        ran.value.isString() ? ran.value.asString() : "(error object is a " + typeToString(ran.type) + " value)";
    LuaBridge::closeState(lua);
    lua = nullptr;
    trace("Error on lua script! " + message);
    Alert::show(message, "Error on lua script!");
    return false;
}

Dynamic RhymbaLua::call(const std::string& func, std::span<const Dynamic> args) {
    if (closed) return Dynamic(Function_Continue);
    lastCalledFunction = func;
    if (!lua || stopRequested_) return Dynamic(Function_Continue);
    // What the hook does may drop the last other hold on this script (it removes itself from the
    // running set): while it runs, the script must outlive its own call.
    const std::shared_ptr<Object> keep = weak_from_this().lock();
    try {
        LuaBridge::Outcome called;
        {
            const Running running(running_);
            called = LuaBridge::callGlobal(lua, func, args);
        }
        if (called.status == LuaBridge::NOT_A_FUNCTION) {
            if (called.type > LUA_TNIL)
                error("ERROR (" + func + "): attempt to call a " + typeToString(called.type) + " value");
            return Dynamic(Function_Continue);
        }
        if (called.status == LuaBridge::NO_ROOM) return Dynamic(Function_Continue);
        if (called.status != 0) error("ERROR (" + func + "): " + messageOf(called.status, called.value));
        settle();
        return called.status != 0 || called.value.isNull() ? Dynamic(Function_Continue) : called.value;
    } catch (const std::exception& e) {
        trace("ERROR (" + func + "): " + e.what());
        return Dynamic(Function_Continue);
    }
}

void RhymbaLua::set(const std::string& variable, const Dynamic& data) {
    if (!lua || stopRequested_) return;
    LuaBridge::setGlobal(lua, variable, data);
}

void RhymbaLua::stop() {
    if (!lua) return;
    // The script's own code is still on the stack (a host function it called stops it): closing
    // the state now would pull it from under the running call.
    if (running_ > 0) {
        stopRequested_ = true;
        return;
    }
    LuaBridge::closeState(lua);
    lua = nullptr;
}

void RhymbaLua::settle() {
    if (running_ == 0 && stopRequested_) {
        stopRequested_ = false;
        stop();
    }
}

bool RhymbaLua::getBool(const std::string& variable) { return lua && LuaBridge::globalIsTrue(lua, variable); }

Dynamic RhymbaLua::getGlobal(const std::string& variable) {
    if (!lua || !lua_checkstack(lua, 2)) return Dynamic();
    // Raw: this state may not be running, and a metamethod raising an error there would have no
    // protected call to land in.
    lua_pushlstring(lua, variable.data(), variable.size());
    lua_rawget(lua, LUA_GLOBALSINDEX);
    Dynamic result;
    if (lua_isnumber(lua, -1)) {
        result = Dynamic(double(lua_tonumber(lua, -1)));
    } else if (lua_type(lua, -1) == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(lua, -1, &length);
        result = Dynamic(std::string(text, length));
    } else if (lua_type(lua, -1) == LUA_TBOOLEAN) {
        result = Dynamic(lua_toboolean(lua, -1) != 0);
    }
    lua_pop(lua, 1);
    return result;
}

void RhymbaLua::luaTrace(const std::string& text, bool ignoreCheck, bool deprecated, FlxColor color) {
    if (!ignoreCheck && !getBool("luaDebugMode")) return;
    if (deprecated && !getBool("luaDeprecatedWarnings")) return;
    // The message list traces what it shows.
    if (PlayState::instance) PlayState::instance->addTextToDebug(text, color);
    else trace(text);
}

std::string RhymbaLua::getErrorMessage(int status) {
    Dynamic text;
    if (lua && lua_gettop(lua) > 0) {
        const int type = lua_type(lua, -1);
        if (type == LUA_TSTRING || type == LUA_TNUMBER) text = Dynamic(std::string(lua_tostring(lua, -1)));
        lua_pop(lua, 1);
    }
    return messageOf(status, text);
}

std::string RhymbaLua::messageOf(int status, const Dynamic& text) {
    const std::string message = text.isString() ? StringTools::trim(text.asString()) : std::string();
    if (!message.empty()) return message;
    switch (status) {
        case 2:
            return "Runtime Error";
        case 4:
            return "Memory Allocation Error";
        case 5:
            return "Critical Error";
        default:
            return "Unknown Error";
    }
}

std::string RhymbaLua::typeToString(int type) {
    switch (type) {
        case LUA_TBOOLEAN:
            return "boolean";
        case LUA_TNUMBER:
            return "number";
        case LUA_TSTRING:
            return "string";
        case LUA_TTABLE:
            return "table";
        case LUA_TFUNCTION:
            return "function";
        default:
            return type <= LUA_TNIL ? "nil" : "unknown";
    }
}

REFLECT_CLASS(RhymbaLua, "RhymbaLua")
    .field(REFLECTED(RhymbaLua::camTarget))
    .field(REFLECTED(RhymbaLua::scriptName))
    .field(REFLECTED(RhymbaLua::closed))
    .field(REFLECTED(RhymbaLua::lastCalledFunction))
    .staticProperty(
        "Function_Stop", +[]() { return RhymbaLua::Function_Stop; }, nullptr)
    .staticProperty(
        "Function_Continue", +[]() { return RhymbaLua::Function_Continue; }, nullptr)
    .staticProperty(
        "Function_StopLua", +[]() { return RhymbaLua::Function_StopLua; }, nullptr)
    .methodFn("call", 2,
              [](RhymbaLua& self, std::vector<Dynamic>& a) {
                  std::vector<Dynamic> args;
                  if (a.size() > 1 && a[1].isArray()) args = a[1].asArray();
                  return self.call(a.empty() ? std::string() : a[0].toString(), args);
              })
    .methodFn("set", 2,
              [](RhymbaLua& self, std::vector<Dynamic>& a) {
                  a.resize(2);
                  self.set(a[0].toString(), a[1]);
                  return Dynamic();
              })
    .method(REFLECTED(RhymbaLua::stop))
    .method(REFLECTED(RhymbaLua::getBool))
    .methodFn("luaTrace", 4, [](RhymbaLua& self, std::vector<Dynamic>& a) {
        a.resize(4);
        self.luaTrace(a[0].toString(), a[1].toBool(), a[2].toBool(),
                      a[3].isNull() ? FlxColor(FlxColor::WHITE) : FlxColor(uint32_t(a[3].toInt())));
        return Dynamic();
    });
