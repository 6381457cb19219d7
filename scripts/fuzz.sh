#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build-fuzz/) and runs one of them, or every one in turn
# ("all"), for SECONDS each. Exits non-zero on the first crash, leak, timeout or running out of
# memory; the input that did it is left in build-fuzz/artifacts/<target>/.
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#   scripts/fuzz.sh chart 3600 -runs=1000000
#
# Each run starts from the target's corpus in tests/fuzz/corpus/<target>/ and keeps the inputs it
# finds in build-fuzz/corpus/<target>/, so the corpus in the tree stays small. The build folder and
# job count can be moved with GRIMTUNE_FUZZ_BUILD and GRIMTUNE_FUZZ_JOBS.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET|all SECONDS [libFuzzer options...]" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
# Fuzzed files are rewritten at every run: in memory when the machine has a shared-memory folder.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
build=${GRIMTUNE_FUZZ_BUILD:-$root/build-fuzz}
jobs=${GRIMTUNE_FUZZ_JOBS:-$(nproc)}
fuzzdir=$root/tests/fuzz

if [ "$target" = all ]; then
  targets=()
  for src in "$fuzzdir"/*_fuzz.cpp; do
    name=$(basename "$src" _fuzz.cpp)
    targets+=("$name")
  done
  build_target=fuzz_targets
else
  if [ ! -f "$fuzzdir/${target}_fuzz.cpp" ]; then
    echo "$0: no fuzz target \"$target\" (tests/fuzz/${target}_fuzz.cpp)" >&2
    exit 2
  fi
  targets=("$target")
  build_target=fuzz_$target
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIMTUNE_FUZZ=ON \
    -DGRIMTUNE_TESTS=OFF -DGRIMTUNE_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "$build_target" --parallel "$jobs"

# Traces go to standard output, which the runs close (-close_fd_mask=1): a fuzzed file makes
# thousands of them a second. Reports of what went wrong come on standard error.
for name in "${targets[@]}"; do
  corpus=$build/corpus/$name
  artifacts=$build/artifacts/$name
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzz $name for ${seconds}s"
  "$build/tests/fuzz/fuzz_$name" "$corpus" "$fuzzdir/corpus/$name" -dict="$fuzzdir/dict/$name.dict" \
    -max_total_time="$seconds" -timeout=2 -rss_limit_mb=1024 -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$@"
done
