#!/usr/bin/env python3
"""A 500-name list to PDF against a one-sheet PDF without words, whole processes side by side.

Runs `tagprint --print --pdf` on a plain sheet and on a list of 500 names (50 pages of 2 x 4 in
tags on Letter) in turn, round after round, so that a machine whose speed drifts slows both
alike, each under /usr/bin/time -v for its peak memory. Prints the median wall time and the
largest peak resident set of each, and their ratios: the list may cost at most 10 times the
plain sheet's time and 1.5 times its memory, as its pages go into the file one after another
and are not held. Exits 1 when a ratio is over. Run by hand, not by the test suite:

    bench/words.py [--build build] [--rounds 10]
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rounds", type=int, default=10)
    args = parser.parse_args()

    subprocess.run(["cmake", "--build", args.build, "-j2", "--target", "tagprint"], check=True,
                   stdout=subprocess.DEVNULL)
    program = os.path.join(args.build, "tagprint")
    out = tempfile.mkdtemp(prefix="tagprint-words-")
    os.mkdir(os.path.join(out, "c"))
    names = os.path.join(out, "names.txt")
    with open(names, "w", encoding="utf-8") as f:
        for i in range(1, 501):
            f.write(f"Guest Number {i} Lindqvist-Featherstone|Table {i % 40 + 1}\n")
    env = dict(os.environ, TAGPRINT_DRIVE_C=os.path.join(out, "c"))
    env.pop("QT_QPA_PLATFORM", None)
    commands = [
        ("one sheet, no words", [program, "--print", "--pdf", os.path.join(out, "plain.pdf")]),
        ("500 names, 50 sheets",
         [program, "--print", "--pdf", os.path.join(out, "names.pdf"), "--words-from", names]),
    ]
    times = {name: [] for name, _ in commands}
    peaks = {name: [] for name, _ in commands}
    for round_ in range(args.rounds + 1):
        for name, command in commands:
            start = time.perf_counter()
            result = subprocess.run(["/usr/bin/time", "-v"] + command, env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            elapsed = time.perf_counter() - start
            report = result.stderr.decode(errors="replace")
            if result.returncode != 0:
                sys.exit(f"{name} exited {result.returncode}: {' '.join(command)}\n{report}")
            if round_ >= 1:  # the first round warms the caches
                times[name].append(elapsed)
                peaks[name].append(
                    int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", report)[1]))

    plain, listed = (name for name, _ in commands)
    for name, _ in commands:
        print(f"{name:22} {statistics.median(times[name]) * 1000:8.1f} ms"
              f" {max(peaks[name]) / 1024:8.1f} MiB peak")
    time_ratio = statistics.median(times[listed]) / statistics.median(times[plain])
    memory_ratio = max(peaks[listed]) / max(peaks[plain])
    print(f"time x{time_ratio:.2f} (at most 10), peak memory x{memory_ratio:.2f} (at most 1.5)")
    return 0 if time_ratio <= 10 and memory_ratio <= 1.5 else 1


if __name__ == "__main__":
    sys.exit(main())
