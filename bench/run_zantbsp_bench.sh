#!/bin/sh
# Rebuilds the nodes of the whole of freedoom1.wad with zantbsp, zdbsp and
# glbsp (Debian's packages) on the same copy of the IWAD, each held to the
# same cores, and prints the times and zantbsp's ratio to each.
#
#   bench/run_zantbsp_bench.sh [runs] [cores]     (defaults: 7 runs, cores 0,1)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-7}
cores=${2:-0,1}
build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZANT_BENCH=ON -DZANT_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target zantbsp >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp /usr/share/games/doom/freedoom1.wad "$work/freedoom1.wad"
set -- -n zantbsp "taskset -c $cores $build/zantbsp -q -o $work/zantbsp.wad $work/freedoom1.wad" \
       -n zdbsp "taskset -c $cores zdbsp -o $work/zdbsp.wad $work/freedoom1.wad"
if command -v glbsp >/dev/null; then
  set -- "$@" -n glbsp "taskset -c $cores glbsp -q $work/freedoom1.wad -o $work/glbsp.wad"
fi
hyperfine --warmup 1 --runs "$runs" --output=null --export-json "$work/times.json" "$@"
python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours = results["zantbsp"]["median"]
for name, r in results.items():
    if name != "zantbsp":
        print(f"zantbsp / {name}: {ours / r['median']:.2f} of its median wall time "
              f"({ours:.3f} s against {r['median']:.3f} s)")
PY
