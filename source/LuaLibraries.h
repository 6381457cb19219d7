#pragma once

struct lua_State;

// The standard libraries a script state gets: what mods use, without what reaches past the game.
// Kept: the base library (load and loadstring take text only), string, table, math, bit,
// coroutine, the switches of jit, os.time/clock/date/difftime, io.write and io.stdout (the game's
// log), debug.traceback/getinfo (no "f": a running function is not handed out)/getmetatable and
// debug.setmetatable on tables. Confined like the host's own file functions (reads inside mods/
// and assets/, writes inside mods/): io.open, io.lines, dofile, loadfile and require of Lua files
// (package.path, package.loaded and package.preload as scripts know them). Everything else is gone:
// programs, removing or renaming files, the environment, the process's end, native modules and
// whatever would hand one of those back.
namespace LuaLibraries {

// Opens them in a fresh state; false when the state ran out of memory on the way.
bool open(lua_State* L);

// How many instructions a function without a loop may have and still run interpreted when the
// game calls it as a hook (see interpretIfSmall).
constexpr int SMALL_HOOK_INSTRUCTIONS = 32;

// Marks the Lua function at `index` to run interpreted when it has no loop and at most
// SMALL_HOOK_INSTRUCTIONS instructions: the game enters a hook from outside Lua, and a compiled
// hook is entered through a jump into its own state's machine code, which each script has apart;
// with many scripts that jump is mispredicted on nearly every call, costing more than a small
// hook's compiled code saves. Loops, and the functions the hook calls, are compiled as before.
// Anything else at `index`, or a check that fails, leaves it as it is.
void interpretIfSmall(lua_State* L, int index);

}  // namespace LuaLibraries
