#!/usr/bin/env bash
# Installs what is missing, builds everything under AddressSanitizer and UndefinedBehaviorSanitizer
# (and the heap's small cross-thread test under ThreadSanitizer), runs the whole test suite
# headless, then checks the formatting of the changed files that are in the tree's format
# (scripts/check-format.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DGRIMTUNE_SANITIZE=ON -DGRIMTUNE_SHARED_GAME=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" >/dev/null
cmake --build "$root/build-test" --parallel "$(nproc)"
cd "$root/build-test"
status=0
ctest --output-on-failure --parallel "$(nproc)" "$@" || status=$?
bash "$root/scripts/check-format.sh" || status=1
exit $status
