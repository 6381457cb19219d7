#include "LuaLibraries.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <lua.hpp>
#include <unistd.h>

#include "LuaBridge.h"
#include "Paths.h"
#include "core/Log.h"
#include "sys/FileSystem.h"
#include "sys/RegularFile.h"

// Every function here may raise a Lua error, which unwinds through its frame: none of them holds
// a C++ object with a destructor while it calls into Lua. The C++ work (confinement, reading a
// file) happens in the noexcept helpers, which finish before the Lua side goes on.
namespace LuaLibraries {

namespace {

// The confinement of the host's file functions; its refusal is traced there.
bool allowed(const char* path, size_t length, bool reading) noexcept {
    try {
        return !Paths::confineScriptPath(std::string_view(path, length), reading).empty();
    } catch (const std::exception&) {
        return false;
    }
}

int pushRefusal(lua_State* L, const char* path) {
    lua_pushfstring(L, "%s: leaves the game folders; refused", path);
    return 1;
}

// A mode that neither writes, appends nor updates.
bool readsOnly(const char* mode) { return std::strpbrk(mode, "wa+") == nullptr; }

enum class Load { Loaded, Failed, Missing, Refused };

// Compiles a confined Lua source file as every script file is compiled (never a compiled chunk):
// Loaded pushes the chunk, Failed pushes the compiler's message or the refusal; Missing and
// Refused push nothing.
Load loadConfined(lua_State* L, const char* path, size_t length) noexcept {
    if (!allowed(path, length, true)) return Load::Refused;
    try {
        // Protected inside: a compile error or a memory error comes back as the status.
        switch (LuaBridge::loadFile(L, std::string_view(path, length))) {
            case 0:
                return Load::Loaded;
            case LUA_ERRFILE:
                return Load::Missing;
            default:
                return Load::Failed;
        }
    } catch (const std::exception&) {
        return Load::Missing;
    }
}

// Pushes the chunk, or the message of why there is none; false for the message.
bool pushChunk(lua_State* L, int pathIndex) {
    size_t length = 0;
    const char* path = luaL_checklstring(L, pathIndex, &length);
    switch (loadConfined(L, path, length)) {
        case Load::Loaded:
            return true;
        case Load::Failed:
            return false;
        case Load::Missing:
            lua_pushfstring(L, "cannot open %s", path);
            return false;
        case Load::Refused:
            pushRefusal(L, path);
            return false;
    }
    return false;
}

// load(chunk [, chunkname [, mode [, env]]]): text only, whatever the mode asks.
const char* readPiece(lua_State* L, void*, size_t* size) {
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
    // Slot 5 keeps the piece alive while the compiler reads it.
    lua_replace(L, 5);
    return lua_tolstring(L, 5, size);
}

int loaded(lua_State* L, bool ok, int envIndex) {
    if (!ok) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (lua_istable(L, envIndex)) {
        lua_pushvalue(L, envIndex);
        lua_setfenv(L, -2);
    }
    return 1;
}

int load(lua_State* L) {
    const char* name = luaL_optstring(L, 2, nullptr);
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(L, 1, &length);
        lua_settop(L, 4);
        return loaded(L, luaL_loadbufferx(L, text, length, name ? name : text, "t") == 0, 4);
    }
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, 5);
    return loaded(L, lua_loadx(L, readPiece, nullptr, name ? name : "=(load)", "t") == 0, 4);
}

// loadfile(path [, mode [, env]]), dofile(path): a file inside the game's folders.
int loadfile(lua_State* L) {
    lua_settop(L, 3);
    return loaded(L, pushChunk(L, 1), 3);
}

int dofile(lua_State* L) {
    lua_settop(L, 1);
    if (!pushChunk(L, 1)) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// require(name): package.loaded, then package.preload, then the Lua files the templates of
// package.path name ("?" stands for the name with its dots as slashes), each confined.
int require(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    const int package = lua_upvalueindex(1);
    lua_getfield(L, package, "loaded");
    if (!lua_istable(L, 2)) return luaL_error(L, "package.loaded must be a table");
    lua_getfield(L, 2, name);
    if (lua_toboolean(L, -1)) return 1;
    lua_pop(L, 1);

    bool found = false;
    lua_getfield(L, package, "preload");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, name);
        found = lua_isfunction(L, -1);
        if (!found) lua_pop(L, 1);
    }
    if (!found) {
        lua_getfield(L, package, "path");
        const char* templates = lua_tostring(L, -1);
        if (!templates) return luaL_error(L, "package.path must be a string");
        const char* file = luaL_gsub(L, name, ".", "/");
        lua_pushfstring(L, "module '%s' not found:", name);
        const int tried = lua_gettop(L);
        while (!found && *templates) {
            const char* end = std::strchr(templates, ';');
            if (!end) end = templates + std::strlen(templates);
            lua_pushlstring(L, templates, size_t(end - templates));
            templates = *end ? end + 1 : end;
            const char* candidate = luaL_gsub(L, lua_tostring(L, -1), "?", file);
            lua_remove(L, -2);
            size_t length = 0;
            candidate = lua_tolstring(L, -1, &length);
            if (length == 0) {
                lua_pop(L, 1);
                continue;
            }
            switch (loadConfined(L, candidate, length)) {
                case Load::Loaded:
                    lua_remove(L, -2);
                    found = true;
                    break;
                case Load::Failed:
                    return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, candidate,
                                      lua_tostring(L, -1));
                case Load::Missing:
                case Load::Refused:
                    lua_pushfstring(L, "\n\tno file '%s'", candidate);
                    lua_remove(L, -2);
                    lua_concat(L, 2);
                    break;
            }
        }
        if (!found) {
            lua_pushvalue(L, tried);
            return lua_error(L);
        }
    }
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    if (!lua_isnil(L, -1)) lua_setfield(L, 2, name);
    else lua_pop(L, 1);
    lua_getfield(L, 2, name);
    if (lua_isnil(L, -1)) {
        lua_pushboolean(L, 1);
        lua_pushvalue(L, -1);
        lua_setfield(L, 2, name);
    }
    return 1;
}

// The library's own function (upvalue 1) on the arguments, giving all its results.
int callOriginal(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// What an io mode asks of the file, as open(2) takes it, and the mode that opens the same file
// again for io's own file object; as fopen reads modes, after the first letter only '+' and 'x'
// change anything.
struct IoMode {
    int flags = -1;  // -1: not a mode
    char again[3] = {};
};

IoMode ioMode(const char* mode) {
    IoMode m;
    const bool update = std::strchr(mode, '+') != nullptr;
    const int access = update ? O_RDWR : 0;
    switch (mode[0]) {
        case 'r':
            m.flags = update ? O_RDWR : O_RDONLY;
            break;
        case 'w':
            m.flags = (update ? access : O_WRONLY) | O_CREAT | O_TRUNC;
            break;
        case 'a':
            m.flags = (update ? access : O_WRONLY) | O_CREAT | O_APPEND;
            break;
        default:
            return m;
    }
    if (mode[0] != 'r' && std::strchr(mode, 'x')) m.flags |= O_EXCL;
    m.again[0] = mode[0];
    m.again[1] = update ? '+' : '\0';
    return m;
}

// Opens the file for io through RegularFile: the descriptor, or -1 with `why` and `error` set.
int openForIo(const char* path, int flags, char (&why)[96], int& error) noexcept {
    try {
        RegularFile file = RegularFile::open(path, flags);
        if (file) return file.release();
        std::snprintf(why, sizeof why, "%s", file.reason().c_str());
        error = file.error();
    } catch (const std::exception&) {
        std::snprintf(why, sizeof why, "%s", std::strerror(ENOMEM));
        error = ENOMEM;
    }
    return -1;
}

// reopen(original, arguments..., fd): the library's own function with the file open as `fd` in
// place of its path, so that it opens the very file that passed the checks, whatever has happened
// to the path since.
int reopen(lua_State* L) {
    const int fd = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    lua_pushfstring(L, "/proc/self/fd/%d", fd);
    lua_insert(L, 2);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// The library's own function (upvalue 1) on the file at the path of argument 1, opened through
// RegularFile, with `again` as its mode (when given) or the other arguments. What could raise an
// error (an allocation) happens before the open or inside a protected call, so the descriptor is
// always closed. A file that does not open raises its message, or with `raise` false gives nil,
// the message and the error number, as io.open does.
int callOnOpened(lua_State* L, int flags, const char* again, bool raise) {
    const int arguments = lua_gettop(L);
    const char* path = lua_tostring(L, 1);
    luaL_checkstack(L, arguments + 4, "too many arguments");
    lua_pushcfunction(L, reopen);
    lua_pushvalue(L, lua_upvalueindex(1));
    if (again) lua_pushstring(L, again);
    else
        for (int i = 2; i <= arguments; ++i) lua_pushvalue(L, i);
    char why[96] = {};
    int error = EINVAL;
    const int fd = flags < 0 ? -1 : openForIo(path, flags, why, error);
    if (fd < 0) {
        lua_settop(L, arguments);
        if (raise) return luaL_error(L, "%s: %s", path, why[0] ? why : std::strerror(error));
        lua_pushnil(L);
        lua_pushfstring(L, "%s: %s", path, why[0] ? why : std::strerror(error));
        lua_pushinteger(L, error);
        return 3;
    }
    lua_pushinteger(L, fd);
    const int status = lua_pcall(L, lua_gettop(L) - arguments - 1, LUA_MULTRET, 0);
    ::close(fd);
    if (status != 0) return lua_error(L);
    return lua_gettop(L) - arguments;
}

int ioOpen(lua_State* L) {
    size_t length = 0;
    const char* path = luaL_checklstring(L, 1, &length);
    const char* mode = luaL_optstring(L, 2, "r");
    const bool reading = readsOnly(mode);
    if (!allowed(path, length, reading)) {
        lua_pushnil(L);
        pushRefusal(L, path);
        return 2;
    }
    const IoMode m = ioMode(mode);
    lua_settop(L, 1);
    const int results = callOnOpened(L, m.flags, m.again, false);
    // A file made outside the game's own file functions: their listings must see it.
    if (!reading) FileSystem::invalidateCache();
    return results;
}

// A script's own output (print, io.write, io.stdout:write) reaches the log at once, as the
// game's lines do: left in the output buffer, a hook's lines showed only when the buffer filled
// or the game ended, long after the moment they were about.
int flushed(lua_State* L) {
    const int results = callOriginal(L);
    std::fflush(stdout);
    return results;
}

int ioLines(lua_State* L) {
    size_t length = 0;
    const char* path = luaL_checklstring(L, 1, &length);
    if (!allowed(path, length, true)) {
        pushRefusal(L, path);
        return lua_error(L);
    }
    return callOnOpened(L, O_RDONLY, nullptr, true);
}

// debug.getinfo([thread,] level or function [, what]): as the library's, without "f" (the running
// function, which may be one the library hands to no script) and ">".
int getinfo(lua_State* L) {
    const int arg = lua_type(L, 1) == LUA_TTHREAD ? 1 : 0;
    char what[32] = "nSlu";
    if (const char* asked = lua_tostring(L, arg + 2)) {
        size_t n = 0;
        for (; *asked && n + 1 < sizeof what; ++asked)
            if (*asked != 'f' && *asked != '>') what[n++] = *asked;
        what[n] = '\0';
    }
    lua_settop(L, arg + 1);
    // A level of the running thread counts from the caller, and this function stands between.
    if ((arg == 0 || lua_tothread(L, 1) == L) && lua_type(L, arg + 1) == LUA_TNUMBER) {
        const lua_Number level = lua_tonumber(L, arg + 1);
        lua_pop(L, 1);
        lua_pushnumber(L, level >= 0 ? level + 1 : level);
    }
    lua_pushstring(L, what);
    return callOriginal(L);
}

// debug.setmetatable(table, metatable): a table's own, as setmetatable does; the metatables that
// every string, number or function shares stay as they are.
int setmetatable(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argcheck(L, lua_isnoneornil(L, 2) || lua_istable(L, 2), 2, "nil or table expected");
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    return 1;
}

// A finalizer runs wherever the collector finishes a cycle, which is often inside the game's own
// writes into the state between hooks (a global set, a hook's arguments pushed), where nothing
// catches an error. So every finalizer a script gives runs protected, and its error becomes a log
// line instead of ending the game; and the metatables that hold finalizers are reached only
// through stand-ins that wrap each one written, so that none is ever set unwrapped.
void traceFinalizerError(const char* message) noexcept {
    try {
        trace(std::string("ERROR (__gc): ") + (message ? message : "(an error that is not a text)"));
    } catch (const std::exception&) {
        // The line is a courtesy; the collector goes on either way.
    }
}

// __gc of a guarded metatable: the script's finalizer (upvalue 1), whatever kind of value it is,
// called protected and under the song's memory budget, which the host's writes between hooks do
// not hold on their own.
int guardedFinalizer(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    int* finalizing = LuaBridge::finalizerCount(L);
    // A collection may run in the middle of a host call: what the finalizer's Lua makes is Lua's.
    ScriptMemory::Scope lua(nullptr);
    ++*finalizing;
    const int status = lua_pcall(L, lua_gettop(L) - 1, 0, 0);
    --*finalizing;
    if (status != 0) traceFinalizerError(lua_tostring(L, -1));
    return 0;
}

bool isKey(lua_State* L, int index, const char* key) {
    return lua_type(L, index) == LUA_TSTRING && std::strcmp(lua_tostring(L, index), key) == 0;
}

// __index of a stand-in (argument 1): the field of the real metatable (upvalue 1); the real one
// itself, where it names itself (a file's methods), reads as the stand-in.
int readGuardedMetatable(lua_State* L) {
    lua_settop(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    if (lua_rawequal(L, -1, lua_upvalueindex(1))) lua_pushvalue(L, 1);
    return 1;
}

// __newindex of a stand-in: every field goes to the real metatable (upvalue 1), a finalizer
// wrapped.
int writeGuardedMetatable(lua_State* L) {
    if (isKey(L, 2, "__metatable")) return luaL_error(L, "a proxy's __metatable is the game's");
    if (isKey(L, 2, "__gc") && !lua_isnil(L, 3)) {
        lua_pushvalue(L, 3);
        lua_pushcclosure(L, guardedFinalizer, 1);
        lua_replace(L, 3);
    }
    lua_settop(L, 3);
    lua_rawset(L, lua_upvalueindex(1));
    return 0;
}

// Gives the metatable on top of the stack a stand-in as its `__metatable`, which is all that
// getmetatable and debug.getmetatable give of it: reads come from the real one, writes go there
// through writeGuardedMetatable, and the stand-in's own metatable is not handed out. Pops it.
void guardMetatable(lua_State* L) {
    lua_newtable(L);
    lua_createtable(L, 0, 3);
    lua_pushvalue(L, -3);
    lua_pushcclosure(L, readGuardedMetatable, 1);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -3);
    lua_pushcclosure(L, writeGuardedMetatable, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 1);
}

// The metatable the stand-in (or any table) at `index` has, through the stand-in's marks: a
// stand-in's own metatable is not handed out either.
bool isStandIn(lua_State* L, int index) {
    if (!lua_getmetatable(L, index)) return false;
    lua_getfield(L, -1, "__newindex");
    const bool standIn = lua_tocfunction(L, -1) == writeGuardedMetatable;
    lua_pop(L, 2);
    return standIn;
}

// newproxy over the library's own (upvalue 1): a fresh metatable gets its stand-in. Proxies made
// from a proxy share its metatable, stand-in included.
int newproxy(lua_State* L) {
    const bool fresh = lua_type(L, 1) == LUA_TBOOLEAN && lua_toboolean(L, 1);
    lua_settop(L, 1);
    callOriginal(L);
    if (!fresh || !lua_getmetatable(L, -1)) return 1;
    guardMetatable(L);
    return 1;
}

// debug.getmetatable over the library's own (upvalue 1): a guarded metatable is its stand-in, as
// getmetatable gives it, so that no finalizer reaches a metatable unwrapped; a stand-in has none.
int debugGetmetatable(lua_State* L) {
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        if (!lua_getmetatable(L, 1)) {
            lua_pushnil(L);
            return 1;
        }
        lua_getfield(L, -1, "__metatable");
        if (lua_isnil(L, -1)) lua_pop(L, 1);
        return 1;
    }
    if (lua_type(L, 1) == LUA_TTABLE && isStandIn(L, 1)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    lua_settop(L, 1);
    return callOriginal(L);
}

// The files' shared metatable holds their finalizer: guarded as a proxy's is. Their methods move
// to a table of their own, so that indexing a file by "__index" finds no metatable.
void guardFileMetatable(lua_State* L) {
    luaL_getmetatable(L, LUA_FILEHANDLE);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, -3) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && std::strncmp(lua_tostring(L, -2), "__", 2) != 0) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -4);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_setfield(L, -2, "__index");
    guardMetatable(L);
}

// Leaves in the global table `library` only the fields named.
void keepOnly(lua_State* L, const char* library, std::initializer_list<const char*> keep) {
    lua_getfield(L, LUA_GLOBALSINDEX, library);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        bool kept = false;
        if (lua_type(L, -1) == LUA_TSTRING)
            for (const char* name : keep) kept = kept || std::strcmp(lua_tostring(L, -1), name) == 0;
        if (!kept) {
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, -4);
        }
    }
    lua_pop(L, 1);
}

// Replaces table[name] (the table on top) with the function, given the old value as its upvalue.
void wrap(lua_State* L, const char* name, lua_CFunction fn) {
    lua_getfield(L, -1, name);
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, -2, name);
}

// The registry's key of the small-hook check (interpretIfSmall), out of the scripts' reach.
const char SMALL_HOOK_CHECK[] = "grimtune.smallHook";

// Whether a function is small enough to run interpreted: from the instructions the JIT's own
// library reads out (its funcinfo and funcbc, never handed to scripts). A jump whose target lies
// before it is a loop's (numeric, generic, while and repeat loops all end with one). What it calls
// is taken when the state opens, before any script can replace a global.
const char SMALL_HOOK_SOURCE[] = R"(
local funcinfo, funcbc, band, rshift, limit = ...
local type = type
return function(f)
    local count = funcinfo(f).bytecodes
    if type(count) ~= 'number' or count > limit then return false end
    for pc = 0, count - 1 do
        local ins, mode = funcbc(f, pc)
        if not ins then return false end
        if band(rshift(mode, 7), 15) == 13 and rshift(ins, 16) < 0x8000 then return false end
    end
    return true
end
)";

// Builds the check from the JIT's library, preloaded by luaopen_jit in the registry (scripts get
// only the switches of jit, and a require of their own).
void keepSmallHookCheck(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, "_PRELOAD");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, LUA_JITLIBNAME ".util");
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_call(L, 0, 1);
    if (luaL_loadbuffer(L, SMALL_HOOK_SOURCE, sizeof SMALL_HOOK_SOURCE - 1, "=smallHook") != 0) {
        lua_pop(L, 2);
        return;
    }
    lua_getfield(L, -2, "funcinfo");
    lua_getfield(L, -3, "funcbc");
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_BITLIBNAME);
    lua_getfield(L, -1, "band");
    lua_getfield(L, -2, "rshift");
    lua_remove(L, -3);
    lua_pushinteger(L, SMALL_HOOK_INSTRUCTIONS);
    lua_call(L, 5, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, SMALL_HOOK_CHECK);
    lua_pop(L, 1);
}

int openAll(lua_State* L) {
    const std::pair<const char*, lua_CFunction> libraries[] = {
        {"", luaopen_base},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_MATHLIBNAME, luaopen_math},
        {LUA_BITLIBNAME, luaopen_bit},
        {LUA_JITLIBNAME, luaopen_jit},
        {LUA_OSLIBNAME, luaopen_os},
        {LUA_IOLIBNAME, luaopen_io},
        {LUA_DBLIBNAME, luaopen_debug},
    };
    for (const auto& [name, open] : libraries) {
        lua_pushcfunction(L, open);
        lua_pushstring(L, name);
        lua_call(L, 1, 0);
    }

    keepSmallHookCheck(L);
    keepOnly(L, LUA_JITLIBNAME, {"on", "off", "flush", "status", "version", "version_num", "os", "arch", "opt"});
    keepOnly(L, LUA_OSLIBNAME, {"time", "clock", "date", "difftime"});
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_IOLIBNAME);
    wrap(L, "open", ioOpen);
    wrap(L, "lines", ioLines);
    lua_pop(L, 1);
    keepOnly(L, LUA_IOLIBNAME, {"open", "lines", "write", "stdout", "type"});
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_IOLIBNAME);
    wrap(L, "write", flushed);
    // The methods every file handle shares, io.stdout's among them.
    lua_getfield(L, -1, "stdout");
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, "__index");
        if (lua_istable(L, -1)) wrap(L, "write", flushed);
        lua_pop(L, 2);
    }
    lua_pop(L, 2);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    wrap(L, "print", flushed);
    lua_pop(L, 1);
    guardFileMetatable(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    wrap(L, "newproxy", newproxy);
    lua_pop(L, 1);
    lua_getfield(L, LUA_GLOBALSINDEX, LUA_DBLIBNAME);
    wrap(L, "getinfo", getinfo);
    wrap(L, "getmetatable", debugGetmetatable);
    lua_pushcfunction(L, setmetatable);
    lua_setfield(L, -2, "setmetatable");
    lua_pop(L, 1);
    keepOnly(L, LUA_DBLIBNAME, {"traceback", "getinfo", "getmetatable", "setmetatable"});

    for (const auto& [name, fn] : {std::pair<const char*, lua_CFunction>{"load", load},
                                   {"loadstring", load},
                                   {"loadfile", loadfile},
                                   {"dofile", dofile}}) {
        lua_pushcfunction(L, fn);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }

    // package: what scripts read and fill, and require over it.
    lua_createtable(L, 0, 3);
    lua_createtable(L, 0, 12);
    for (const char* name : {"_G", LUA_STRLIBNAME, LUA_TABLIBNAME, LUA_MATHLIBNAME, LUA_BITLIBNAME, LUA_COLIBNAME,
                             LUA_JITLIBNAME, LUA_OSLIBNAME, LUA_IOLIBNAME, LUA_DBLIBNAME}) {
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        lua_setfield(L, -2, name);
    }
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, LUA_LOADLIBNAME);
    lua_setfield(L, -2, "loaded");
    lua_newtable(L);
    lua_setfield(L, -2, "preload");
    lua_pushliteral(L, "./?.lua;./?/init.lua");
    lua_setfield(L, -2, "path");
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_GLOBALSINDEX, LUA_LOADLIBNAME);
    lua_pushcclosure(L, require, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, "require");
    return 0;
}

}  // namespace

bool open(lua_State* L) { return lua_cpcall(L, openAll, nullptr) == 0; }

void interpretIfSmall(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TFUNCTION || lua_iscfunction(L, index) || !lua_checkstack(L, 2)) return;
    const int function = index > 0 ? index : lua_gettop(L) + index + 1;
    lua_getfield(L, LUA_REGISTRYINDEX, SMALL_HOOK_CHECK);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, function);
    const bool small = lua_pcall(L, 1, 1, 0) == 0 && lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (small) luaJIT_setmode(L, function, LUAJIT_MODE_FUNC | LUAJIT_MODE_OFF);
}

}  // namespace LuaLibraries
