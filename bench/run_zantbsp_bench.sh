#!/bin/sh
# Rebuilds the nodes of the whole of freedoom1.wad with zantbsp, zdbsp and
# glbsp (Debian's packages) on the same copy of the IWAD, each held to the
# same cores, one run of each in turn (bench/alternate.py), and prints the
# median times, the median peak memory and zantbsp's ratio to each.
#
#   bench/run_zantbsp_bench.sh [runs] [cores] [threads]
#   (defaults: 7 runs, cores 0,1, threads: as the cores allow)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-7}
cores=${2:-0,1}
threads=${3:+-t $3}
. "$root/bench/zantbsp_setup.sh"
cp /usr/share/games/doom/freedoom1.wad "$work/freedoom1.wad"
set -- zantbsp "taskset -c $cores $build/zantbsp -q $threads -o $work/zantbsp.wad $work/freedoom1.wad" \
       zdbsp "taskset -c $cores zdbsp -o $work/zdbsp.wad $work/freedoom1.wad"
if command -v glbsp >/dev/null; then
  set -- "$@" glbsp "taskset -c $cores glbsp -q $work/freedoom1.wad -o $work/glbsp.wad"
fi
python3 "$root/bench/alternate.py" "$runs" "$work/times.json" "$@"
python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
for name, r in results.items():
    print(f"{name:8} {r['median']:.3f} s  {r['rss_kb'] / 1024:.1f} MB peak")
ours = results["zantbsp"]["median"]
for name, r in results.items():
    if name != "zantbsp":
        print(f"zantbsp / {name}: {ours / r['median']:.2f} of its median wall time "
              f"({ours:.3f} s against {r['median']:.3f} s)")
PY
