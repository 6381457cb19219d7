#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "LuaMemoryBudget.h"
#include "RhymbaLuaHost.h"
#include "core/Dynamic.h"
#include "core/ScriptMemory.h"

// What every script state shares: states with a memory cap, values converted both ways, raw
// global reads and writes, the error text of a failed run, what a result may hand over, a file
// run and a global function called, and the dispatcher that runs host functions for the script
// whose state called them. Not the only user of the Lua C API: the song's hooks take their own
// path into a script (RhymbaLua::call, on this file's conversions, reads and error text), the test
// play's host reads the kinds of values (EditorLua), and LuaLibraries opens the safe libraries.
namespace LuaBridge {

// How deep host functions may call back into scripts that call host functions again.
constexpr int HOST_DEPTH_CAP = 100;
// How deep a table is followed into nested tables (and a value into nested lists and records).
constexpr int VALUE_DEPTH_CAP = 64;

// A new state with the safe standard libraries open (LuaLibraries.h), owned by `owner` (null for a host without song
// scripts) and drawing on `budget` with the other states of its song (a budget of its own when null); null when Lua
// cannot make one. Past the budget a script gets "not enough memory". It holds only while the state runs script
// code (inside `Guarded`), so the host's own pushes never fail half way.
lua_State* newState(RhymbaLua* owner, std::shared_ptr<LuaMemoryBudget> budget = nullptr);
// Closes the state for good. The finalizers Lua runs as it closes are script code too: they run under the budget,
// and the host functions they call do nothing.
void closeState(lua_State* L);
RhymbaLua* ownerOf(lua_State* L);

// A line about the host call running in the state for the script's author, after the place in the
// script that made the call, as Lua's own errors begin: in the log always, and in red over the
// song too while the script's luaDebugMode is on.
void reportLine(lua_State* L, const std::string& text);
// Where in the script the host call running in the state was made ("mods/scripts/a.lua:12: ");
// nothing while the state serves no host call.
std::string hostCallPlace(lua_State* L);
// The message of an error that ended a hook, with the place of the host call that raised it in
// front when it is that error ("C++ exception" has none of its own); any other message as it is.
std::string placeOfHostError(lua_State* L, const std::string& message);

// A script's globals as the host reads and writes them: raw, so that a metamethod a script puts
// on its global table (strict globals raise on unknown names) never runs outside the script's
// own protected call. getGlobal pushes the value; setGlobal pops the top value into the global.
void getGlobal(lua_State* L, std::string_view name);
void setGlobal(lua_State* L, std::string_view name);
// A name kept interned in the state, for a global the host reads often (a hook): getGlobal by the
// key finds it without hashing the name again. Valid until the state closes.
int internName(lua_State* L, std::string_view name);
inline void getGlobal(lua_State* L, int key) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, key);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

// The count Guarded keeps for the state; valid until it closes.
int* guardCount(lua_State* L);
// The count of the state's finalizers running now: the memory cap applies to them too, but they
// are not inside a guarded call. Valid until the state closes.
int* finalizerCount(lua_State* L);

// Script code is running on this state: the memory cap applies. Nested guards count.
class Guarded {
public:
    explicit Guarded(lua_State* L);
    // On the count guardCount gave, for a caller that keeps it.
    explicit Guarded(int* count) : count_(count) { ++*count_; }
    ~Guarded() { --*count_; }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

private:
    int* count_;
    // Lua's own functions run outside any host call's charge (the state's allocator counts what
    // they make): nothing may throw through Lua's frames.
    ScriptMemory::Scope lua_{nullptr};
};

// Game value into Lua: exactly one value is pushed. Lists, those held in objects included, become
// tables of their entries (a copy). What Lua has no form for (engine objects, maps, functions) is
// traced and pushed as nil; a list or record met again inside itself, or nested past the depth
// cap, becomes nil.
void pushConverted(lua_State* L, const Dynamic& value);
// The same; numbers, what hooks are mostly given, go straight in.
inline void push(lua_State* L, const Dynamic& value) {
    if (value.isNumber()) lua_pushnumber(L, lua_Number(value.asFloat()));
    else pushConverted(L, value);
}
// Lua value out to the game. Whole numbers from -1 to 255 become Int, other numbers Float. A table
// whose keys are all whole, non-negative and dense enough becomes a list (key k at k - 1, key 0
// dropped); any other non-empty table a record of its text and number keys; an empty one an empty
// record. A table met again inside itself, or past the depth cap, reads as null. Functions,
// userdata and threads read as null with the trace line "return value not supported\n" and
// `position`.
Dynamic read(lua_State* L, int index, int position);

// Defines every row as a global native function of the state that serves it for the state's owner
// (absent on a host without song scripts). Rows later in the table replace earlier ones of the
// same name.
void registerFunctions(lua_State* L, std::span<const HostRow> rows);

// What running a file or calling a function gave: Lua's status (0 when it ran to its end), and
// the one value it gave back with that value's Lua type (the result; or the error value, whose
// text is the value when it has one, else null).
struct Outcome {
    int status = 0;
    int type = LUA_TNIL;
    Dynamic value;
};
// The outcome status of callGlobal beside Lua's own: the call never ran, the stack having no room
// for the arguments, or it ran and gave a result that cannot be handed over (type: its kind).
constexpr int NOT_HANDED_OVER = -1;
// The error value on top of the stack as the outcome of a run that failed with `status`: its
// type, and its text (only its start, up to a NUL) when it has one. The stack is left as it is.
Outcome failure(lua_State* L, int status);
// Lua can hand the value over to the game: nil, a Boolean, a number, a text or a table.
bool canHandOver(int type);

// Reads a script file and compiles its text into a chunk named after it, left on the stack. A
// compiled (bytecode) file is never loaded: it is refused with "<path>: compiled Lua is not run;
// ship the script's text". Lua's status (the message on the stack when it is not 0), or
// LUA_ERRFILE with nothing pushed when the file cannot be read. Every script file becomes a chunk
// here.
int loadFile(lua_State* L, std::string_view path);
// Loads the file and runs it to its end under the memory cap; "cannot open <path>" when it
// cannot be read. The stack is as it was afterwards.
Outcome runFile(lua_State* L, const std::string& path);
// Calls the global with the arguments and keeps one result, under the memory cap; the stack is as
// it was afterwards. The test play's note-type scripts are called this way: whatever the global
// holds is called (nil fails as Lua's own "attempt to call" error), and the one result is read out
// only when it can be handed over (canHandOver); another is left unread and untraced. The song's
// hooks do not come here: RhymbaLua::call keeps its own stack handling, the hook's cost being paid
// every frame (an interned name, a function only, every result left by the hook, the first read
// as `read` reads it), and shares with this path the error text (`failure`) and the raw global
// reads.
Outcome callGlobal(lua_State* L, const std::string& name, std::span<const Dynamic> args);
void setGlobal(lua_State* L, const std::string& name, const Dynamic& value);
// The global as one script hands it to another: a number (also from a text Lua reads as one),
// else a text, else a Boolean; null for any other kind.
Dynamic readGlobal(lua_State* L, std::string_view name);
// The global is true, or the text "true".
bool globalIsTrue(lua_State* L, const std::string& name);

}  // namespace LuaBridge
