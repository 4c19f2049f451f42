#!/bin/sh
# Times the rebuild of all 36 levels of freedoom1.wad (nodes, REJECT and
# BLOCKMAP, written as patch WADs) against Debian's zdbsp on the same copy
# of the IWAD, both held to the same two cores.
#
#   bench/run_rebuild_bench.sh [runs]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZANT_BENCH=ON -DZANT_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target rebuild_levels >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp /usr/share/games/doom/freedoom1.wad "$work/freedoom1.wad"
mkdir -p "$work/out"
hyperfine --warmup 2 --runs "$runs" -N \
  -n zant "taskset -c 0,1 $build/rebuild_levels $work/freedoom1.wad $work/out" \
  -n zdbsp "taskset -c 0,1 zdbsp -o $work/zdbsp.wad $work/freedoom1.wad"
