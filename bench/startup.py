#!/usr/bin/env python3
"""Start-up and shut-down of the command line, and the window's start, timed against the floors Qt sets.

Builds the two floor programs (QtCore printing a version; QPdfWriter writing one path with no
application object) and tagprint, then runs every command in turn, round after round, so that
a machine whose speed drifts slows them all alike. Prints each command's median wall time and
its ratio to its floor: --version against the QtCore floor, every sheet file against the PDF
floor. Run by hand, not by the test suite:

    bench/startup.py [--build build] [--rounds 30]

With --window it times the window instead: from the launch to the moment its frame is mapped
on an X display with a window manager (xvfb-run and openbox), tagprint against a bare QWidget
of the window's size (floor_window), launched alternately, on a private print spooler with one
queue, as a machine with a printer starts it:

    xvfb-run -a -s "-screen 0 1280x1024x24" bench/startup.py --window [--rounds 12]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def private_spooler(folder):
    """Starts a CUPS daemon on a socket in `folder` with one queue, the default; returns the
    daemon and the environment that reaches it."""
    for sub in ("etc/ppd", "bin", "spool/tmp", "cache", "state", "log"):
        os.makedirs(os.path.join(folder, sub))
    for sub in ("filter", "backend", "cgi-bin", "daemon", "driver", "monitor", "notifier"):
        if os.path.exists("/usr/lib/cups/" + sub):
            os.symlink("/usr/lib/cups/" + sub, os.path.join(folder, "bin", sub))
    with open(os.path.join(folder, "etc/cups-files.conf"), "w") as f:
        for key, sub in (("ServerRoot", "etc"), ("ServerBin", "bin"), ("StateDir", "state"),
                         ("CacheDir", "cache"), ("RequestRoot", "spool"),
                         ("TempDir", "spool/tmp"), ("ErrorLog", "log/error_log"),
                         ("AccessLog", "log/access_log"), ("PageLog", "log/page_log"),
                         ("Printcap", "state/printcap")):
            f.write(f"{key} {os.path.join(folder, sub)}\n")
        f.write("SystemGroup root\nFileDevice Yes\n")
    socket = os.path.join(folder, "cups.sock")
    with open(os.path.join(folder, "etc/cupsd.conf"), "w") as f:
        f.write(f"Listen {socket}\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
    env = dict(os.environ, CUPS_SERVER=socket, CUPS_SERVERROOT=os.path.join(folder, "etc"))
    daemon = subprocess.Popen(["/usr/sbin/cupsd", "-f", "-c", os.path.join(folder, "etc/cupsd.conf"),
                               "-s", os.path.join(folder, "etc/cups-files.conf")], env=env)
    for _ in range(100):
        if subprocess.run(["lpstat", "-r"], env=env, capture_output=True).returncode == 0:
            break
        time.sleep(0.1)
    subprocess.run(["lpadmin", "-p", "card", "-E", "-v", "file:/dev/null", "-P",
                    "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"], env=env, check=True,
                   capture_output=True)
    subprocess.run(["lpadmin", "-d", "card"], env=env, check=True, capture_output=True)
    return daemon, env


def window(args):
    if not os.environ.get("DISPLAY"):
        sys.exit("--window needs an X display: run it under xvfb-run -a")
    subprocess.run(["cmake", "--build", args.build, "-j2", "--target", "tagprint", "floor_window",
                    "map_time"], check=True, stdout=subprocess.DEVNULL)
    b = lambda name: os.path.join(args.build, name)
    folder = tempfile.mkdtemp(prefix="tagprint-window-")
    daemon, env = private_spooler(os.path.join(folder, "cups"))
    # A home of its own: no remembered sheet, as at a first start.
    env.update(HOME=os.path.join(folder, "home"), XDG_CONFIG_HOME=os.path.join(folder, "config"),
               TAGPRINT_DRIVE_C=os.path.join(folder, "c"))
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("QT_SCALE_FACTOR", None)
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    commands = [("bare QWidget 592x413", [b("bench/floor_window")]),
                ("tagprint window", [b("tagprint")])]
    times = {name: [] for name, _ in commands}
    try:
        for round_ in range(args.rounds + 2):
            for name, command in commands:
                result = subprocess.run([b("bench/map_time")] + command, env=env,
                                        capture_output=True, text=True)
                if result.returncode != 0:
                    sys.exit(f"{name}: {result.stderr}")
                if round_ >= 2:  # two rounds warm the caches first
                    times[name].append(float(result.stdout))
    finally:
        wm.terminate()
        daemon.terminate()
        daemon.wait()
        shutil.rmtree(folder, ignore_errors=True)
    floor = statistics.median(times[commands[0][0]])
    print(f"{'window':24} {'median':>9}  {'ratio':>6}  target")
    for name, _ in commands:
        median = statistics.median(times[name])
        ratio = median / floor
        verdict = "" if name == commands[0][0] else ("met" if ratio <= 1.25 else "missed")
        print(f"{name:24} {median:7.1f} ms  {ratio:5.2f}x  {'<= 1.25x: ' + verdict if verdict else ''}")
    print(f"({args.rounds} rounds launched alternately, medians from launch to the frame mapped)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rounds", type=int, default=None)
    parser.add_argument("--window", action="store_true",
                        help="time the window's start against a bare QWidget instead")
    args = parser.parse_args()
    if args.window:
        args.rounds = args.rounds or 12
        return window(args)
    args.rounds = args.rounds or 30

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
