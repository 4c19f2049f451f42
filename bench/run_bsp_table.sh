#!/bin/sh
# The node builders compared in one table (bench/bsp_table.py): zantbsp,
# zdbsp and glbsp on freedoom1.wad and freedoom2.wad (and the Heretic IWAD
# named by ZANT_HERETIC_IWAD, when set), and on tiled levels: 1, 4, 16 and
# 64 copies of one freedoom1 level laid side by side on a grid as one
# level, with one set of player starts (bench/bsp_wads.py copies); each on
# 1, 2 and 4 cores, with wall time, peak memory and output size.
#
#   bench/run_bsp_table.sh [runs] [level]   (defaults: 5 runs, E2M8, the
#                                           smallest level, whose 64 copies
#                                           still fit the 16-bit numbers)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
level=${2:-E2M8}
. "$root/bench/zantbsp_setup.sh"
iwad=/usr/share/games/doom/freedoom1.wad
set -- freedoom1="$iwad" freedoom2=/usr/share/games/doom/freedoom2.wad
if [ -n "$ZANT_HERETIC_IWAD" ] && [ -f "$ZANT_HERETIC_IWAD" ]; then
  set -- "$@" heretic="$ZANT_HERETIC_IWAD"
fi
for n in 1 4 16 64; do
  if python3 "$root/bench/bsp_wads.py" copies "$iwad" "$level" "$n" "$work/tiled$n.wad" >/dev/null; then
    set -- "$@" "$level-x$n=$work/tiled$n.wad"
  fi
done
python3 "$root/bench/bsp_table.py" "$runs" "$work" "$build/zantbsp" "$@"
