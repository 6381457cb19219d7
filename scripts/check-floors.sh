#!/usr/bin/env bash
# Checks every #include in engine/ against the floor rules the build declares (CMakeLists.txt
# writes them to <build>/floors/rules.txt): a floor includes its own headers, those of the floors
# it stands on and the headers of the packages it links, and nothing else. The include paths make
# most violations fail to compile already; this names the file and the rule, and also catches what
# the compiler would find anyway (package headers in /usr/include, "../" paths).
#
# Given the game's source folder, it also keeps the Lua C API inside the script host: only the
# host's own files (RhymbaLua*, EditorLua*, Lua*) include it, so no other class of the game comes
# to lean on the Lua stack.
#
# usage: check-floors.sh <rules.txt> <engine folder> [<game source folder>]
set -uo pipefail
rules=${1:?rules file}
engine=${2:?engine folder}
game=${3:-}

declare -A reach packs pkgHeaders
floors=()
while IFS='|' read -r head a b; do
	case $head in
	"floor "*)
		name=${head#floor }
		floors+=("$name")
		reach[$name]=$a
		packs[$name]=$b
		;;
	"package "*)
		pkgHeaders[${head#package }]=$a
		;;
	esac
done <"$rules"

isFloor() {
	local f
	for f in "${floors[@]}"; do [[ $f == "$1" ]] && return 0; done
	return 1
}

# Sets `pkg` to the package that provides header $1.
packageOf() {
	local p pat
	for p in "${!pkgHeaders[@]}"; do
		for pat in ${pkgHeaders[$p]}; do
			# shellcheck disable=SC2053 # the pattern is a glob on purpose
			[[ $1 == $pat ]] && { pkg=$p; return 0; }
		done
	done
	return 1
}

inList() {
	local x
	for x in $2; do [[ $x == "$1" ]] && return 0; done
	return 1
}

failures=0
fail() {
	echo "$1" >&2
	failures=$((failures + 1))
}

for dir in "$engine"/*/; do
	dir=${dir%/}
	floor=$(basename "$dir")
	if ! isFloor "$floor"; then
		fail "engine/$floor: not a floor the build declares (add a grimtune_floor call to CMakeLists.txt)"
		continue
	fi
	mayUse="$floor ${reach[$floor]}"
	mayUse=${mayUse% }
	while IFS= read -r hit; do
		file=${hit%%:*}
		rest=${hit#*:}
		line=${rest%%:*}
		text=${rest#*:}
		where="engine/${file#"$engine"/}:$line"
		if [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
			inc=${BASH_REMATCH[1]}
			quoted=1
		elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
			inc=${BASH_REMATCH[1]}
			quoted=0
		else
			continue
		fi
		top=${inc%%/*}
		if [[ $inc == */* ]] && isFloor "$top"; then
			if ! inList "$top" "$mayUse"; then
				fail "$where: includes \"$inc\": floor $floor may include only the floors ${mayUse// /, }"
			fi
			continue
		fi
		if [[ $inc == ..* || $inc == */..* ]]; then
			fail "$where: includes \"$inc\": a path with .. steps around the floor rule; spell it from its floor (\"core/…\")"
			continue
		fi
		if packageOf "$inc"; then
			if ! inList "$pkg" "${packs[$floor]}"; then
				used=${packs[$floor]:-none}
				fail "$where: includes <$inc> of package $pkg, which floor $floor does not link (it links: $used)"
			fi
			continue
		fi
		if ((quoted)) && [[ ! -f $(dirname "$file")/$inc ]]; then
			fail "$where: includes \"$inc\", which is no header of floor $floor or the floors it may include (${mayUse// /, })"
		fi
	done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' --include='*.h' --include='*.hpp' --include='*.cpp' \
		--include='*.c' --include='*.inl' "$dir")
done

isLuaHost() {
	case $(basename "$1") in
	RhymbaLua*.cpp | RhymbaLua*.h | EditorLua*.cpp | EditorLua*.h | Lua*.cpp | Lua*.h) return 0 ;;
	esac
	return 1
}

if [[ -n $game ]]; then
	while IFS= read -r hit; do
		file=${hit%%:*}
		rest=${hit#*:}
		line=${rest%%:*}
		text=${rest#*:}
		[[ $text =~ \#[[:space:]]*include[[:space:]]*[\<\"]([^\>\"]+)[\>\"] ]] || continue
		inc=${BASH_REMATCH[1]}
		packageOf "$inc" && [[ $pkg == LUA ]] || continue
		isLuaHost "$file" && continue
		fail "$(basename "$game")/${file#"$game"/}:$line: includes <$inc> of the Lua C API, which only the script host's files include (RhymbaLua*, EditorLua*, Lua*)"
	done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' --include='*.h' --include='*.hpp' --include='*.cpp' \
		--include='*.c' --include='*.inl' "$game")
fi

if ((failures > 0)); then
	echo "check-floors: $failures violation(s) of the floor rule" >&2
	exit 1
fi
echo "check-floors: every include in ${engine} keeps to its floor${game:+; the Lua C API stays in the script host}"
