#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and its content, and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DGRIMTUNE_TESTS=OFF -DGRIMTUNE_BENCH=OFF >/dev/null
cmake --build "$root/build" --parallel "$(nproc)"
cd "$root/build"
exec ./grimtune "$@"
