#!/bin/sh
# Builds every fuzz harness with clang and libFuzzer and runs each for the
# given number of seconds (default 60), in parallel, at low priority.
# Not part of the test suite. Crashes land in build-fuzz/<name>-findings/.
#
#   tests/fuzz/run_fuzzers.sh 600            all harnesses, ten minutes each
#   tests/fuzz/run_fuzzers.sh 60 nodes_fuzz  one of them
set -e
SECONDS_EACH=${1:-60}
shift 2>/dev/null || true
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$ROOT/build-fuzz
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -O1 -g"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DZANT_TESTS=OFF "-DCMAKE_CXX_FLAGS=$FLAGS" >/dev/null
cmake --build "$BUILD" --target zantlib -j 6 >/dev/null
LIBS="$BUILD/libzantlib.a $(pkg-config --libs sdl2 libpng) -lpthread"
# What each harness needs besides the library.
extra() {
  case $1 in
    nodes_fuzz | level_fuzz) echo "$ROOT/tests/support/level_arrays.cpp $ROOT/tests/support/reference_nodes.cpp" ;;
    *) echo "" ;;
  esac
}
HARNESSES=${*:-"wad_fuzz level_fuzz pictures_fuzz settings_fuzz nodes_fuzz gamedefs_fuzz"}
# Findings of earlier runs stay; those of this run are newer than this.
STAMP=$BUILD/fuzz-run-started
touch "$STAMP"
for h in $HARNESSES; do
  clang++ -std=c++20 -fsanitize=fuzzer,address,undefined -O1 -g -I"$ROOT/src" -I"$ROOT/tests" \
    "$ROOT/tests/fuzz/$h.cpp" $(extra "$h") $LIBS -o "$BUILD/$h"
done
for h in $HARNESSES; do
  mkdir -p "$BUILD/$h-corpus" "$BUILD/$h-findings"
  # One worker process that goes on after a finding, so that one run
  # collects every kind of fault; the harnesses work in their own /tmp
  # directories, so every path given here is absolute.
  ( cd "$BUILD/$h-findings" &&
    ASAN_OPTIONS=detect_leaks=0 nice "$BUILD/$h" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$SECONDS_EACH" -timeout=20 -max_len=16384 -artifact_prefix="$BUILD/$h-findings/" \
      "$BUILD/$h-corpus" > "$BUILD/$h.log" 2>&1 ) &
done
wait
for h in $HARNESSES; do
  echo "$h: $(grep -o '^#[0-9]*' "$BUILD/$h.log" | tail -1 | tr -d '#') executions," \
       "$(find "$BUILD/$h-findings" -newer "$STAMP" -name 'crash-*' -o -newer "$STAMP" -name 'timeout-*' \
          -o -newer "$STAMP" -name 'oom-*' | wc -l) new findings"
done
