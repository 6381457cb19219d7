#!/usr/bin/env bash
# Checks the formatting of the C++ files changed on this branch that are already in the tree's
# format (.clang-format-checked lists them, one path or glob a line). Files not listed yet are
# left alone, so that touching one line of an old file does not demand reformatting all of it.
#
# Changed means: against the merge base with main; on main itself (or in a clean clone with only
# that branch), against the previous commit; uncommitted changes count too. With no history to
# compare against, every listed file is checked.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
list=.clang-format-checked
[[ -f $list ]] || exit 0

formatter=
for c in clang-format clang-format-14; do
	command -v "$c" >/dev/null 2>&1 && { formatter=$c; break; }
done
if [[ -z $formatter ]]; then
	echo "check-format: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
	exit 1
fi

patterns=()
while IFS= read -r line; do
	line=${line%%#*}
	line=${line//[[:space:]]/}
	[[ -n $line ]] && patterns+=("$line")
done <"$list"

listed() {
	local p
	for p in "${patterns[@]}"; do
		# shellcheck disable=SC2053 # the pattern is a glob on purpose
		[[ $1 == $p ]] && return 0
	done
	return 1
}

base=
if git rev-parse --verify -q HEAD >/dev/null; then
	base=$(git merge-base HEAD main 2>/dev/null || true)
	if [[ -z $base || $base == $(git rev-parse HEAD) ]]; then
		base=$(git rev-parse --verify -q HEAD~ || true)
	fi
fi
if [[ -n $base ]]; then
	mapfile -t candidates < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h' '*.hpp' '*.c')
	mapfile -t -O "${#candidates[@]}" candidates < <(git ls-files --others --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.c')
else
	mapfile -t candidates < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.c')
fi

bad=0
for f in "${candidates[@]}"; do
	[[ -f $f ]] && listed "$f" || continue
	if ! "$formatter" --dry-run --Werror "$f" >/dev/null 2>&1; then
		echo "check-format: $f is not formatted as .clang-format says; run: $formatter -i $f" >&2
		bad=1
	fi
done
exit $bad
