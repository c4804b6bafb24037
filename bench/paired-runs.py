#!/usr/bin/env python3
"""Two commands run in turn, as pairs, many times: the median wall time of each and the median of
the pairs' ratios. A pair shares the machine's state of its moment (load, caches, frequency), which
two separate series do not: on a busy or virtual machine their medians drift apart by more than the
difference being measured.

    bench/paired-runs.py RUNS BASELINE_COMMAND -- COMMAND

Each command is a string split like a shell would (no shell runs it); standard output goes to
/dev/null. The order within a pair alternates, and the first five pairs only warm up. Prints one
line: "COMMAND_MS BASELINE_MS RATIO".
"""
import os
import shlex
import statistics
import sys
import time


def run(words, devnull):
    started = time.perf_counter()
    pid = os.posix_spawnp(words[0], words, os.environ,
                          file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - started
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"paired-runs: {' '.join(words)} failed")
    return elapsed


def main():
    if len(sys.argv) != 5 or sys.argv[3] != "--":
        sys.exit(__doc__)
    runs = int(sys.argv[1])
    baseline, command = shlex.split(sys.argv[2]), shlex.split(sys.argv[4])
    devnull = os.open(os.devnull, os.O_WRONLY)
    baseline_times, command_times, ratios = [], [], []
    for index in range(runs + 5):
        if index % 2:
            command_time = run(command, devnull)
            baseline_time = run(baseline, devnull)
        else:
            baseline_time = run(baseline, devnull)
            command_time = run(command, devnull)
        if index >= 5:
            baseline_times.append(baseline_time)
            command_times.append(command_time)
            ratios.append(command_time / baseline_time)
    print(f"{statistics.median(command_times) * 1000:.3f} "
          f"{statistics.median(baseline_times) * 1000:.3f} {statistics.median(ratios):.2f}")


main()
