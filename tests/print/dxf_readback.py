#!/usr/bin/python3
"""`tagprint --print --dxf` read back by an independent reader: the reader's audit finds nothing
to report or fix, units inches, one closed shape per tag on the page (and one per punch hole),
and the drawing's extents the grid's extent on the paper to a thousandth of an inch. Every kind
at the default size and the two corners of the size range. The same sheet twice gives the same
bytes, and valgrind (where installed) finds no use of uninitialised memory in the writer.
Usage: dxf_readback.py TAGPRINT_BINARY; exit 77 when the reader is missing."""
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import ezdxf
    from ezdxf import bbox
except ImportError:
    print("python3-ezdxf is not installed")
    sys.exit(77)

KINDS = 10
DPI = 600
MARGIN = 0.25
PAPER_W, PAPER_H = 8.5, 11.0  # Letter
SIZES = [(32, 64), (8, 12), (80, 128)]  # width, length in sixteenths


def dots(sixteenths):
    # Thousandths of an inch first, truncated, then scaled by the resolution and truncated.
    return (sixteenths * 1000 // 16) * DPI // 1000


def main(binary):
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, TAGPRINT_DRIVE_C=os.path.join(tmp, "c"))
        os.makedirs(os.path.join(tmp, "c", "Temp"))
        for kind in range(KINDS):
            for w, l in SIZES:
                what = f"kind {kind} {w}x{l}"
                out = os.path.join(tmp, "sheet.dxf")
                run = subprocess.run(
                    [binary, "--print", "--kind", str(kind), "--width", str(w), "--length",
                     str(l), "--dpi", str(DPI), "--margin", str(MARGIN), "--dxf", out],
                    env=env, capture_output=True, text=True, timeout=60)
                if run.returncode != 0:
                    faults.append(f"{what}: exit {run.returncode}: {run.stderr.strip()}")
                    continue
                doc = ezdxf.readfile(out)
                auditor = doc.audit()
                for problem in list(auditor.errors) + list(auditor.fixes):
                    faults.append(f"{what}: audit: {problem.message}")
                if doc.header.get("$INSUNITS") != 1:
                    faults.append(f"{what}: units {doc.header.get('$INSUNITS')}, not inches")
                msp = doc.modelspace()
                # A tag or hole that crosses the printable area's edge is cut there into open
                # pieces, which must lie inside the area; the whole ones are counted.
                cut = [e for e in msp if e.dxftype() == "LWPOLYLINE" and not e.closed]
                for e in cut:
                    for x, y, *_ in e.get_points():
                        if not (MARGIN - 1e-6 <= x <= PAPER_W - MARGIN + 1e-6
                                and MARGIN - 1e-6 <= y <= PAPER_H - MARGIN + 1e-6):
                            faults.append(f"{what}: a cut piece past the printable area")
                            break
                tags = [e for e in msp if e.dxf.layer == "TAGS" and e not in cut]
                holes = [e for e in msp if e.dxf.layer == "HOLES" and e not in cut]
                others = [e for e in msp if e.dxf.layer not in ("TAGS", "HOLES")]
                wd, ld = dots(w), dots(l)
                across = int((PAPER_W - 2 * MARGIN) * DPI) // ld
                down = int((PAPER_H - 2 * MARGIN) * DPI) // wd
                if others:
                    faults.append(f"{what}: {len(others)} shapes on no known layer")
                # Bow Tie's corners end a fraction of a dot past the area in its first and last
                # rows: those tags are cut there, the rest are whole.
                if len(tags) > across * down or len(holes) != across * down or (
                        len(tags) < across * down and not cut):
                    faults.append(f"{what}: {len(tags)} tags and {len(holes)} holes, "
                                  f"not {across * down} each")
                for e in tags + holes:
                    if e.dxftype() != "LWPOLYLINE" or not e.closed:
                        faults.append(f"{what}: a {e.dxftype()} that is not one closed shape")
                        break
                ext = bbox.extents([e for e in msp if e.dxf.layer == "TAGS"])
                want = ((MARGIN, PAPER_H - MARGIN - down * wd / DPI),
                        (MARGIN + across * ld / DPI, PAPER_H - MARGIN))
                got = ((ext.extmin.x, ext.extmin.y), (ext.extmax.x, ext.extmax.y))
                if any(abs(g - e) > 0.001 for gp, ep in zip(got, want) for g, e in zip(gp, ep)):
                    faults.append(f"{what}: extents {got}, the grid is {want}")
        faults += marked_sheets(binary, env, tmp)
        faults += same_bytes_twice(binary, env, tmp)
        faults += no_uninitialised_memory(binary, env, tmp)
    for f in faults:
        print(f)
    print(f"{len(faults)} faults")
    return 1 if faults else 0


def marked_sheets(binary, env, tmp):
    """A sheet with registration marks for a cutting machine: the reader's audit finds nothing,
    the marks are closed shapes on REGMARKS with their outer corners 10 mm in from the paper's
    edges, and everything to cut is on CUT inside them, punch holes before outlines."""
    faults = []
    inset = 10 / 25.4
    for layout, kind in (("3", 0), ("4", 6), ("4", 3)):
        what = f"{layout} marks, kind {kind}"
        out = os.path.join(tmp, "marked.dxf")
        run = subprocess.run([binary, "--print", "--marks", layout, "--kind", str(kind), "--dxf",
                              out], env=env, capture_output=True, text=True, timeout=60)
        if run.returncode != 0:
            faults.append(f"{what}: exit {run.returncode}: {run.stderr.strip()}")
            continue
        doc = ezdxf.readfile(out)
        auditor = doc.audit()
        for problem in list(auditor.errors) + list(auditor.fixes):
            faults.append(f"{what}: audit: {problem.message}")
        entities = list(doc.modelspace())
        marks = [e for e in entities if e.dxf.layer == "REGMARKS"]
        cut = [e for e in entities if e.dxf.layer == "CUT"]
        if len(marks) != int(layout) or len(marks) + len(cut) != len(entities):
            faults.append(f"{what}: {len(marks)} marks, {len(cut)} cut, {len(entities)} in all")
        if any(not e.closed for e in marks + cut):
            faults.append(f"{what}: a shape that is not closed")
        ext = bbox.extents(marks)
        got = (ext.extmin.x, ext.extmin.y, ext.extmax.x, ext.extmax.y)
        want = (inset, inset, PAPER_W - inset, PAPER_H - inset)
        if any(abs(g - e) > 0.05 / 25.4 for g, e in zip(got, want)):
            faults.append(f"{what}: marks span {got}, not {want}")
        inner = bbox.extents(cut)
        if not (inner.extmin.x > inset and inner.extmin.y > inset and
                inner.extmax.x < PAPER_W - inset and inner.extmax.y < PAPER_H - inset):
            faults.append(f"{what}: the cut reaches past the marks")
        small = [max(bbox.extents([e]).size.x, bbox.extents([e]).size.y) < 0.25 for e in cut]
        if small != sorted(small, reverse=True):
            faults.append(f"{what}: a punch hole is cut after an outline")
    return faults


def same_bytes_twice(binary, env, tmp):
    """Two runs of the same sheet, each in a process of its own, write the same bytes."""
    written = []
    for n in (1, 2):
        out = os.path.join(tmp, f"twice-{n}.dxf")
        run = subprocess.run([binary, "--print", "--kind", "Scalloped", "--dxf", out], env=env,
                             capture_output=True, text=True, timeout=60)
        if run.returncode != 0:
            return [f"twice: exit {run.returncode}: {run.stderr.strip()}"]
        with open(out, "rb") as f:
            written.append(f.read())
    return [] if written[0] == written[1] else ["the same sheet gave two different DXFs"]


def no_uninitialised_memory(binary, env, tmp):
    """One small DXF under valgrind. A sanitizer build cannot run under it and is skipped."""
    valgrind = shutil.which("valgrind")
    with open(binary, "rb") as f:
        sanitized = b"__asan_init" in f.read()
    if valgrind is None or sanitized:
        print("valgrind check skipped:", "no valgrind" if valgrind is None else "sanitizer build")
        return []
    run = subprocess.run([valgrind, "-q", "--error-exitcode=99", binary, "--print", "--width", "8",
                          "--length", "12", "--dxf", os.path.join(tmp, "valgrind.dxf")],
                         env=env, capture_output=True, text=True, timeout=240)
    if run.returncode != 0:
        return [f"valgrind: exit {run.returncode}: {run.stderr.strip()[:2000]}"]
    return []


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
