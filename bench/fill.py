#!/usr/bin/env python3
"""Filled sheets against the plain sheet, whole processes side by side.

Runs `tagprint --print --pdf` on a plain sheet of 40 tags (1 x 1.5 in on Letter), the same
sheet filled with a colour, with a tiny picture (40 x 30 pixels: what drawing a picture on every
tag costs, its decoding next to nothing), with one photo-sized picture of about 2 MB (a PNG of
3000 x 2000 pixels, read and decoded once; the difference to the tiny picture is its decoding
and its one copy in the PDF), and a list of 200 tags over 10 such pictures; and `--png` of the
colour sheet at 300 dpi. They run in turn, round after round, so that a machine whose speed
drifts slows all alike, each under /usr/bin/time -v for its peak memory. Prints the median wall
time, the largest peak resident set and the file's size of each, and the ratios to the plain
sheet. Run by hand, not by the test suite:

    bench/fill.py [--build build] [--rounds 5]
"""
import argparse
import os
import re
import statistics
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def photo(path, width=3000, height=2000):
    """A PNG of gradients with a little noise, about 2 MB at 3000 x 2000: written by hand, as
    Python's own library writes no pictures."""
    import struct
    import zlib
    rows = bytearray()
    seed = 12345
    for y in range(height):
        rows.append(0)
        for x in range(width):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            rows += bytes(((x * 255) // width, (y * 255) // height, (seed >> 16) & x & 0x01))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()

    subprocess.run(["cmake", "--build", args.build, "-j2", "--target", "tagprint"], check=True,
                   stdout=subprocess.DEVNULL)
    program = os.path.join(args.build, "tagprint")
    out = tempfile.mkdtemp(prefix="tagprint-fill-")
    os.mkdir(os.path.join(out, "c"))
    big = photo(os.path.join(out, "photo.png"))
    tiny = photo(os.path.join(out, "tiny.png"), 40, 30)
    # Ten files of the same picture: the program reads and holds each once all the same.
    with open(big, "rb") as f:
        first = f.read()
    for i in range(10):
        with open(os.path.join(out, f"p{i}.png"), "wb") as f:
            f.write(first)
    names = os.path.join(out, "names.txt")
    with open(names, "w", encoding="utf-8") as f:
        for i in range(200):
            f.write(f"Guest {i}\tp{i % 10}.png\n")
    env = dict(os.environ, TAGPRINT_DRIVE_C=os.path.join(out, "c"), SOURCE_DATE_EPOCH="1")
    env.pop("QT_QPA_PLATFORM", None)
    size = ["--width", "16", "--length", "24"]

    def pdf(name, *extra):
        return [program, "--print", "--pdf", os.path.join(out, name + ".pdf"), *size, *extra]

    commands = [
        ("40 tags, plain", pdf("plain"), "plain.pdf", 0),
        ("40 tags, a colour", pdf("colour", "--fill", "#3366CC"), "colour.pdf", 0),
        ("40 tags, a tiny picture", pdf("tiny", "--picture", tiny), "tiny.pdf", 0),
        ("40 tags, one 2 MB picture", pdf("photo", "--picture", big), "photo.pdf", 0),
        ("200 tags, 10 pictures", pdf("list", "--words-from", names), "list.pdf", 0),
        ("40 tags, a colour, PNG 300 dpi",
         [program, "--print", "--png", os.path.join(out, "colour.png"), "--dpi", "300", *size,
          "--fill", "#3366CC"], "colour.png", 0),
    ]
    times = {name: [] for name, *_ in commands}
    peaks = {name: 0 for name, *_ in commands}
    for _ in range(args.rounds):
        for name, command, _, code in commands:
            started = time.perf_counter()
            run = subprocess.run(["/usr/bin/time", "-v", *command], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            times[name].append(time.perf_counter() - started)
            if run.returncode != code:
                raise SystemExit(f"{name}: exit {run.returncode}\n{run.stderr}")
            peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", run.stderr)[1])
            peaks[name] = max(peaks[name], peak)
    plain = statistics.median(times["40 tags, plain"])
    plainPeak = peaks["40 tags, plain"]
    print(f"picture: {os.path.getsize(big) / 1e6:.1f} MB; {args.rounds} rounds")
    for name, _, output, _ in commands:
        t = statistics.median(times[name])
        bytes_ = f"{os.path.getsize(os.path.join(out, output)) / 1e3:9.1f} KB"
        print(f"{name:34} {t * 1000:7.0f} ms {t / plain:5.2f}x  "
              f"{peaks[name] / 1024:6.1f} MB {peaks[name] / plainPeak:5.2f}x  {bytes_}")


if __name__ == "__main__":
    main()
