// What the web tests share: the page served from this machine alone, Debian's chromium driven
// headless, the command line's files for the same choices, and the tools that read files back.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

export const PAGE_DIR = process.env.TAGPRINT_WEB_PAGE;
export const BINARY = process.env.TAGPRINT_BINARY;
export const MEASURE_LINES = process.env.TAGPRINT_MEASURE_LINES;
export const SHOTS_DIR = process.env.TAGPRINT_WEB_SHOTS;
const HERE = path.dirname(new URL(import.meta.url).pathname);
// The page's npm folder (build/web-npm/node_modules), where its lock file installed the driver.
const puppeteer = createRequire(path.join(process.env.TAGPRINT_WEB_MODULES, 'x.js'))('puppeteer-core');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.ttf': 'font/ttf', '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8', '.md': 'text/plain; charset=utf-8',
};

// A static server of the page on 127.0.0.1, as any static host would serve it. `served` lists
// every path asked for.
export async function servePage() {
  const served = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    served.push(url.pathname);
    const file = path.join(PAGE_DIR, path.normalize(decodeURIComponent(url.pathname)).replace(/^\/+/, '') || 'index.html');
    const target = fs.existsSync(file) && fs.statSync(file).isDirectory() ? path.join(file, 'index.html') : file;
    if (!target.startsWith(PAGE_DIR) || !fs.existsSync(target)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(target)] ?? 'application/octet-stream' });
    fs.createReadStream(target).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { origin, served, close: () => new Promise((resolve) => server.close(resolve)) };
}

// Debian's chromium, headless, with a profile of its own that is removed with it.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tagprint-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--user-data-dir=${profile}`],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A new tab on the page, ready; every request it makes and every error it throws are kept.
export async function openPage(browser, origin, viewport = { width: 1280, height: 1000 }) {
  const page = await browser.newPage();
  page.requests = [];
  page.errors = [];
  page.dialogs = [];
  page.on('request', (r) => page.requests.push(r.url()));
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') page.errors.push(m.text());
  });
  page.on('dialog', async (d) => {
    page.dialogs.push(d.message());
    await d.dismiss();
  });
  await page.setViewport(viewport);
  await page.goto(`${origin}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.body.dataset.ready, { timeout: 30000 });
  const ready = await page.evaluate(() => document.body.dataset.ready);
  if (ready !== 'true') throw new Error(`the page did not start: ${await text(page, '#sheet-message')}`);
  return page;
}

export async function text(page, selector) {
  return page.$eval(selector, (e) => e.textContent);
}

// The page's file for these choices and words: { bytes: Buffer } or { error }.
export async function webFile(page, format, choices, words) {
  const result = await page.evaluate((f, c, w) => window.tagprint.file(f, c, w), format, choices, words);
  return result.bytes ? { bytes: Buffer.from(result.bytes) } : result;
}

export const tmp = () => fs.mkdtempSync(path.join(os.tmpdir(), 'tagprint-web-'));

// The command line's file for the same choices: { file } or { error } (its message).
export function cliFile(dir, format, c, words) {
  const file = path.join(dir, `cli.${format}`);
  const args = ['--print', `--${format}`, file, '--kind', String(c.kind), '--width', String(c.width),
    '--length', String(c.length), '--color', c.color, '--margin', String(c.margin),
    '--paper', c.paperName];
  if (!c.hole) args.push('--no-hole');
  if (c.marks?.layout) {
    args.push('--marks', String(c.marks.layout));
    for (const field of ['inset', 'length', 'thickness'])
      args.push(`--marks-${field}`, `${c.marks[field] / 1000}mm`);
  }
  for (const line of words?.lines ?? []) args.push('--words', line);
  if (words?.sizePt) args.push('--words-size', String(words.sizePt));
  const driveC = path.join(dir, 'c');
  fs.mkdirSync(path.join(driveC, 'Temp'), { recursive: true });
  const run = spawnSync(BINARY, args, { env: { ...process.env, TAGPRINT_DRIVE_C: driveC, QT_QPA_PLATFORM: 'offscreen' } });
  if (run.status !== 0) return { error: run.stderr.toString().trim() };
  return { file };
}

// ---- reading files back ----

function readPgm(file) {
  const b = fs.readFileSync(file);
  const fields = [];
  let i = 0;
  while (fields.length < 4) {
    while (b[i] === 0x20 || b[i] === 0x0a) i++;
    const s = i;
    while (b[i] !== 0x20 && b[i] !== 0x0a) i++;
    fields.push(b.toString('latin1', s, i));
  }
  return { width: Number(fields[1]), height: Number(fields[2]), pixels: b.subarray(i + 1) };
}

// Every page of a PDF as grey pixels at `dpi`.
export function rasterise(pdf, dpi) {
  const dir = tmp();
  try {
    execFileSync('pdftoppm', ['-r', String(dpi), '-gray', pdf, path.join(dir, 'p')]);
    return fs.readdirSync(dir).sort().map((f) => readPgm(path.join(dir, f)));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The dark pixels of `a` with no dark pixel of `b` within `reach` pixels either way. Pictures
// whose sizes differ by more than a pixel (another paper) differ everywhere.
export function strays(a, b, reach = 1) {
  if (Math.abs(a.width - b.width) > 1 || Math.abs(a.height - b.height) > 1) return Infinity;
  let count = 0;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      if (a.pixels[y * a.width + x] >= 128) continue;
      let near = false;
      for (let dy = -reach; dy <= reach && !near; dy++) {
        const yy = y + dy;
        if (yy < 0 || yy >= b.height) continue;
        for (let dx = -reach; dx <= reach && !near; dx++) {
          const xx = x + dx;
          near = xx >= 0 && xx < b.width && b.pixels[yy * b.width + xx] < 128;
        }
      }
      if (!near) count++;
    }
  }
  return count;
}

// What ezdxf makes of a DXF: its audit and its polylines (tests/web/dxf_read.py).
export function readDxf(file) {
  const out = execFileSync('/usr/bin/python3', [path.join(HERE, 'dxf_read.py'), file]);
  return JSON.parse(out.toString());
}

// The SVG's drawing: the root's size and view, the clip, and each group's attributes with its
// paths' data, whatever the file's indentation.
export function readSvg(page, svgText) {
  return page.evaluate((t) => {
    const doc = new DOMParser().parseFromString(t, 'image/svg+xml');
    if (doc.querySelector('parsererror')) return { error: doc.querySelector('parsererror').textContent };
    const attrs = (e) => Object.fromEntries([...e.attributes].map((a) => [a.name, a.value]));
    const root = doc.documentElement;
    return {
      root: attrs(root),
      title: root.querySelector('title')?.textContent,
      clip: [...root.querySelectorAll('clipPath rect')].map(attrs),
      groups: [...root.querySelectorAll('g')].map((g) => ({
        attrs: attrs(g), paths: [...g.querySelectorAll('path')].map((p) => p.getAttribute('d')),
      })),
    };
  }, svgText);
}
