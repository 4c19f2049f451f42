#!/bin/sh
# How the node builders' time grows with the size of a level: synthetic
# levels made of 1, 2, 4 and 8 copies of one freedoom1 level side by side
# (as far as the 16-bit coordinates and object numbers allow), each rebuilt
# by zantbsp and by zdbsp held to the same cores, one run of each in turn. Prints the median times
# and, for each, the exponent k of time ~ linedefs^k against one copy.
#
#   bench/run_bsp_scaling.sh [level] [runs] [cores]   (defaults: E1M2, 7 runs, cores 0,1)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
level=${1:-E1M2}
runs=${2:-7}
cores=${3:-0,1}
. "$root/bench/zantbsp_setup.sh"
iwad=/usr/share/games/doom/freedoom1.wad
: > "$work/sizes"
for n in 1 2 4 8; do
  if lines=$(python3 "$root/bench/bsp_wads.py" copies "$iwad" "$level" "$n" "$work/copies$n.wad" 2>&1); then
    echo "$n $lines" >> "$work/sizes"
    python3 "$root/bench/alternate.py" "$runs" "$work/times$n.json" \
      zantbsp "taskset -c $cores $build/zantbsp -q -o $work/out$n.wad $work/copies$n.wad" \
      zdbsp "taskset -c $cores zdbsp -o $work/zd$n.wad $work/copies$n.wad"
  else
    echo "$n copies: $lines"
  fi
done
python3 - "$work" "$level" <<'PY'
import json, math, sys
work, level = sys.argv[1], sys.argv[2]
rows = []
for line in open(f"{work}/sizes"):
    n, lines = map(int, line.split())
    r = {x["command"]: x["median"] for x in json.load(open(f"{work}/times{n}.json"))["results"]}
    rows.append((n, lines, r["zantbsp"], r["zdbsp"]))
print(f"copies of {level}  linedefs  zantbsp s  (k)     zdbsp s  (k)     zantbsp/zdbsp")
n1, l1, z1, d1 = rows[0]
for n, lines, z, d in rows:
    kz = math.log(z / z1) / math.log(lines / l1) if lines != l1 else float("nan")
    kd = math.log(d / d1) / math.log(lines / l1) if lines != l1 else float("nan")
    print(f"{n:>15}  {lines:>8}  {z:9.3f}  ({kz:4.2f})  {d:7.3f}  ({kd:4.2f})  {z / d:6.2f}")
PY
