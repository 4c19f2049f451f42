#!/bin/sh
# Every level of freedoom1.wad on its own: a one-level PWAD per level,
# rebuilt by zantbsp and by zdbsp held to the same cores, one run of each in turn. Prints the median
# times per level with their ratio, and names every level where zantbsp is
# the slower. Both times are of the whole process, so they include starting
# it and writing the small WAD.
#
#   bench/run_bsp_levels.sh [runs] [cores] [threads]   (defaults: 7 runs, cores 0,1, threads: as the cores allow)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-7}
cores=${2:-0,1}
threads=${3:+-t $3}
. "$root/bench/zantbsp_setup.sh"
iwad=/usr/share/games/doom/freedoom1.wad
levels=$(python3 "$root/bench/bsp_wads.py" markers "$iwad")
for level in $levels; do
  python3 "$root/bench/bsp_wads.py" one "$iwad" "$level" "$work/$level.wad"
  python3 "$root/bench/alternate.py" "$runs" "$work/$level.json" \
    zantbsp "taskset -c $cores $build/zantbsp -q $threads -o $work/$level-out.wad $work/$level.wad" \
    zdbsp "taskset -c $cores zdbsp -o $work/$level-zd.wad $work/$level.wad"
done
python3 - "$work" $levels <<'PY'
import json, sys
work, levels = sys.argv[1], sys.argv[2:]
slower = []
print("level  zantbsp ms  zdbsp ms  ratio")
for level in levels:
    r = {x["command"]: x["median"] for x in json.load(open(f"{work}/{level}.json"))["results"]}
    z, d = r["zantbsp"], r["zdbsp"]
    print(f"{level}  {1000 * z:10.1f}  {1000 * d:8.1f}  {z / d:5.2f}")
    if z > d:
        slower.append(f"{level} ({z / d:.2f})")
print("zantbsp slower than zdbsp on: " + (", ".join(slower) if slower else "no level"))
PY
