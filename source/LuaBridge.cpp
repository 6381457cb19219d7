#include "LuaBridge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "LuaLibraries.h"
#include "RhymbaLua.h"
#include "core/ContentLines.h"
#include "core/ListView.h"
#include "core/Log.h"
#include "core/ReadableLine.h"
#include "core/Std.h"
#include "sys/FileSystem.h"

namespace LuaBridge {

namespace {

// Hangs off the allocator's user pointer, so every entry from Lua finds it without a lookup.
struct StateData {
    RhymbaLua* owner = nullptr;
    std::shared_ptr<LuaMemoryBudget> budget;
    // What the host makes for the state's script, from the same budget as the state itself.
    std::unique_ptr<ScriptMemory> memory{};
    int guarded = 0;
    // Finalizers running under their guard (LuaLibraries): held by the budget as script code is,
    // though outside the host's guarded calls, so their host functions still do nothing.
    int finalizing = 0;
    // Set before the state closes: what runs then (finalizers) reaches no host function.
    bool closing = false;
    // Host calls of this state under way (nested ones count): their lines name the place in the
    // script that made the call (hostCallPlace).
    int serving = 0;
    // The error the dispatcher last raised in this state, and where in the script the failed
    // call was made: the hook that the error ends names that place (placeOfHostError).
    std::string raised{};
    std::string raisedAt{};
};

StateData* dataOf(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<StateData*>(ud);
}

void* allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* data = static_cast<StateData*>(ud);
    LuaMemoryBudget& budget = *data->budget;
    if (nsize == 0) {
        std::free(ptr);
        budget.resized(osize, 0);
        return nullptr;
    }
    // Past the budget Lua raises "not enough memory" in the script, which the game survives.
    if ((data->guarded > 0 || data->finalizing > 0) && !budget.allows(osize, nsize)) return nullptr;
    void* grown = std::realloc(ptr, nsize);
    if (grown) budget.resized(osize, nsize);
    return grown;
}

int panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    trace(std::string("Lua panic: ") + (message ? message : "(no message)"));
    return 0;
}

int absolute(lua_State* L, int index) {
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

bool isListKey(double key) { return key >= 0 && key < 2147483647.0 && key == std::floor(key); }

// A number key as a field name: whole numbers in plain digits (1e9 is "1000000000"). Formatted
// here because lua_tostring would turn the key itself into a string in the middle of the walk.
std::string numberKey(double key) {
    if (key == std::floor(key) && std::fabs(key) < 1e15) return std::to_string(int64_t(key));
    return Std::string(Dynamic(key));
}

// Tables on the way down from the value being read: one met again refers to itself.
using Path = std::vector<const void*>;

bool onPath(const Path& path, const void* id) {
    for (const void* seen : path)
        if (seen == id) return true;
    return false;
}

Dynamic readValue(lua_State* L, int index, int position, int depth, Path& path);

Dynamic readTable(lua_State* L, int index, int position, int depth, Path& path) {
    index = absolute(L, index);
    const void* id = lua_topointer(L, index);
    if (depth >= VALUE_DEPTH_CAP || onPath(path, id) || !lua_checkstack(L, 4)) return Dynamic();

    size_t count = 0;
    double maxKey = 0;
    bool allListKeys = true;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        ++count;
        if (lua_type(L, -2) == LUA_TNUMBER && isListKey(lua_tonumber(L, -2))) {
            maxKey = std::max(maxKey, lua_tonumber(L, -2));
        } else {
            allListKeys = false;
        }
        lua_pop(L, 1);
    }
    if (count == 0) return Dynamic::object();

    path.push_back(id);
    // A list only where the keys fill it well: {[1e9] = 1} is a record, not a billion holes.
    const bool list = allListKeys && maxKey <= 2.0 * double(count) + 16;
    Dynamic out = list ? Dynamic::array(DynArray(size_t(maxKey))) : Dynamic::object();
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        const int keyType = lua_type(L, -2);
        if (list) {
            const size_t key = size_t(lua_tonumber(L, -2));
            if (key > 0) out.asArray()[key - 1] = readValue(L, -1, position, depth + 1, path);
        } else if (keyType == LUA_TSTRING) {
            size_t length = 0;
            const char* text = lua_tolstring(L, -2, &length);
            out.asObject().set(std::string_view(text, length), readValue(L, -1, position, depth + 1, path));
        } else if (keyType == LUA_TNUMBER) {
            out.asObject().set(numberKey(lua_tonumber(L, -2)), readValue(L, -1, position, depth + 1, path));
        }
        lua_pop(L, 1);
    }
    path.pop_back();
    return out;
}

Dynamic readValue(lua_State* L, int index, int position, int depth, Path& path) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL:
            return Dynamic();
        case LUA_TBOOLEAN:
            return Dynamic(lua_toboolean(L, index) != 0);
        case LUA_TNUMBER: {
            const double number = lua_tonumber(L, index);
            if (number >= -1 && number <= 255 && number == std::floor(number)) return Dynamic(int(number));
            return Dynamic(number);
        }
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            return Dynamic(std::string(text, length));
        }
        case LUA_TTABLE:
            return readTable(L, index, position, depth, path);
        default:
            trace("return value not supported\n" + std::to_string(position));
            return Dynamic();
    }
}

using Seen = std::vector<const void*>;

void pushValue(lua_State* L, const Dynamic& value, int depth, Seen& seen) {
    switch (value.kind()) {
        case Dynamic::Kind::Null:
            lua_pushnil(L);
            return;
        case Dynamic::Kind::Bool:
            lua_pushboolean(L, value.asBool() ? 1 : 0);
            return;
        case Dynamic::Kind::Int:
            lua_pushnumber(L, lua_Number(value.asInt()));
            return;
        case Dynamic::Kind::Float:
            lua_pushnumber(L, value.asFloat());
            return;
        case Dynamic::Kind::String:
            lua_pushlstring(L, value.asString().data(), value.asString().size());
            return;
        case Dynamic::Kind::Array:
        case Dynamic::Kind::Object: {
            const void* id = value.identity();
            if (depth >= VALUE_DEPTH_CAP || onPath(seen, id) || !lua_checkstack(L, 3)) {
                lua_pushnil(L);
                return;
            }
            seen.push_back(id);
            if (value.isArray()) {
                const DynArray& items = value.asArray();
                lua_createtable(L, int(items.size()), 0);
                for (size_t i = 0; i < items.size(); ++i) {
                    pushValue(L, items[i], depth + 1, seen);
                    lua_rawseti(L, -2, int(i + 1));
                }
            } else {
                const DynObject& record = value.asObject();
                lua_createtable(L, 0, int(record.size()));
                for (const auto& [key, field] : record.entries()) {
                    lua_pushlstring(L, key.data(), key.size());
                    pushValue(L, field, depth + 1, seen);
                    lua_rawset(L, -3);
                }
            }
            seen.pop_back();
            return;
        }
        case Dynamic::Kind::Instance:
            // A list held in an object (a vector field, a group's members) is a list like any
            // other to a script: it gets a copy, not a view it could write through.
            if (const ListView* list = ListView::of(value)) {
                const void* id = list->target();
                if (depth >= VALUE_DEPTH_CAP || onPath(seen, id) || !lua_checkstack(L, 3)) {
                    lua_pushnil(L);
                    return;
                }
                seen.push_back(id);
                const size_t count = list->size();
                lua_createtable(L, int(count), 0);
                for (size_t i = 0; i < count; ++i) {
                    pushValue(L, list->get(i), depth + 1, seen);
                    lua_rawseti(L, -2, int(i + 1));
                }
                seen.pop_back();
                return;
            }
            [[fallthrough]];
        default:
            trace("haxe value not supported\n" + Std::string(value) + " - " + std::string(kindName(value.kind())));
            lua_pushnil(L);
            return;
    }
}

// Host calls running now, across every state: a host function that calls a script that calls a
// host function again nests one deeper. Not the nesting of values, which the conversions count.
int hostCallNesting = 0;

struct HostCallNested {
    explicit HostCallNested(int& serving) : serving(serving) {
        ++hostCallNesting;
        ++serving;
    }
    ~HostCallNested() {
        --hostCallNesting;
        --serving;
    }
    HostCallNested(const HostCallNested&) = delete;
    HostCallNested& operator=(const HostCallNested&) = delete;
    int& serving;
};

constexpr int MAX_ARGUMENTS = 8;
constexpr int FAILED = -1;
constexpr int TOO_DEEP = -2;
constexpr int MISSING = -3;

// Where in the script the running host call was made, as Lua's own errors name it
// ("mods/scripts/a.lua:12: "); the script's file alone when a function of Lua's own made the call
// (pcall(setProperty, ...)), nothing on a host without song scripts.
std::string callPlace(lua_State* L) {
    lua_Debug caller;
    if (lua_getstack(L, 1, &caller) && lua_getinfo(L, "Sl", &caller) && caller.currentline > 0)
        return std::string(caller.short_src) + ":" + std::to_string(caller.currentline) + ": ";
    const RhymbaLua* owner = ownerOf(L);
    return owner && !owner->scriptName.empty() ? owner->scriptName + ": " : std::string();
}

// The error the script is about to receive, and the place of the call that failed.
void raise(lua_State* L, std::string text) {
    StateData* data = dataOf(L);
    data->raised = std::move(text);
    data->raisedAt = callPlace(L);
}

// The script sees only "C++ exception"; its author reads which function failed and why in the
// log, and as a red line too while the script's luaDebugMode is on.
void reportFailure(lua_State* L, const char* function, const char* cause) {
    reportLine(L, std::string(function) + ": " + cause);
}

// A script's code runs inside the host's guarded calls. Lua code that calls a host function
// outside them, or while its state closes, is a finalizer: Lua runs one when it collects a value,
// as the host writes into the state (the script may have closed itself by then), and runs every
// one left when the state closes (its script removed, its song over, the game leaving). The script
// is done: its host functions do nothing and give nil, and none can raise an error that no
// protected call would catch.
bool hasEnded(lua_State* L) {
    const StateData* data = dataOf(L);
    return data->closing || data->guarded == 0;
}

// The state's owner is absent on a host without song scripts; a function that needs one fails
// there (HostCall::script).
Dynamic invoke(lua_State* L, const HostRow& row, HostArgs args) {
    RhymbaLua* owner = ownerOf(L);
    if (owner) owner->holdWhileRunning();
    HostCall call{owner, args, row.name};
    // Content the call asked for and a lookup did not find is this call's line: it begins with
    // the script's place and is said once a song, red under luaDebugMode.
    const ContentLines::Taken lines(
        [](void* context, const std::string& line) { static_cast<const HostArgs*>(context)->tellOnce(line); },
        &call.args);
    return row.fn(call);
}

// Everything of a host call that owns C++ objects, so that they are gone before the dispatcher
// raises a Lua error. A host function's own failure is caught here, by type: a Lua error passing
// through (a script called back into, a memory error) is not an exception of ours and must go on
// unwinding to the protected call that waits for it.
int serve(lua_State* L, const HostRow& row) {
    if (hasEnded(L)) {
        lua_pushnil(L);
        return 1;
    }
    if (hostCallNesting >= HOST_DEPTH_CAP) {
        raise(L, "stack overflow (host functions nested too deep)");
        return TOO_DEEP;
    }
    const int given = lua_gettop(L);
    // Refused with the host error "> 5 arguments is not supported", which the script sees as
    // every host error.
    if (given > MAX_ARGUMENTS) {
        reportFailure(L, row.name, "> 5 arguments is not supported");
        raise(L, "C++ exception");
        return FAILED;
    }
    Dynamic args[MAX_ARGUMENTS];
    Dynamic result;
    {
        HostCallNested nested(dataOf(L)->serving);
        try {
            // The arguments' values and all the function makes are the script's: past its budget the
            // script gets Lua's own memory error, and the call made nothing.
            ScriptMemory::Scope memory(dataOf(L)->memory.get());
            {
                Path path;
                for (int i = 0; i < given; ++i) args[i] = readValue(L, i + 1, i + 1, 0, path);
            }
            result = invoke(L, row, HostArgs(std::span<const Dynamic>(args, size_t(given)), &row, L));
        } catch (const ScriptMemory::Exhausted&) {
            for (Dynamic& arg : args) arg = Dynamic();
            result = Dynamic();
            raise(L, "not enough memory");
            return FAILED;
        } catch (const MissingArgument& e) {
            raise(L,
                  "bad argument #" + std::to_string(e.position) + " to '" + row.name + "' (string expected, got nil)");
            return MISSING;
        } catch (const std::exception& e) {
            reportFailure(L, row.name, e.what());
            raise(L, "C++ exception");
            return FAILED;
        }
    }
    if (result.isNull()) {
        if (lua_gettop(L) <= given) lua_pushnil(L);
        return 1;
    }
    push(L, result);
    return 1;
}

int dispatch(lua_State* L) {
    const auto* row = static_cast<const HostRow*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int results = serve(L, *row);
    if (results >= 0) return results;
    // No C++ object lives in this frame any more: the error unwinds only through Lua.
    const std::string& raised = dataOf(L)->raised;
    lua_pushlstring(L, raised.data(), raised.size());
    return lua_error(L);
}

}  // namespace

lua_State* newState(RhymbaLua* owner, std::shared_ptr<LuaMemoryBudget> budget) {
    if (!budget) budget = std::make_shared<LuaMemoryBudget>();
    auto* data = new StateData{.owner = owner, .budget = budget};
    data->memory = std::make_unique<ScriptMemory>(std::move(budget));
    lua_State* L = lua_newstate(allocate, data);
    if (!L) {
        delete data;
        return nullptr;
    }
    lua_atpanic(L, panic);
    if (!LuaLibraries::open(L)) {
        closeState(L);
        return nullptr;
    }
    return L;
}

void closeState(lua_State* L) {
    if (!L) return;
    StateData* data = dataOf(L);
    data->closing = true;
    {
        Guarded finalizers(&data->guarded);
        lua_close(L);
    }
    delete data;
}

RhymbaLua* ownerOf(lua_State* L) { return dataOf(L)->owner; }

void reportLine(lua_State* L, const std::string& text) {
    try {
        const std::string line = callPlace(L) + text;
        RhymbaLua* owner = ownerOf(L);
        if (owner && owner->getBool("luaDebugMode")) owner->luaTrace(line, {.asWritten = true}, FlxColor::RED);
        else if (owner) owner->logLine(line);
        else trace(line);
    } catch (const std::exception&) {
        // The report is a courtesy; the call goes on either way.
    }
}

std::string hostCallPlace(lua_State* L) {
    if (!L || dataOf(L)->serving == 0) return {};
    return callPlace(L);
}

std::string placeOfHostError(lua_State* L, const std::string& message) {
    StateData* data = L ? dataOf(L) : nullptr;
    if (!data || data->raised.empty() || message != data->raised) return message;
    std::string placed = data->raisedAt + message;
    data->raised.clear();
    data->raisedAt.clear();
    return placed;
}

void getGlobal(lua_State* L, std::string_view name) {
    lua_pushlstring(L, name.data(), name.size());
    lua_rawget(L, LUA_GLOBALSINDEX);
}

int internName(lua_State* L, std::string_view name) {
    lua_pushlstring(L, name.data(), name.size());
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void setGlobal(lua_State* L, std::string_view name) {
    lua_pushlstring(L, name.data(), name.size());
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

int* guardCount(lua_State* L) { return &dataOf(L)->guarded; }

int* finalizerCount(lua_State* L) { return &dataOf(L)->finalizing; }

Guarded::Guarded(lua_State* L) : Guarded(guardCount(L)) {}

void pushConverted(lua_State* L, const Dynamic& value) {
    Seen seen;
    pushValue(L, value, 0, seen);
}

Dynamic read(lua_State* L, int index, int position) {
    // A value taken from a script is made of its memory, as a host call's arguments are.
    ScriptMemory::Scope memory(dataOf(L)->memory.get());
    Path path;
    return readValue(L, index, position, 0, path);
}

void registerFunctions(lua_State* L, std::span<const HostRow> rows) {
    for (const HostRow& row : rows) {
        lua_pushlightuserdata(L, const_cast<HostRow*>(&row));
        lua_pushcclosure(L, dispatch, 1);
        setGlobal(L, row.name);
    }
}

namespace {

// Puts the stack back as it was, on every way out (a conversion that throws included).
class KeepTop {
public:
    explicit KeepTop(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    ~KeepTop() { lua_settop(L_, top_); }
    KeepTop(const KeepTop&) = delete;
    KeepTop& operator=(const KeepTop&) = delete;

private:
    lua_State* L_;
    int top_;
};

}  // namespace

Outcome failure(lua_State* L, int status) {
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        // Only its start, which is all a message line shows: a script's error may be megabytes long.
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        return {status, type,
                Dynamic(std::string(std::string_view(text, strnlen(text, std::min(length, READABLE_LINE_LIMIT * 4)))))};
    }
    return {status, type, Dynamic()};
}

namespace {

// Whether LuaJIT would take the chunk for compiled code: its first byte, after a byte-order mark
// and a "#" first line, is the escape that starts every dump.
bool isCompiled(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.starts_with('#')) {
        const size_t end = text.find_first_of("\r\n");
        if (end == std::string_view::npos) return false;
        // "\r\n" and "\n\r" end a line as one.
        const bool pair =
            end + 1 < text.size() && (text[end + 1] == '\r' || text[end + 1] == '\n') && text[end + 1] != text[end];
        text.remove_prefix(end + (pair ? 2 : 1));
    }
    return text.starts_with('\x1b');
}

// Raises the text its light user data points at (a std::string), for lua_cpcall.
int raiseText(lua_State* L) {
    const auto* text = static_cast<const std::string*>(lua_touserdata(L, 1));
    lua_pushlstring(L, text->data(), text->size());
    return lua_error(L);
}

}  // namespace

bool canHandOver(int type) {
    return type == LUA_TNIL || type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TTABLE;
}

int loadFile(lua_State* L, std::string_view path) {
    std::optional<std::string> source;
    try {
        // The script's text is held in its memory while it compiles: one too large is not read.
        ScriptMemory::Scope memory(dataOf(L)->memory.get());
        source = FileSystem::getText(path, FileKind::SCRIPT);
    } catch (const ScriptMemory::Exhausted&) {
        std::string refusal = std::string(path) + ": not enough memory";
        lua_cpcall(L, raiseText, &refusal);
        return LUA_ERRMEM;
    }
    if (!source) return LUA_ERRFILE;
    // Compiled code is not checked by LuaJIT: a patched chunk reads and writes any memory. The text
    // mode keeps it out; the look at the first byte only gives the refusal words a person can act on.
    if (isCompiled(*source)) {
        std::string refusal = std::string(path) + ": compiled Lua is not run; ship the script's text";
        // Pushed inside a protected call, as the compiler pushes its messages: a script near its
        // memory cap gets "not enough memory" instead of an error thrown through this frame.
        return lua_cpcall(L, raiseText, &refusal) == LUA_ERRMEM ? LUA_ERRMEM : LUA_ERRSYNTAX;
    }
    const std::string chunkName = "@" + std::string(path);
    return luaL_loadbufferx(L, source->data(), source->size(), chunkName.c_str(), "t");
}

Outcome runFile(lua_State* L, const std::string& path) {
    KeepTop keep(L);
    int status = loadFile(L, path);
    if (status == LUA_ERRFILE) lua_pushstring(L, ("cannot open " + path).c_str());
    if (status == 0) {
        Guarded guard(L);
        status = lua_pcall(L, 0, 0, 0);
    }
    if (status != 0) return failure(L, status);
    return {};
}

Outcome callGlobal(lua_State* L, const std::string& name, std::span<const Dynamic> args) {
    KeepTop keep(L);
    getGlobal(L, name);
    if (!lua_checkstack(L, int(args.size()) + 1)) return {NOT_HANDED_OVER, lua_type(L, -1), Dynamic()};
    for (const Dynamic& arg : args) push(L, arg);
    int status = 0;
    {
        Guarded guard(L);
        status = lua_pcall(L, int(args.size()), 1, 0);
    }
    if (status != 0) return failure(L, status);
    const int resultType = lua_type(L, -1);
    if (!canHandOver(resultType)) return {NOT_HANDED_OVER, resultType, Dynamic()};
    return {0, resultType, read(L, -1, -1)};
}

void setGlobal(lua_State* L, const std::string& name, const Dynamic& value) {
    push(L, value);
    setGlobal(L, std::string_view(name));
}

Dynamic readGlobal(lua_State* L, std::string_view name) {
    if (!lua_checkstack(L, 2)) return Dynamic();
    KeepTop keep(L);
    getGlobal(L, name);
    switch (lua_type(L, -1)) {
        case LUA_TNUMBER:
            return Dynamic(double(lua_tonumber(L, -1)));
        case LUA_TSTRING: {
            if (lua_isnumber(L, -1)) return Dynamic(double(lua_tonumber(L, -1)));
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            return Dynamic(std::string(text, length));
        }
        case LUA_TBOOLEAN:
            return Dynamic(lua_toboolean(L, -1) != 0);
        default:
            return Dynamic();
    }
}

bool globalIsTrue(lua_State* L, const std::string& name) {
    const Dynamic value = readGlobal(L, name);
    return value.isBool() ? value.asBool() : value.isString() && value.asString() == "true";
}

}  // namespace LuaBridge

void registerHostFunctions(RhymbaLua& script, std::span<const HostRow> rows) {
    if (script.lua) LuaBridge::registerFunctions(script.lua, rows);
}

void registerHostFunctions(lua_State* lua, std::span<const HostRow> rows) {
    if (lua) LuaBridge::registerFunctions(lua, rows);
}
