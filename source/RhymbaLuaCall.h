#pragma once

// The hook path of RhymbaLua, inline for the callers that send a hook to every script.

#include <lua.hpp>

#include "LuaBridge.h"
#include "RhymbaLua.h"

[[gnu::always_inline]] inline bool RhymbaLua::runHook(HookName hook, std::span<const Dynamic> args, Dynamic& answer) {
    const std::string_view func = hook.text();
    if (closed) return false;
    if (!HookName::same(lastCalledFunction, func)) lastCalledFunction = func;
    lua_State* const L = lua;
    if (!L || stopRequested_) return false;
    const int slot = hook.slot();
    // Outside any call the state has the room Lua promises a C function for the arguments, and
    // nothing is left on its stack.
    if (running_ > 0 || slot < 0 || hookKeys_[size_t(slot)] == 0 || args.size() + 2 > LUA_MINSTACK)
        return runHookFully(hook, args, answer);
    for (const Dynamic& arg : args)
        if (!arg.isNumber()) return runHookFully(hook, args, answer);

    LuaBridge::getGlobal(L, hookKeys_[size_t(slot)]);
    if (const int type = lua_type(L, -1); type != LUA_TFUNCTION) {
        lua_settop(L, 0);
        if (type > LUA_TNIL) notAFunction(func, type);
        return false;
    }
    for (const Dynamic& arg : args) lua_pushnumber(L, lua_Number(arg.asFloat()));
    int status = 0;
    ++running_;
    {
        LuaBridge::Guarded guard(guarded_);
        // As many results as the hook gives: a hook that returns nothing, the usual kind, then
        // leaves nothing to look at or take off.
        status = lua_pcall(L, int(args.size()), LUA_MULTRET, 0);
    }
    --running_;
    if (status != 0 || hold_ || stopRequested_ || lua_gettop(L) > 0) return endHook(func, status, 0, answer);
    return false;
}
