// Lines of words measured with the page's font as the desktop's sheets measure them: FreeType's
// unhinted outlines at a size of whole dots, advances in 64ths of a dot with the font's kerning,
// each glyph's ink rounded out to whole dots. The sheet's words then shrink to the same sizes as
// on the desktop.

// FreeType's fixed-point steps, in integers (every product here stays below 2^53).
function divFix(a, b) {
  return Math.floor((a * 65536 + Math.floor(b / 2)) / b);
}
function mulDiv(a, b, c) {
  const product = a * b;
  const sign = product < 0 ? -1 : 1;
  return sign * Math.floor((Math.abs(product) + Math.floor(c / 2)) / c);
}
function mulFix(a, b) {
  const product = a * b;
  const sign = product < 0 ? -1 : 1;
  return sign * Math.floor((Math.abs(product) + 0x8000) / 65536);
}

// Makes the measuring function of one font (a fontkit font) under its family name. The
// function answers null for another family.
export function makeMeasure(font, family) {
  const unitsPerEm = font.unitsPerEm;
  const ascender = font.hhea ? font.hhea.ascent : font.ascent;
  const descender = font.hhea ? font.hhea.descent : font.descent;
  // The lines laid out lately: a list measures each of its lines in several sizes.
  const layouts = new Map();
  // Each glyph's box, read from its outline once.
  const boxes = new Map();
  const boxOf = (glyph) => {
    let box = boxes.get(glyph.id);
    if (!box) {
      const { minX, minY, maxX, maxY } = glyph.cbox;
      box = { minX, minY, maxX, maxY };
      boxes.set(glyph.id, box);
    }
    return box;
  };
  // Lines of Latin letters, digits and punctuation are laid out from their characters' glyphs
  // and the kerning of each pair, which is all the font's shaping does to them: a list of many
  // thousands of names is measured in a moment. Other lines (an "f", which can start a ligature,
  // marks, a soft hyphen, other scripts) get the whole shaping.
  const simple = /^[\u0020-\u0065\u0067-\u007e\u00a0-\u00ac\u00ae-\u017f]*$/;
  const glyphs = new Map();
  const glyphOf = (c) => {
    let g = glyphs.get(c);
    if (!g) {
      const glyph = font.glyphForCodePoint(c.codePointAt(0));
      g = { id: glyph.id, advance: glyph.advanceWidth, box: boxOf(glyph) };
      glyphs.set(c, g);
    }
    return g;
  };
  const pairs = new Map();
  const kerningOf = (a, b) => {
    const pair = a + b;
    let k = pairs.get(pair);
    if (k === undefined) {
      const run = font.layout(pair);
      k = run.glyphs.length === 2 ? run.positions[0].xAdvance - run.glyphs[0].advanceWidth : null;
      pairs.set(pair, k);
    }
    return k;
  };
  const quickLayout = (line) => {
    const chars = [...line];
    const found = [];
    for (let i = 0; i < chars.length; i++) {
      const g = glyphOf(chars[i]);
      const kerning = i + 1 < chars.length ? kerningOf(chars[i], chars[i + 1]) : 0;
      if (kerning === null || g.id === 0) return null;
      found.push({ id: g.id, advance: g.advance, kerning, box: g.box });
    }
    return found;
  };
  const layout = (line) => {
    let found = layouts.get(line);
    if (!found && simple.test(line)) found = quickLayout(line);
    if (!found) {
      if (layouts.size > 4096) layouts.clear();
      const run = font.layout(line);
      found = run.glyphs.map((glyph, i) => ({
        id: glyph.id,
        advance: glyph.advanceWidth,
        kerning: run.positions[i].xAdvance - glyph.advanceWidth,
        box: boxOf(glyph),
      }));
      layouts.set(line, found);
    }
    return found;
  };

  // Each glyph's advance with its kerning, in 64ths of a dot.
  const advance = (g, size, xScale) =>
    Math.floor(mulDiv(g.advance, xScale, 64) / 1024) +
    Math.round((g.kerning * size * 64) / unitsPerEm);

  // Lines measured lately, by size and line: the preview measures a list again at every change.
  const extents = new Map();

  function measure(askedFamily, sizeDots, line) {
    if (askedFamily !== family) return null;
    const key = `${sizeDots}\u0000${line}`;
    let found = extents.get(key);
    if (!found) {
      if (extents.size > 1 << 20) extents.clear();
      found = measureOnce(sizeDots, line);
      extents.set(key, found);
    }
    return found;
  }

  function measureOnce(sizeDots, line) {
    const size = Math.max(1, sizeDots);
    const xScale = divFix(size * 64, unitsPerEm);
    const yScale = xScale;
    const glyphs = layout(line);
    // Pen positions in 64ths of a dot; the ink's bounds in whole dots.
    let pen = 0;
    let inkLeft = Infinity;
    let inkRight = -Infinity;
    let inkTop = Infinity;
    let inkBottom = -Infinity;
    for (const g of glyphs) {
      if (g.box && g.box.maxX > g.box.minX) {
        const left = Math.floor(mulFix(g.box.minX, xScale) / 64);
        const right = Math.ceil(mulFix(g.box.maxX, xScale) / 64);
        const top = Math.ceil(mulFix(g.box.maxY, yScale) / 64);
        const bottom = Math.floor(mulFix(g.box.minY, yScale) / 64);
        inkLeft = Math.min(inkLeft, pen / 64 + left);
        inkRight = Math.max(inkRight, pen / 64 + right);
        inkTop = Math.min(inkTop, -top);
        inkBottom = Math.max(inkBottom, -bottom);
      }
      pen += advance(g, size, xScale);
    }
    const width = pen / 64;
    const ascent = Math.ceil(mulFix(ascender, yScale) / 64);
    const descent = Math.ceil(mulFix(-descender, yScale) / 64);
    const hasInk = inkRight > inkLeft;
    return {
      left: Math.floor(Math.min(0, hasInk ? inkLeft : 0)),
      right: Math.ceil(Math.max(width, hasInk ? inkRight : 0)),
      ascent: Math.ceil(Math.max(ascent, hasInk ? -inkTop : 0)),
      descent: Math.ceil(Math.max(descent, hasInk ? inkBottom : 0)),
    };
  }
  // Where each glyph of `line` goes: its advance in dots, as the line is measured; the page's
  // PDF places every glyph there, as the desktop's does.
  measure.advances = (sizeDots, line) => {
    const size = Math.max(1, sizeDots);
    const xScale = divFix(size * 64, unitsPerEm);
    return layout(line).map((g) => advance(g, size, xScale) / 64);
  };
  // The whole shaping, for the tests that hold the quick layout to it.
  measure.shaped = (line) => {
    const run = font.layout(line);
    return run.glyphs.map((g, i) => [g.id, run.positions[i].xAdvance]);
  };
  measure.quick = (line) => quickLayout(line)?.map((g) => [g.id, g.advance + g.kerning]) ?? null;
  return measure;
}
