#!/usr/bin/env python3
"""Start-up and shut-down of the command line, timed against the floors Qt sets.

Builds the two floor programs (QtCore printing a version; QPdfWriter writing one path with no
application object) and tagprint, then runs every command in turn, round after round, so that
a machine whose speed drifts slows them all alike. Prints each command's median wall time and
its ratio to its floor: --version against the QtCore floor, every sheet file against the PDF
floor. Run by hand, not by the test suite:

    bench/startup.py [--build build] [--rounds 30]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rounds", type=int, default=30)
    args = parser.parse_args()

    subprocess.run(["cmake", "--build", args.build, "-j2", "--target", "tagprint", "floor_core",
                    "floor_pdf"], check=True, stdout=subprocess.DEVNULL)
    b = lambda name: os.path.join(args.build, name)
    out = tempfile.mkdtemp(prefix="tagprint-startup-")
    os.mkdir(os.path.join(out, "c"))
    env = dict(os.environ, TAGPRINT_DRIVE_C=os.path.join(out, "c"))
    env.pop("QT_QPA_PLATFORM", None)
    # name, command, floor it is held against, target ratio
    commands = [
        ("QtCore floor", [b("bench/floor_core")], None, None),
        ("QPdfWriter floor", [b("bench/floor_pdf"), os.path.join(out, "floor.pdf")], None, None),
        ("tagprint --version", [b("tagprint"), "--version"], "QtCore floor", 1.5),
        ("tagprint --print --pdf", [b("tagprint"), "--print", "--pdf", os.path.join(out, "s.pdf")],
         "QPdfWriter floor", 1.5),
        ("tagprint --print --svg", [b("tagprint"), "--print", "--svg", os.path.join(out, "s.svg")],
         "QPdfWriter floor", 1.5),
        ("tagprint --print --dxf", [b("tagprint"), "--print", "--dxf", os.path.join(out, "s.dxf")],
         "QPdfWriter floor", 1.5),
    ]
    times = {name: [] for name, *_ in commands}
    for round_ in range(args.rounds + 2):
        for name, command, _, _ in commands:
            start = time.perf_counter()
            result = subprocess.run(command, env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE)
            elapsed = time.perf_counter() - start
            if result.returncode != 0:
                sys.exit(f"{name} exited {result.returncode}: {' '.join(command)}\n"
                         f"{result.stderr.decode(errors='replace')}")
            if round_ >= 2:  # two rounds warm the caches first
                times[name].append(elapsed)

    medians = {name: statistics.median(t) for name, t in times.items()}
    print(f"{'command':28} {'median':>9}  {'ratio':>6}  target")
    for name, _, floor, target in commands:
        line = f"{name:28} {medians[name] * 1000:7.1f} ms"
        if floor:
            ratio = medians[name] / medians[floor]
            verdict = "met" if ratio <= target else "missed"
            line += f"  {ratio:5.2f}x  <= {target}x of {floor}: {verdict}"
        print(line)
    print(f"({args.rounds} rounds, medians of whole-process wall time)")


if __name__ == "__main__":
    main()
