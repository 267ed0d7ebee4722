#!/usr/bin/env python3
"""Lists of names to PDF against a one-sheet PDF without words, whole processes side by side.

Runs `tagprint --print --pdf` on a plain sheet, on a list of 500 names (50 pages of 2 x 4 in
tags on Letter), on a list of as many names as one run prints (10,000: 1,000 pages), and on two
lists past that, which are refused as they are read: 50,000 names, and 16 MiB of blank lines
(the largest list file, millions of tags without words). They run in turn, round after round, so
that a machine whose speed drifts slows all alike, each under /usr/bin/time -v for its peak
memory. Prints the median wall time and the largest peak resident set of each, and for the
500 names their ratios to the plain sheet: the list may cost at most 10 times the plain
sheet's time and 1.5 times its memory. A refused list may cost at most twice the plain sheet's
time and memory, however long it is (it is read whole, 16 MiB at most, before it is refused). Exits 1 when a bound is over. Run by hand, not
by the test suite:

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
    def write_names(name, count):
        path = os.path.join(out, name)
        with open(path, "w", encoding="utf-8") as f:
            for i in range(1, count + 1):
                f.write(f"Guest Number {i} Lindqvist-Featherstone|Table {i % 40 + 1}\n")
        return path

    blanks = os.path.join(out, "blanks.txt")
    with open(blanks, "wb") as f:
        f.write(b"\n" * (16 * 1024 * 1024))
    env = dict(os.environ, TAGPRINT_DRIVE_C=os.path.join(out, "c"))
    env.pop("QT_QPA_PLATFORM", None)

    def sheet(name, words=None):
        command = [program, "--print", "--pdf", os.path.join(out, name + ".pdf")]
        return command + (["--words-from", words] if words else [])

    # name, command, the exit code it ends with
    commands = [
        ("one sheet, no words", sheet("plain"), 0),
        ("500 names, 50 sheets", sheet("names", write_names("names.txt", 500)), 0),
        ("10,000 names (limit)", sheet("limit", write_names("limit.txt", 10000)), 0),
        ("50,000 names, refused", sheet("over", write_names("over.txt", 50000)), 2),
        ("16 MiB blanks, refused", sheet("blanks", blanks), 2),
    ]
    times = {name: [] for name, _, _ in commands}
    peaks = {name: [] for name, _, _ in commands}
    for round_ in range(args.rounds + 1):
        for name, command, code in commands:
            start = time.perf_counter()
            result = subprocess.run(["/usr/bin/time", "-v"] + command, env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            elapsed = time.perf_counter() - start
            report = result.stderr.decode(errors="replace")
            if result.returncode != code:
                sys.exit(f"{name} exited {result.returncode}: {' '.join(command)}\n{report}")
            if round_ >= 1:  # the first round warms the caches
                times[name].append(elapsed)
                peaks[name].append(
                    int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", report)[1]))

    def median(name):
        return statistics.median(times[name])

    for name, _, _ in commands:
        print(f"{name:24} {median(name) * 1000:9.1f} ms {max(peaks[name]) / 1024:8.1f} MiB peak")
    plain, listed = commands[0][0], commands[1][0]
    time_ratio = median(listed) / median(plain)
    memory_ratio = max(peaks[listed]) / max(peaks[plain])
    print(f"500 names: time x{time_ratio:.2f} (at most 10), "
          f"peak memory x{memory_ratio:.2f} (at most 1.5)")
    refused_ok = True
    for name, _, code in commands[3:]:
        t, m = median(name) / median(plain), max(peaks[name]) / max(peaks[plain])
        print(f"{name}: time x{t:.2f} (at most 2), peak memory x{m:.2f} (at most 2)")
        refused_ok = refused_ok and t <= 2 and m <= 2
    return 0 if time_ratio <= 10 and memory_ratio <= 1.5 and refused_ok else 1


if __name__ == "__main__":
    sys.exit(main())
