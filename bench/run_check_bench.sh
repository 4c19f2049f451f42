#!/bin/sh
# Times zant -check over every level of freedoom1.wad and freedoom2.wad (36
# and 32 levels), the whole process from start to exit, with hyperfine.
#
#   bench/run_check_bench.sh [runs]   (default 10; needs build-rel/zant)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10}
zant="$root/build-rel/zant"
[ -x "$zant" ] || { echo "build build-rel/zant first (cmake -B build-rel -DCMAKE_BUILD_TYPE=Release)"; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# -i: the check's exit status is 1 when it finds problems, as it does in these levels.
hyperfine -N -i --warmup 2 -r "$runs" \
  "$zant -w /usr/share/games/doom/freedoom1.wad +reminder1 -check" \
  "$zant -w /usr/share/games/doom/freedoom2.wad +reminder1 -check"
