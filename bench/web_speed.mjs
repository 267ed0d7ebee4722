// The web page's speed in Debian's chromium beside the desktop's: the preview's redraw and the
// time to a PDF, for one sheet of the default tag on Letter and for a list of 500 names (50
// sheets), measured inside the browser; the command line's PDF of the same sheets as whole
// processes. Prints medians. Run by hand after scripts/build.sh test, not by the test suite:
//
//   TAGPRINT_WEB_PAGE=build/web TAGPRINT_WEB_MODULES=build/web-npm/node_modules \
//     TAGPRINT_BINARY=build/tagprint node bench/web_speed.mjs
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchBrowser, openPage, servePage } from '../tests/web/support.mjs';

const ROUNDS = 15;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const names = Array.from({ length: 500 }, (_, i) => `Guest Number ${i + 1}|Table ${(i % 40) + 1}`);
const letter = { kind: 0, width: 32, length: 64, hole: true, color: '#000000', paper: 0,
  landscape: false, margin: 0.25 };

const server = await servePage();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, server.origin);
  const inPage = (words) => page.evaluate(async (c, w, rounds) => {
    const redraw = [];
    const pdf = [];
    await window.tagprint.file('pdf', c, w); // sets the words, warms up
    for (let i = 0; i < rounds; i++) {
      const t0 = performance.now();
      window.tagprint.redraw();
      redraw.push(performance.now() - t0);
    }
    for (let i = 0; i < rounds; i++) {
      const t0 = performance.now();
      const result = await window.tagprint.file('pdf', c, w);
      if (!result.bytes) throw new Error(result.error);
      pdf.push(performance.now() - t0);
    }
    return { redraw, pdf };
  }, letter, words, ROUNDS);
  const plain = await inPage({ mode: 'none' });
  // The preview of the list: the page's own words, typed into the list box.
  await page.click('input[name="words"][value="list"]');
  await page.$eval('#list', (e, v) => {
    e.value = v;
    e.dispatchEvent(new Event('input', { bubbles: true }));
  }, names.join('\n'));
  const listRedraw = await page.evaluate((rounds) => {
    const times = [];
    for (let i = 0; i < rounds; i++) {
      const t0 = performance.now();
      window.tagprint.redraw();
      times.push(performance.now() - t0);
    }
    return times;
  }, ROUNDS);
  const listPdf = await page.evaluate(async (c, text, rounds) => {
    const bytes = Array.from(new TextEncoder().encode(text));
    const times = [];
    for (let i = 0; i < rounds; i++) {
      const t0 = performance.now();
      const result = await window.tagprint.file('pdf', c, { mode: 'list', listBytes: new Uint8Array(bytes) });
      if (!result.bytes) throw new Error(result.error);
      times.push(performance.now() - t0);
    }
    return times;
  }, letter, names.join('\n') + '\n', 5);

  // The command line, whole processes.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tagprint-speed-'));
  const listFile = path.join(dir, 'names.txt');
  fs.writeFileSync(listFile, names.join('\n') + '\n');
  const env = { ...process.env, TAGPRINT_DRIVE_C: path.join(dir, 'c') };
  fs.mkdirSync(path.join(dir, 'c', 'Temp'), { recursive: true });
  const cli = (extra) => {
    const times = [];
    for (let i = 0; i < 7; i++) {
      const t0 = performance.now();
      const run = spawnSync(process.env.TAGPRINT_BINARY, ['--print', '--pdf', path.join(dir, 'x.pdf'), ...extra], { env });
      if (run.status !== 0) throw new Error(run.stderr.toString());
      times.push(performance.now() - t0);
    }
    return median(times);
  };
  const cliPlain = cli([]);
  const cliList = cli(['--words-from', listFile]);
  fs.rmSync(dir, { recursive: true, force: true });

  const ms = (v) => `${v.toFixed(1)} ms`;
  console.log(`preview redraw, one sheet:        ${ms(median(plain.redraw))} (each: ${plain.redraw.map((t) => t.toFixed(1)).join(", ")})`);
  console.log(`preview redraw, 500-name list:    ${ms(median(listRedraw))}`);
  console.log(`PDF in the browser, one sheet:    ${ms(median(plain.pdf))}`);
  console.log(`PDF in the browser, 500 names:    ${ms(median(listPdf))}`);
  console.log(`tagprint --print --pdf, one sheet: ${ms(cliPlain)} (whole process)`);
  console.log(`tagprint --print --pdf, 500 names: ${ms(cliList)} (whole process)`);
} finally {
  await browser.close();
  await server.close();
}
