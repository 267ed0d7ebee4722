#!/usr/bin/env python3
"""Runs tagprint with random arguments and checks that each run ends as the README says.

Every run is a random combination of the program's options (those of --help, plus a few Qt
and unknown ones), with odd values and repeated options. Each run must exit with 0, 1 or 2,
end within its time limit, print no sanitizer or abort report, and leave no scratch file
beside a target, in the documents or log folders, or in the temporary folder. Nothing goes to
a real printer: the print spooler is pointed at a socket that does not exist, and the window
has no display.

Usage: scripts/fuzz-arguments.py [--binary build/tagprint] [--runs 2000] [--seed 25] [--jobs 2]
Exit 0 when every run held, 1 with a line per failed run.
"""
import argparse
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading

OPTIONS_WITH_VALUES = ["kind", "width", "length", "color", "printer", "pdf", "svg", "dxf",
                       "dpi", "paper", "margin", "words", "words-from", "font", "words-size"]
SWITCHES = ["print", "no-hole", "version", "help", "help-all", "calibration", "no-correction",
            "reset"]
ODD_VALUES = ["", " ", "-", "--", "0", "-1", "+5", "1e3", "0x10", "nan", "inf", "-0",
              "2147483648", "99999999999999999999", "12.5", "\u00fc", "a" * 300, "%s%n",
              "--print", "-platform", "../", ".", "/", "/nonexistent/dir/x", "\t"]
GOOD_VALUES = {
    "kind": ["0", "9", "Standard", "Scalloped", "standard", "10", "Triangle"],
    "width": ["8", "32", "80", "7", "81"],
    "length": ["12", "64", "128", "11", "129"],
    "color": ["#000000", "#ff00FF", "#12345", "red", "#00ff0000"],
    "printer": ["q1", "nosuch", "q1/inst", "a/b/c"],
    "dpi": ["2", "72", "300", "600", "1200", "9600", "1", "9601"],
    "paper": ["Letter", "A4", "A3", "Tabloid", "executive.7.5x10in", "B9"],
    "margin": ["0", "0.25", "2", "2.01", "1.5"],
    "words": ["Anna", "Happy Birthday", "To|From", "\u00fcber \u00e9t\u00e9", "W" * 120, "|"],
    "words-from": ["names.txt", "latin1.txt", "empty.txt", "dir", "/dev/null", "missing.txt",
                   "/dev/full"],
    "font": ["DejaVu Sans", "No Such Family", "Sans", "monospace"],
    "words-size": ["6", "14", "144", "5", "145", "12.5"],
}
FILE_VALUES = ["out.pdf", "out.svg", "out.dxf", "sub/out.pdf", "missing/out.pdf", "-",
               "/dev/null", "/dev/full", ".hidden", "link", "dir", "out.pdf/"]
EXTRA = ["-v", "-platform", "offscreen", "-reverse", "--unknown", "stray", "-display", ":99",
         "--width=16", "--kind=", "--pdf=eq.pdf"]

SCRATCH = re.compile(r"(^|\.)tagprint-\d+-[A-Za-z0-9]{6}$")
REPORTS = re.compile(r"AddressSanitizer|LeakSanitizer|runtime error:|terminate called|"
                     r"Assertion .* failed|Segmentation fault|Aborted|core dumped")


def value_for(rng, option):
    if option in ("pdf", "svg", "dxf"):
        pool = FILE_VALUES
    else:
        pool = GOOD_VALUES.get(option, [])
    if not pool or rng.random() < 0.08:
        return rng.choice(ODD_VALUES)
    return rng.choice(pool)


def opens_window(args):
    """Whether nothing but Qt's options (and their values) is given."""
    i = 0
    while i < len(args):
        if args[i] in ("-platform", "-display"):
            i += 2
        elif args[i] == "-reverse":
            i += 1
        else:
            return False
    return True


def make_arguments(rng):
    args = []
    if rng.random() < 0.85:
        args.append("--print")
    for _ in range(rng.randint(0, 5)):
        roll = rng.random()
        if roll < 0.65:
            option = rng.choice(OPTIONS_WITH_VALUES)
            value = value_for(rng, option)
            if rng.random() < 0.2:
                args.append(f"--{option}={value}")
            else:
                args += [f"--{option}", value]
                if rng.random() < 0.05:
                    args.pop()  # an option whose value is missing
        elif roll < 0.85:
            args.append("--" + rng.choice(SWITCHES))
        else:
            args.append(rng.choice(EXTRA))
    # Repeats: an option given again, with the same or another value.
    if args and rng.random() < 0.15:
        args += args[rng.randrange(len(args)):][:2]
    # Qt's options alone open the window, which on the offscreen platform waits for a user
    # for ever: such a run asks for the version as well, which the command line answers.
    if opens_window(args) and "offscreen" in args:
        args.append("--version")
    # Most runs write a file, so that the drawing and the writing are fuzzed too.
    if "--print" in args and rng.random() < 0.6:
        fmt = rng.choice(["pdf", "svg", "dxf"])
        args += [f"--{fmt}", f"sheet.{fmt}"]
    return args


def scratch_left(folder):
    left = []
    for root, dirs, files in os.walk(folder):
        for name in files + dirs:
            if SCRATCH.search(name):
                left.append(os.path.join(root, name))
    return left


def prepare(folder):
    for sub in ("home", "c/Temp", "tmp", "run", "sub", "dir"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    os.chmod(os.path.join(folder, "run"), 0o700)
    lists = {"names.txt": "Anna\nBen|Table 2\n\nCarla\n".encode() * 8,
             "latin1.txt": "Ren\u00e9e\n".encode("latin-1"), "empty.txt": b""}
    for name, content in lists.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(content)
    link = os.path.join(folder, "link")
    if not os.path.lexists(link):
        os.symlink("out.pdf", link)


def default_spooler_answers():
    """Whether the spooler's own default address answers here (its socket, or port 631 of this
    machine): a run with no spooler named would then print on it."""
    for family, address in ((socket.AF_UNIX, "/run/cups/cups.sock"),
                            (socket.AF_INET, ("127.0.0.1", 631)),
                            (socket.AF_INET6, ("::1", 631))):
        try:
            with socket.socket(family, socket.SOCK_STREAM) as s:
                s.settimeout(1)
                s.connect(address)
                return True
        except OSError:
            continue
    return False


# With no spooler set up at all a sheet goes into a PDF file in the documents folder, a path
# the runs should take; where the machine's own spooler answers, a spooler that is named but
# missing keeps every run off it (and the sheet then ends in an error, exit 1).
NO_SPOOLER = "" if not default_spooler_answers() else None


def run_one(binary, folder, args, timeout):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PRINTER", "LPDEST")}
    env.update(HOME=os.path.join(folder, "home"), TMPDIR=os.path.join(folder, "tmp"),
               XDG_RUNTIME_DIR=os.path.join(folder, "run"),
               XDG_CONFIG_HOME=os.path.join(folder, "home", ".config"),
               TAGPRINT_DRIVE_C=os.path.join(folder, "c"),
               CUPS_SERVER=(NO_SPOOLER if NO_SPOOLER is not None
                            else os.path.join(folder, "no-spooler.sock")),
               CUPS_SERVERROOT=os.path.join(folder, "no-spooler"))
    try:
        run = subprocess.run([binary] + args, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, f"no end within {timeout} s"
    err = run.stderr.decode("utf-8", "replace")
    problems = []
    if run.returncode not in (0, 1, 2):
        problems.append(f"exit {run.returncode}")
    if REPORTS.search(err):
        problems.append("report: " + err.strip()[:600])
    left = scratch_left(folder)
    if left:
        problems.append("scratch left: " + ", ".join(left))
        for path in left:
            if os.path.isdir(path):
                shutil.rmtree(path, ignore_errors=True)
            else:
                os.remove(path)
    return run.returncode, "; ".join(problems)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--binary", default=os.path.join(here, "..", "build", "tagprint"))
    parser.add_argument("--runs", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=25)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=int, default=120)
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    rng = random.Random(options.seed)
    cases = [make_arguments(rng) for _ in range(options.runs)]

    failures = []
    exits = {}
    lock = threading.Lock()
    with tempfile.TemporaryDirectory(prefix="fuzz-arguments-") as top:
        def worker(index):
            folder = os.path.join(top, str(index))
            prepare(folder)
            for n in range(index, len(cases), options.jobs):
                code, problem = run_one(binary, folder, cases[n], options.timeout)
                with lock:
                    exits[code] = exits.get(code, 0) + 1
                    if problem:
                        failures.append(f"run {n}: {' '.join(map(repr, cases[n]))}: {problem}")
        threads = [threading.Thread(target=worker, args=(i,)) for i in range(options.jobs)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    for line in sorted(failures):
        print(line)
    counts = ", ".join(f"exit {code}: {n}" for code, n in sorted(exits.items(), key=str))
    print(f"{options.runs} runs, seed {options.seed} ({counts}): {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
