"""Runs commands in turn, one run of each per round, so that a machine whose
load drifts during the benchmark slows every command alike, and prints the
median wall time and the median peak memory (RSS) of each.

    python3 alternate.py RUNS JSON NAME COMMAND [NAME COMMAND...]

COMMAND is split on spaces (no shell); its output is discarded. One round
is run first as a warm-up and not counted. The medians go to JSON as
{"results": [{"command": NAME, "median": seconds, "rss_kb": kilobytes}]}.
"""
import json
import os
import tempfile
import statistics
import subprocess
import sys
import time


def run_once(argv, memory_file):
    # GNU time measures the peak: a Python parent would lend the child its
    # own memory until the exec, and the peak would be Python's.
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", memory_file] + argv,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(argv)}")
    return elapsed, int(open(memory_file).read().split()[-1])


def main():
    runs, out = int(sys.argv[1]), sys.argv[2]
    pairs = sys.argv[3:]
    commands = [(pairs[i], pairs[i + 1].split()) for i in range(0, len(pairs), 2)]
    times = {name: [] for name, _ in commands}
    memory = {name: [] for name, _ in commands}
    with tempfile.TemporaryDirectory() as scratch:
        memory_file = os.path.join(scratch, "peak")
        for round_number in range(runs + 1):
            for name, argv in commands:
                elapsed, rss = run_once(argv, memory_file)
                if round_number > 0:
                    times[name].append(elapsed)
                    memory[name].append(rss)
    results = [{"command": name, "median": statistics.median(times[name]),
                "rss_kb": statistics.median(memory[name]), "times": times[name]} for name, _ in commands]
    json.dump({"results": results}, open(out, "w"))


if __name__ == "__main__":
    main()
