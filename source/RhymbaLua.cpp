#include "RhymbaLua.h"

#include <exception>
#include <optional>
#include <utility>

#include "HScript.h"
#include "LuaBridge.h"
#include "LuaLibraries.h"
#include "PlayState.h"
#include "RhymbaLuaCall.h"
#include "core/ClassBuilder.h"
#include "core/DynamicArgs.h"
#include "core/DynamicConvert.h"
#include "core/Log.h"
#include "core/ReadableLine.h"
#include "core/Reflect.h"
#include "core/StringTools.h"
#include "flixel/FlxSprite.h"
#include "flixel/shaders/FlxRuntimeShader.h"
#include "flixel/system/FlxCamera.h"
#include "sys/Alert.h"

RhymbaLua::RhymbaLua(const std::string& script) {
    try {
        lua = LuaBridge::newState(this, PlayState::instance ? PlayState::instance->scriptMemory : nullptr);
        if (!lua) {
            trace("Error on lua script! not enough memory to start " + script);
            return;
        }
        guarded_ = LuaBridge::guardCount(lua);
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
    writeLoggedCounts();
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
    guarded_ = nullptr;
    // Every failure is a red line over the song, whatever a script's luaDebugMode: the file that
    // failed has none, and the player learns why the script is missing when no alert says so.
    const std::string line = "Error on lua script! " + message;
    if (PlayState::instance) PlayState::instance->addTextToDebug(line, FlxColor::RED);
    else trace(line);
    // The alert waits for the player: many broken scripts, or a script starting a broken file
    // again and again, would hold the game behind alert after alert. One for the song the player chose.
    if (PlayState::instance && !PlayState::instance->takeScriptAlert()) return false;
    Alert::show(message, "Error on lua script!", true);
    return false;
}

Dynamic RhymbaLua::call(HookName hook, std::span<const Dynamic> args) {
    Dynamic answer;
    if (runHook(hook, args, answer)) return answer;
    return Dynamic(Function_Continue);
}

bool RhymbaLua::runHookFully(HookName hook, std::span<const Dynamic> args, Dynamic& answer) {
    const std::string_view func = hook.text();
    lua_State* L = lua;
    // Outside the script's own calls nothing is left on its stack.
    const int top = running_ > 0 ? lua_gettop(L) : 0;
    try {
        // Outside any call the state has the room Lua promises a C function; a call nested in
        // one of this script's own host calls may not.
        if ((running_ > 0 || args.size() + 2 > LUA_MINSTACK) && !lua_checkstack(L, int(args.size()) + 2)) return false;
        const int slot = hook.slot();
        const bool firstCall = slot >= 0 && hookKeys_[size_t(slot)] == 0;
        if (const int key = hookKey(hook); key > 0) LuaBridge::getGlobal(L, key);
        else LuaBridge::getGlobal(L, func);
        const int type = lua_type(L, -1);
        if (type != LUA_TFUNCTION) {
            lua_settop(L, top);
            if (type > LUA_TNIL) notAFunction(func, type);
            return false;
        }
        if (firstCall) {
            // Looked at once, as the hook is first called: what it checks allocates in the state.
            LuaBridge::Guarded guard(guarded_);
            LuaLibraries::interpretIfSmall(L, -1);
        }
        for (const Dynamic& arg : args) LuaBridge::push(L, arg);
        int status = 0;
        ++running_;
        {
            LuaBridge::Guarded guard(guarded_);
            status = lua_pcall(L, int(args.size()), LUA_MULTRET, 0);
        }
        --running_;
        return endHook(func, status, top, answer);
    } catch (const std::exception& e) {
        trace("ERROR (" + std::string(func) + "): " + e.what());
        if (lua) lua_settop(L, top);
        return false;
    }
}

bool RhymbaLua::endHook(std::string_view func, int status, int top, Dynamic& answer) {
    // The hold the hook's host functions took; released last, once nothing of this script is
    // touched any more.
    std::shared_ptr<Object> keep;
    if (running_ == 0 && hold_) keep = std::move(hold_);
    lua_State* L = lua;
    try {
        Dynamic result;
        if (status != 0) {
            const std::string message = getErrorMessage(status);
            lua_settop(L, top);
            hookFailed(func, message);
        } else if (lua_gettop(L) > top) {
            // The first result is the answer.
            if (lua_type(L, top + 1) != LUA_TNIL) result = LuaBridge::read(L, top + 1, -1);
            lua_settop(L, top);
        }
        settle();
        if (result.isNull()) return false;
        answer = std::move(result);
        return true;
    } catch (const std::exception& e) {
        trace("ERROR (" + std::string(func) + "): " + e.what());
        if (lua) lua_settop(L, top);
        return false;
    }
}

void RhymbaLua::notAFunction(std::string_view func, int type) {
    try {
        hookFailed(func, "attempt to call a " + typeToString(type) + " value");
    } catch (const std::exception& e) {
        trace("ERROR (" + std::string(func) + "): " + e.what());
    }
}

void RhymbaLua::hookFailed(std::string_view func, const std::string& message) {
    const std::string line = "ERROR (" + std::string(func) + "): " + LuaBridge::placeOfHostError(lua, message);
    // A failure told nowhere looks like success: the log has every one, the screen those of a
    // script in luaDebugMode.
    if (getBool("luaDebugMode")) luaTrace(line, {.asWritten = true}, FlxColor::RED);
    else logLine(line);
}

namespace {

// How many different lines a script's log counts at once; lines past them are written each time.
constexpr size_t COUNTED_LINES = 64;

}  // namespace

void RhymbaLua::logLine(const std::string& text) {
    std::string line = readableLine(text);
    for (auto& [seen, times] : logged_)
        if (seen == line) {
            if (countWrittenAt(++times)) trace(countedLine(seen, times));
            return;
        }
    trace(line);
    if (logged_.size() < COUNTED_LINES) logged_.emplace_back(std::move(line), 1);
}

void RhymbaLua::writeLoggedCounts() {
    for (const auto& [line, times] : logged_)
        if (countOwedAt(times)) trace(countedLine(line, times));
    logged_.clear();
}

int RhymbaLua::hookKey(HookName name) {
    const int slot = name.slot();
    if (slot < 0) return 0;
    int& key = hookKeys_[size_t(slot)];
    if (key == 0) key = LuaBridge::internName(lua, name.text());
    return key;
}

void RhymbaLua::holdWhileRunning() {
    if (running_ > 0 && !hold_) hold_ = weak_from_this().lock();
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
    hookKeys_.fill(0);
    guarded_ = nullptr;
}

void RhymbaLua::settle() {
    if (running_ == 0 && stopRequested_) {
        stopRequested_ = false;
        stop();
    }
}

bool RhymbaLua::getBool(const std::string& variable) { return lua && LuaBridge::globalIsTrue(lua, variable); }

Dynamic RhymbaLua::getGlobal(const std::string& variable) {
    // Raw (the bridge's reads): this state may not be running, and a metamethod raising an error
    // there would have no protected call to land in.
    return lua ? LuaBridge::readGlobal(lua, variable) : Dynamic();
}

void RhymbaLua::luaTrace(const std::string& text, LuaTraceRule rule, FlxColor color) {
    if (!rule.always && !getBool("luaDebugMode")) return;
    if (rule.deprecation && !getBool("luaDeprecatedWarnings")) return;
    // An author reading a host function's line needs to know which call of which script it is
    // about, as Lua's own errors say.
    const std::string line = rule.asWritten ? text : LuaBridge::hostCallPlace(lua) + text;
    // The message list traces what it shows.
    if (PlayState::instance) PlayState::instance->addTextToDebug(line, color);
    else trace(readableLine(line));
}

std::string RhymbaLua::getErrorMessage(int status) {
    Dynamic text;
    if (lua && lua_gettop(lua) > 0) {
        text = LuaBridge::failure(lua, status).value;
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
    .methodFn("luaTrace", 4,
              [](RhymbaLua& self, std::vector<Dynamic>& a) {
                  a.resize(4);
                  // Inline code's own words, as debugPrint's.
                  self.luaTrace(a[0].toString(),
                                {.always = a[1].toBool(), .deprecation = a[2].toBool(), .asWritten = true},
                                a[3].isNull() ? FlxColor(FlxColor::WHITE) : FlxColor(uint32_t(a[3].toInt())));
                  return Dynamic();
              })
    .method(REFLECTED(RhymbaLua::getErrorMessage))
    .method(REFLECTED(RhymbaLua::initHaxeModule))
    .method(REFLECTED(RhymbaLua::initLuaShader), 120)
    .staticField(REFLECTED(RhymbaLua::hscript))
    .staticMethod(REFLECTED(RhymbaLua::typeToString))
    .staticMethod(REFLECTED(RhymbaLua::getInstance))
    .staticMethod(REFLECTED(RhymbaLua::getObjectDirectly), true)
    .staticMethod(REFLECTED(RhymbaLua::getPropertyLoopThingWhatever), true, true)
    .staticMethod(REFLECTED(RhymbaLua::getVarInArray))
    .staticMethod(REFLECTED(RhymbaLua::setVarInArray))
    .staticMethod(REFLECTED(RhymbaLua::getGroupStuff))
    .staticMethod(REFLECTED(RhymbaLua::setGroupStuff))
    .staticMethod(REFLECTED(RhymbaLua::getTextObject))
    .staticMethod(REFLECTED(RhymbaLua::loadFrames))
    .staticMethod(REFLECTED(RhymbaLua::addAnimByIndices), 24, false)
    .staticMethod(REFLECTED(RhymbaLua::resetSpriteTag))
    .staticMethod(REFLECTED(RhymbaLua::resetTextTag))
    .staticMethod(REFLECTED(RhymbaLua::cameraFromString))
    .staticMethod(REFLECTED(RhymbaLua::blendModeFromString))
    .staticMethod(REFLECTED(RhymbaLua::tweenShit))
    .staticMethod(REFLECTED(RhymbaLua::cancelTween))
    .staticMethod(REFLECTED(RhymbaLua::cancelTimer))
    .staticMethod(REFLECTED(RhymbaLua::getFlxEaseByString))
    .staticMethod(REFLECTED(RhymbaLua::getShader))
    // Kinds by name: "Bool", "Int", "Float", "String", "Array".
    .staticMethodFn("isOfTypes", 2, [](std::vector<Dynamic>& a) {
        static const std::pair<const char*, RhymbaLua::ValueType> kinds[] = {{"Bool", RhymbaLua::ValueType::Bool},
                                                                             {"Int", RhymbaLua::ValueType::Int},
                                                                             {"Float", RhymbaLua::ValueType::Float},
                                                                             {"String", RhymbaLua::ValueType::String},
                                                                             {"Array", RhymbaLua::ValueType::Array}};
        const Dynamic& types = argAt(a, 1);
        for (size_t i = 0; i < Reflect::length(types); ++i)
            for (const auto& [name, kind] : kinds)
                if (Reflect::index(types, int(i)).toString() == name && RhymbaLua::isOfTypes(argAt(a, 0), {kind}))
                    return Dynamic(true);
        return Dynamic(false);
    });
