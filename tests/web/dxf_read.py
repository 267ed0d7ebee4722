#!/usr/bin/python3
"""A DXF file as ezdxf reads it, for the web tests: the audit's errors and fixes, the units, and
every polyline (layer, closed, points in inches to a millionth), as JSON on stdout."""
import json
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
polylines = []
for e in doc.modelspace():
    if e.dxftype() == "LWPOLYLINE":
        points = [(round(x, 6), round(y, 6)) for x, y in e.get_points("xy")]
        closed = bool(e.closed)
    elif e.dxftype() == "POLYLINE":
        points = [(round(v.dxf.location.x, 6), round(v.dxf.location.y, 6)) for v in e.vertices]
        closed = bool(e.is_closed)
    else:
        points, closed = [], False
    polylines.append({"type": e.dxftype(), "layer": e.dxf.layer, "closed": closed, "points": points})
print(json.dumps({
    "errors": [str(x.message) for x in auditor.errors],
    "fixes": [str(x.message) for x in auditor.fixes],
    "units": doc.header.get("$INSUNITS"),
    "polylines": polylines,
}))
