#!/usr/bin/env bash
# The floor checker on a small engine tree with one floor that breaks the rule in each way it can.
# usage: checker_test.sh <check-floors.sh> <rules.txt>
set -uo pipefail
checker=${1:?checker}
rules=${2:?rules}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/engine/core" "$tree/engine/gfx/text" "$tree/engine/flixel" "$tree/engine/stray"
printf '#include <vector>\n#include "core/Fine.h"\n' >"$tree/engine/core/Fine.cpp"
touch "$tree/engine/core/Fine.h" "$tree/engine/gfx/text/Local.h" "$tree/engine/stray/Lost.h"
cat >"$tree/engine/gfx/text/Bad.cpp" <<'SRC'
#include "gfx/text/Local.h"
#include "Local.h"
#include "core/Fine.h"
#include <epoxy/gl.h>
#include <vector>
#include "flixel/system/FlxG.h"
  #  include <SDL.h>
#include "../../flixel/FlxG.h"
#include "Paths.h"
SRC

out=$(bash "$checker" "$rules" "$tree/engine" 2>&1)
status=$?
fails=0
expect() {
	if ! grep -qF -- "$1" <<<"$out"; then
		echo "missing from the checker's report: $1"
		fails=1
	fi
}
[[ $status -ne 0 ]] || { echo "the checker passed a tree that breaks the rule"; fails=1; }
expect 'engine/gfx/text/Bad.cpp:6: includes "flixel/system/FlxG.h": floor gfx may include only the floors gfx, sys, core'
expect 'engine/gfx/text/Bad.cpp:7: includes <SDL.h> of package SDL, which floor gfx does not link'
expect 'engine/gfx/text/Bad.cpp:8: includes "../../flixel/FlxG.h": a path with .. steps around the floor rule'
expect 'engine/gfx/text/Bad.cpp:9: includes "Paths.h", which is no header of floor gfx'
expect 'engine/stray: not a floor the build declares'
expect 'check-floors: 5 violation(s) of the floor rule'
if grep -qE 'Bad.cpp:[1-5]:|core/Fine' <<<"$out"; then
	echo "the checker reported an include the rule allows"
	fails=1
fi
((fails == 0)) || { echo "--- report:"; echo "$out"; exit 1; }

# The Lua C API in the game's source: the script host's files may include it, no other file may.
rm -rf "$tree/engine/gfx" "$tree/engine/stray"
mkdir -p "$tree/source/editors"
printf '#include <lua.h>\n#include "lauxlib.h"\n' >"$tree/source/LuaConvert.cpp"
printf '#include <lualib.h>\n' >"$tree/source/RhymbaLuaTable.cpp"
printf '#include <luajit.h>\n' >"$tree/source/editors/EditorLuaHost.h"
printf '#include <vector>\n  #  include <luajit-2.1/lua.hpp>\n' >"$tree/source/Note.cpp"
printf '#include "lua.h"\n' >"$tree/source/editors/ChartingState.cpp"
out=$(bash "$checker" "$rules" "$tree/engine" "$tree/source" 2>&1)
status=$?
[[ $status -ne 0 ]] || { echo "the checker passed a game source that includes the Lua C API outside the host"; fails=1; }
expect 'source/Note.cpp:2: includes <luajit-2.1/lua.hpp> of the Lua C API'
expect 'source/editors/ChartingState.cpp:1: includes <lua.h> of the Lua C API'
expect 'check-floors: 2 violation(s) of the floor rule'
if grep -qE 'LuaConvert|RhymbaLuaTable|EditorLuaHost' <<<"$out"; then
	echo "the checker reported a file of the script host"
	fails=1
fi
((fails == 0)) || { echo "--- report:"; echo "$out"; exit 1; }
echo "the checker names each violation and nothing else"
