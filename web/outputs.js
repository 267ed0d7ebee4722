// What the page makes of the core's calls: one table of call handlers per output (the preview,
// the PDF, the SVG and the DXF cut files). Each table answers the calls its output draws and
// leaves out the others; a call the core gains joins as one handler in each table that draws it.
// Every text of the sheet (a name, a line of words) goes in as text, never as markup.
import { DxfWriter, Units, LWPolylineFlags } from './vendor/dxf.mjs';

const SVG_NS = 'http://www.w3.org/2000/svg';
const LAYER_NS = 'http://www.inkscape.org/namespaces/inkscape';

// A registration mark's polygon as path data, as the desktop writes it: "M10,10 L20,10 ... Z".
function markData(points) {
  const corners = [];
  for (let i = 0; i < points.length; i += 2)
    corners.push(`${i === 0 ? 'M' : 'L'}${points[i]},${points[i + 1]}`);
  return [...corners, 'Z'].join(' ');
}

// A stroked path's steps (7 numbers each: verb, two control points, end) as SVG path data,
// moved by (ox, oy).
function pathData(ox, oy, steps) {
  const n = (v) => String(Math.round(v * 1000) / 1000);
  const p = (i) => `${n(ox + steps[i])},${n(oy + steps[i + 1])}`;
  const words = [];
  for (let i = 0; i < steps.length; i += 7) {
    switch (steps[i]) {
      case 0: words.push('M' + p(i + 5)); break;
      case 1: words.push('L' + p(i + 5)); break;
      case 2: words.push('C' + p(i + 1) + ' ' + p(i + 3) + ' ' + p(i + 5)); break;
      default: words.push('Z');
    }
  }
  return words.join(' ');
}

function rgb(color) {
  const v = parseInt(color.slice(1), 16);
  return [(v >> 16) & 255, (v >> 8) & 255, v & 255];
}

// The family the page draws words in: the font it ships, under a name of its own.
export const PAGE_FONT_FAMILY = 'tagprint DejaVu Sans';

// ---- the preview and the browser's printing: one SVG drawing per page of the sheet ----

// Draws the sheet into SVG elements: the paper, the printable area's edge (on screen only), and
// every tag stroked as on paper. With `hairline` each path is drawn once more, one screen pixel
// wide: at a screen's scale a pen of two printer dots is a fraction of a pixel, drawn pale.
// Answers the pages drawn.
export function sheetDrawing(page, color, { hairline = true } = {}) {
  const pages = [];
  let group = null;
  let inner = null;
  let width = 2;
  const start = () => {
    const svg = document.createElementNS(SVG_NS, 'svg');
    svg.setAttribute('viewBox', `0 0 ${page.paperWidth} ${page.paperHeight}`);
    svg.setAttribute('class', 'sheet');
    const paper = document.createElementNS(SVG_NS, 'rect');
    paper.setAttribute('class', 'paper');
    paper.setAttribute('width', page.paperWidth);
    paper.setAttribute('height', page.paperHeight);
    const area = document.createElementNS(SVG_NS, 'rect');
    area.setAttribute('class', 'printable-area');
    area.setAttribute('x', page.areaLeft);
    area.setAttribute('y', page.areaTop);
    area.setAttribute('width', page.areaWidth);
    area.setAttribute('height', page.areaHeight);
    // Nothing lands outside the printable area, as on the printed page.
    inner = document.createElementNS(SVG_NS, 'svg');
    inner.setAttribute('x', page.areaLeft);
    inner.setAttribute('y', page.areaTop);
    inner.setAttribute('width', page.areaWidth);
    inner.setAttribute('height', page.areaHeight);
    inner.setAttribute('overflow', 'hidden');
    group = document.createElementNS(SVG_NS, 'g');
    group.setAttribute('stroke', color);
    group.setAttribute('fill', 'none');
    group.setAttribute('stroke-linecap', 'round');
    group.setAttribute('stroke-linejoin', 'round');
    group.setAttribute('stroke-width', width);
    inner.append(group);
    svg.append(paper, area, inner);
    pages.push(svg);
  };
  const handlers = {
    beginDoc: start,
    newPage: start,
    penWidth(dots) {
      width = dots;
      if (group) group.setAttribute('stroke-width', dots);
    },
    // A registration mark, pure black whatever the pen, under the tags.
    mark(id, points) {
      const path = document.createElementNS(SVG_NS, 'path');
      path.setAttribute('d', markData(points));
      path.setAttribute('class', 'mark');
      path.setAttribute('fill', '#000000');
      inner.insertBefore(path, group);
    },
    stroke(ox, oy, steps) {
      const path = document.createElementNS(SVG_NS, 'path');
      const d = pathData(ox, oy, steps);
      path.setAttribute('d', d);
      group.append(path);
      if (hairline) {
        const line = document.createElementNS(SVG_NS, 'path');
        line.setAttribute('d', d);
        line.setAttribute('class', 'hairline');
        group.append(line);
      }
    },
    text(x, y, family, sizeDots, line) {
      const text = document.createElementNS(SVG_NS, 'text');
      text.setAttribute('x', x);
      text.setAttribute('y', y);
      text.setAttribute('font-size', sizeDots);
      text.setAttribute('class', 'words');
      text.setAttribute('fill', color);
      text.textContent = line;
      group.append(text);
    },
  };
  return { handlers, pages };
}

// ---- the PDF: pdf-lib, the page's font embedded, viewers asked to print at actual size ----

// Makes the sheet's PDF document: every page the paper's size in points, the printable area's
// corner as the origin, one dot 72/dpi of a point; each tag one stroked path, each line of words
// text in the shipped font (embedded, only the glyphs used) with every glyph where the desktop's
// sheet puts it. `fontBytes` is null for a sheet without words. Call `save()` after the job.
export async function pdfSheet(PDFLib, fontkit, fontBytes, measure, page, color) {
  const { PDFDocument, PrintScaling, PDFHexString, LineCapStyle, LineJoinStyle } = PDFLib;
  const ops = PDFLib;
  const doc = await PDFDocument.create();
  doc.setCreator('tagprint');
  doc.setProducer('tagprint');
  doc.catalog.getOrCreateViewerPreferences().setPrintScaling(PrintScaling.None);
  let font = null;
  if (fontBytes) {
    doc.registerFontkit(fontkit);
    font = await doc.embedFont(fontBytes, { subset: true });
  }
  const [r, g, b] = rgb(color).map((v) => v / 255);
  const scale = 72 / page.dpi;
  let pdfPage = null;
  let fontKey = null;
  let width = 2;
  const start = () => {
    pdfPage = doc.addPage([page.widthPoints, page.heightPoints]);
    fontKey = font ? pdfPage.node.newFontDictionary(font.name, font.ref) : null;
    pdfPage.pushOperators(
      ops.pushGraphicsState(),
      ops.concatTransformationMatrix(scale, 0, 0, -scale, page.areaLeft * scale,
        page.heightPoints - page.areaTop * scale),
      ops.rectangle(0, 0, page.areaWidth, page.areaHeight),
      ops.clip(),
      ops.endPath(),
      ops.setStrokingRgbColor(r, g, b),
      ops.setFillingRgbColor(r, g, b),
      ops.setLineWidth(width),
      ops.setLineCap(LineCapStyle.Round),
      ops.setLineJoin(LineJoinStyle.Round));
  };
  const end = () => {
    if (pdfPage) pdfPage.pushOperators(ops.popGraphicsState());
  };
  const handlers = {
    beginDoc: start,
    newPage() {
      end();
      start();
    },
    endDoc: end,
    penWidth(dots) {
      width = dots;
      if (pdfPage) pdfPage.pushOperators(ops.setLineWidth(dots));
    },
    // A registration mark: its polygon filled in pure black whatever the pen.
    mark(id, points) {
      const list = [ops.pushGraphicsState(), ops.setFillingRgbColor(0, 0, 0),
        ops.moveTo(points[0], points[1])];
      for (let i = 2; i < points.length; i += 2) list.push(ops.lineTo(points[i], points[i + 1]));
      list.push(ops.closePath(), ops.fill(), ops.popGraphicsState());
      pdfPage.pushOperators(...list);
    },
    stroke(ox, oy, steps) {
      const list = [ops.pushGraphicsState(), ops.concatTransformationMatrix(1, 0, 0, 1, ox, oy)];
      for (let i = 0; i < steps.length; i += 7) {
        switch (steps[i]) {
          case 0: list.push(ops.moveTo(steps[i + 5], steps[i + 6])); break;
          case 1: list.push(ops.lineTo(steps[i + 5], steps[i + 6])); break;
          case 2:
            list.push(ops.appendBezierCurve(steps[i + 1], steps[i + 2], steps[i + 3],
              steps[i + 4], steps[i + 5], steps[i + 6]));
            break;
          default: list.push(ops.closePath());
        }
      }
      list.push(ops.stroke(), ops.popGraphicsState());
      pdfPage.pushOperators(...list);
    },
    text(x, y, family, sizeDots, line) {
      // The glyphs as the line was laid out and measured, four hex digits each; the text
      // space is turned upright again inside the page's downward dots.
      const hex = font.encodeText(line).asString();
      const advances = measure.advances(sizeDots, line);
      const list = [ops.beginText(), ops.setFontAndSize(fontKey, sizeDots),
        ops.setTextMatrix(1, 0, 0, -1, 0, 0)];
      let dx = x;
      let dy = -y;
      for (let i = 0; i * 4 < hex.length; ++i) {
        list.push(ops.moveText(dx, dy),
          ops.showText(PDFHexString.of(hex.slice(i * 4, i * 4 + 4))));
        dx = advances[i] ?? 0;
        dy = 0;
      }
      list.push(ops.endText());
      pdfPage.pushOperators(...list);
    },
  };
  return { handlers, save: () => doc.save({ useObjectStreams: false }) };
}

// ---- the SVG cut file: the DOM's own XML, as the desktop's is laid out ----

// Thousandths as the desktop's SVG writes them: the whole part, then up to three decimals
// with no trailing zeros.
function thousandths(n) {
  const whole = Math.trunc(n / 1000);
  const part = String(n % 1000).padStart(3, '0').replace(/0+$/, '');
  return part ? `${whole}.${part}` : String(whole);
}

export function svgSheet(page, color) {
  const doc = document.implementation.createDocument(SVG_NS, 'svg', null);
  const svg = doc.documentElement;
  // A cutting program scales the drawing by the declared size over the viewBox: the paper is
  // declared to the thousandth of an inch and the viewBox is exactly that many inches in dots,
  // as the desktop writes it.
  const wide = Math.round(page.widthInches * 1000);
  const high = Math.round(page.heightInches * 1000);
  svg.setAttribute('width', thousandths(wide) + 'in');
  svg.setAttribute('height', thousandths(high) + 'in');
  svg.setAttribute('viewBox', `0 0 ${thousandths(wide * page.dpi)} ${thousandths(high * page.dpi)}`);
  svg.setAttribute('version', '1.1');
  const title = doc.createElementNS(SVG_NS, 'title');
  title.textContent = 'Sheet of tags';
  // The outlines are cut at the printable area's edge; the clip also trims the pen's half
  // width beyond it, so that the drawing shows what the printed page shows.
  const defs = doc.createElementNS(SVG_NS, 'defs');
  const clip = doc.createElementNS(SVG_NS, 'clipPath');
  clip.setAttribute('id', 'printable-area');
  const rect = doc.createElementNS(SVG_NS, 'rect');
  rect.setAttribute('width', page.areaWidth);
  rect.setAttribute('height', page.areaHeight);
  clip.append(rect);
  defs.append(clip);
  svg.append(title, defs);
  let width = 1;
  let group = null;
  // A sheet with marks: the marks, and every hole's and outline's path data, written at the end
  // in layers as the desktop writes them (marks, then every hole before every outline).
  const marks = [];
  const holes = [];
  const outlines = [];
  const handlers = {
    penWidth(dots) {
      width = dots;
    },
    mark(id, points) {
      marks.push({ id, d: markData(points) });
    },
    cutPath(data, hole) {
      if (hole !== null && hole !== undefined) {
        (hole ? holes : outlines).push(data);
        return;
      }
      if (!group || group.getAttribute('stroke-width') !== String(width)) {
        // The printable area's corner on the paper is the drawing's origin.
        group = doc.createElementNS(SVG_NS, 'g');
        group.setAttribute('transform', `translate(${page.areaLeft},${page.areaTop})`);
        group.setAttribute('clip-path', 'url(#printable-area)');
        group.setAttribute('fill', 'none');
        group.setAttribute('stroke', color);
        group.setAttribute('stroke-width', width);
        group.setAttribute('stroke-linecap', 'round');
        group.setAttribute('stroke-linejoin', 'round');
        svg.append(group);
      }
      const path = doc.createElementNS(SVG_NS, 'path');
      path.setAttribute('d', data);
      group.append(path);
    },
  };
  // A layer as cutting programs know one, at the printable area's corner.
  const layer = (id, label) => {
    const g = doc.createElementNS(SVG_NS, 'g');
    g.setAttribute('id', id);
    g.setAttributeNS(LAYER_NS, 'inkscape:groupmode', 'layer');
    g.setAttributeNS(LAYER_NS, 'inkscape:label', label);
    g.setAttribute('transform', `translate(${page.areaLeft},${page.areaTop})`);
    svg.append(g);
    return g;
  };
  const writeMarked = () => {
    if (marks.length === 0 || svg.querySelector('g#regmark')) return;
    const regmarks = layer('regmark', 'Regmarks');
    regmarks.setAttribute('fill', '#000000');
    regmarks.setAttribute('stroke', 'none');
    for (const m of marks) {
      const path = doc.createElementNS(SVG_NS, 'path');
      path.setAttribute('id', m.id);
      path.setAttribute('d', m.d);
      regmarks.append(path);
    }
    // Everything to cut lies inside the marks, and so inside the printable area: no clip.
    const cut = layer('cut', 'Cut');
    cut.setAttribute('fill', 'none');
    cut.setAttribute('stroke', color);
    cut.setAttribute('stroke-width', width);
    cut.setAttribute('stroke-linecap', 'round');
    cut.setAttribute('stroke-linejoin', 'round');
    for (const d of [...holes, ...outlines]) {
      const path = doc.createElementNS(SVG_NS, 'path');
      path.setAttribute('d', d);
      cut.append(path);
    }
  };
  const text = () => {
    writeMarked();
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(doc) + '\n';
  };
  return { handlers, text };
}

// ---- the DXF cut file: inches, y up, tags then holes on layers of their own ----

export function dxfSheet(page) {
  const polylines = [];
  const marks = [];
  const handlers = {
    cutPolyline(hole, closed, points) {
      polylines.push({ hole, closed, points });
    },
    mark(id, points) {
      marks.push(points);
    },
  };
  const text = () => {
    const dxf = new DxfWriter();
    dxf.setUnits(Units.Inches);
    dxf.setVariable('$MEASUREMENT', { 70: 0 });
    // A sheet with registration marks has them on a layer of their own, which the cutting
    // program aligns to and does not cut, and everything it cuts on one layer, every hole
    // before every outline.
    const marked = marks.length > 0;
    if (marked) {
      dxf.addLayer('REGMARKS', 7);
      dxf.addLayer('CUT', 7);
    } else {
      dxf.addLayer('TAGS', 7);
      dxf.addLayer('HOLES', 7);
    }
    // Dots on the page to inches on the paper, y up as a drawing has it; the paper's height
    // from its size in points, as the PDF has it (its inches are rounded to a hundredth).
    const x = (v) => (page.areaLeft + v) / page.dpi;
    const y = (v) => page.heightPoints / 72 - (page.areaTop + v) / page.dpi;
    const add = (points, closed, layerName) => {
      const vertices = [];
      for (let i = 0; i < points.length; i += 2)
        vertices.push({ point: { x: x(points[i]), y: y(points[i + 1]) } });
      dxf.addLWPolyline(vertices, {
        flags: closed ? LWPolylineFlags.Closed : LWPolylineFlags.None,
        layerName,
      });
    };
    for (const points of marks) add(points, true, 'REGMARKS');
    for (const holes of marked ? [true, false] : [false, true]) {
      for (const p of polylines) {
        if (p.hole !== holes) continue;
        add(p.points, p.closed, marked ? 'CUT' : holes ? 'HOLES' : 'TAGS');
      }
    }
    return dxf.stringify();
  };
  return { handlers, text };
}
