"""One table of the node builders side by side: zantbsp, zdbsp and glbsp
(Debian's packages) on whole WADs and on tiled levels, each held to 1, 2
and 4 cores, with the median wall time, the median peak memory and the
size of the WAD written. The commands run in turn, one run of each per
round, after a warm-up round, so that a drifting load slows all alike.

    python3 bsp_table.py RUNS WORK ZANTBSP INPUT... > table

INPUT is NAME=PATH. zantbsp is given -t as many threads as cores, since
its default takes one thread on a machine whose load fills the cores it
may use. A builder that fails an input (a level it will not build, such
as one too large for a BLOCKMAP) is shown with its exit status. Peak
memory is that of the largest single process (GNU time), so for zantbsp
with its level workers it is the largest worker's or the parent's.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

CORES = {1: "0", 2: "0,1", 4: "0-3"}


def commands(zantbsp, source, out, cores):
    pin = ["taskset", "-c", CORES[cores]]
    found = {"zantbsp": pin + [zantbsp, "-q", "-t", str(cores), "-o", out, source],
             "zdbsp": pin + ["zdbsp", "-o", out, source] if shutil.which("zdbsp") else None,
             "glbsp": pin + ["glbsp", "-q", source, "-o", out] if shutil.which("glbsp") else None}
    return {name: argv for name, argv in found.items() if argv}


def run_once(argv, memory_file):
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", memory_file] + argv,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    return elapsed, int(open(memory_file).read().split()[-1]), result.returncode


def main():
    runs, work, zantbsp = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    inputs = [a.split("=", 1) for a in sys.argv[4:]]
    memory_file = os.path.join(work, "peak")
    rows = []
    for name, path in inputs:
        for cores in (1, 2, 4):
            outs = {}
            cmds = {}
            for builder, argv in commands(zantbsp, path, "", cores).items():
                outs[builder] = os.path.join(work, f"{builder}.wad")
                cmds[builder] = commands(zantbsp, path, outs[builder], cores)[builder]
            times = {b: [] for b in cmds}
            peaks = {b: [] for b in cmds}
            status = {b: 0 for b in cmds}
            for round_number in range(runs + 1):
                for builder, argv in cmds.items():
                    elapsed, peak, code = run_once(argv, memory_file)
                    status[builder] = code
                    if round_number > 0:
                        times[builder].append(elapsed)
                        peaks[builder].append(peak)
            for builder in cmds:
                size = os.path.getsize(outs[builder]) if os.path.exists(outs[builder]) else 0
                rows.append((name, cores, builder, statistics.median(times[builder]),
                             statistics.median(peaks[builder]) / 1024, size, status[builder]))
    print(f"{'input':14} {'cores':>5} {'builder':8} {'wall s':>8} {'peak MB':>8} {'output bytes':>13} "
          f"{'exit':>4} {'zantbsp / this':>14}")
    ours = {(r[0], r[1]): r[3] for r in rows if r[2] == "zantbsp"}
    for name, cores, builder, wall, peak, size, code in rows:
        ratio = f"{ours[(name, cores)] / wall:.2f}" if builder != "zantbsp" else ""
        print(f"{name:14} {cores:5} {builder:8} {wall:8.3f} {peak:8.1f} {size:13} {code:4} {ratio:>14}")


if __name__ == "__main__":
    main()
