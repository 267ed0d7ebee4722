// The page's files against the command line's for the same choices, as a table of cases: every
// kind at the smallest, the first and the largest size, with and without the punch hole and
// words, and a few papers and margins. PDFs are rasterised at 300 dpi (no dark pixel of either
// may be more than one pixel from one of the other); SVG files must hold the same drawing and
// DXF files the same polylines; a sheet one side refuses, the other must refuse in the same words.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  cliFile, launchBrowser, openPage, rasterise, readDxf, readSvg, servePage, strays, tmp, webFile,
} from './support.mjs';

const PAPERS = ['Letter', 'Legal', 'A4', 'A5', 'A3', 'Tabloid', 'Ledger', 'Executive'];
const SIZES = [[32, 64], [8, 12], [80, 128]];
const WORDS = { mode: 'lines', lines: ['Anna Lindqvist', 'Table 4'], sizePt: 14 };

function choices(kind, [width, length], hole, paperName = 'Letter', margin = 0.25) {
  return {
    kind, width, length, hole, color: '#1a5fb4', paper: PAPERS.indexOf(paperName),
    landscape: false, margin, paperName,
  };
}

const cases = [];
for (let kind = 0; kind < 10; kind++)
  for (const size of SIZES)
    for (const hole of [true, false]) cases.push({ c: choices(kind, size, hole) });
const papers = [
  choices(6, [24, 40], true, 'A4', 0.3),
  choices(2, [20, 36], true, 'Legal', 0),
  choices(9, [16, 100], false, 'Executive', 0.123),
  choices(0, [32, 64], true, 'A5', 2), // no tag fits: both refuse
];
// Registration marks for a cutting machine (lengths in micrometres): both layouts, other
// lengths, and marks the page's margin leaves no room for (both refuse, naming the numbers).
const marks = (layout, inset = 10000, length = 20000, thickness = 500) =>
  ({ layout, inset, length, thickness });
const marked = [
  { ...choices(0, [32, 64], true, 'Letter', 0.25), marks: marks(3) },
  { ...choices(6, [24, 40], true, 'A4', 0.3), marks: marks(4, 15900, 25000, 300) },
  { ...choices(3, [16, 28], false, 'Letter', 0), marks: marks(4) },
  { ...choices(9, [80, 128], true, 'Legal', 0.25), marks: marks(3, 10000, 20000, 1000) },
  { ...choices(0, [32, 64], true, 'Letter', 1), marks: marks(3) },
];
papers.push(...marked);

let server;
let browser;
let page;
let dir;
before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  page = await openPage(browser, server.origin);
  dir = tmp();
});
after(async () => {
  await browser?.close();
  await server?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

const label = ({ c }, words) =>
  `kind ${c.kind} ${c.width}x${c.length}${c.hole ? '' : ' no hole'} on ${c.paperName} ` +
  `margin ${c.margin}${c.marks ? ` marks ${Object.values(c.marks).join('/')}` : ''}` +
  `${words ? ' with words' : ''}`;

// Both refuse in the same words, or both make a file: the web file's path. The command line
// ends a refusal in what it did not print, the page (as the window's Save) in what it did not
// save.
function sameOutcome(web, cli, format) {
  if (cli.error || web.error) {
    const why = cli.error?.replace(/ Nothing was printed\.$/, '');
    assert.equal(web.error, why && `${why} Nothing was saved.`, 'the same refusal');
    return null;
  }
  const file = path.join(dir, `web.${format}`);
  fs.writeFileSync(file, web.bytes);
  return file;
}

describe('the PDF is the command line\'s sheet', () => {
  for (const words of [null, WORDS]) {
    for (const row of [...cases, ...papers.map((c) => ({ c }))]) {
      test(label(row, words), async () => {
        const web = await webFile(page, 'pdf', row.c, words ?? undefined);
        const cli = cliFile(dir, 'pdf', row.c, words);
        const file = sameOutcome(web, cli, 'pdf');
        if (!file) return;
        const ours = rasterise(file, 300);
        const theirs = rasterise(cli.file, 300);
        assert.equal(ours.length, theirs.length, 'pages');
        for (let i = 0; i < ours.length; i++) {
          assert.deepEqual([ours[i].width, ours[i].height], [theirs[i].width, theirs[i].height]);
          assert.equal(strays(ours[i], theirs[i]), 0, `page ${i + 1}: the page's pixels the desktop does not draw`);
          assert.equal(strays(theirs[i], ours[i]), 0, `page ${i + 1}: the desktop's pixels the page does not draw`);
        }
      });
    }
  }
});

describe('the SVG cut file is the command line\'s', () => {
  for (const row of [...cases, ...papers.map((c) => ({ c }))]) {
    test(label(row), async () => {
      const web = await webFile(page, 'svg', row.c);
      const cli = cliFile(dir, 'svg', row.c);
      if (!sameOutcome(web, cli, 'svg')) return;
      const ours = await readSvg(page, web.bytes.toString('utf8'));
      const theirs = await readSvg(page, fs.readFileSync(cli.file, 'utf8'));
      assert.deepEqual(ours, theirs);
    });
  }
});

describe('the DXF cut file is the command line\'s', () => {
  for (const row of [...cases, ...papers.map((c) => ({ c }))]) {
    test(label(row), async () => {
      const web = await webFile(page, 'dxf', row.c);
      const cli = cliFile(dir, 'dxf', row.c);
      const file = sameOutcome(web, cli, 'dxf');
      if (!file) return;
      const ours = readDxf(file);
      const theirs = readDxf(cli.file);
      assert.deepEqual(ours.errors, [], 'the audit finds nothing');
      assert.deepEqual(ours.fixes, [], 'the audit fixes nothing');
      assert.equal(ours.units, 1, 'inches');
      const shape = (d) => d.polylines.map(({ layer, closed, points }) => ({ layer, closed, points }));
      assert.deepEqual(shape(ours), shape(theirs));
    });
  }
});
