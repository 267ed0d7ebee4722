// The page in Debian's chromium: it starts from this machine alone, takes its choices by keyboard
// and by clicks as the window does, downloads files that independent tools accept, refuses bad
// input in the desktop's words without going blank or stuck, and shows words as text. Its
// screenshots go to TAGPRINT_WEB_SHOTS.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  BINARY, MEASURE_LINES, SHOTS_DIR, launchBrowser, openPage, rasterise, readDxf, servePage,
  strays, text, tmp, webFile,
} from './support.mjs';

let server;
let browser;
let dir;
before(async () => {
  server = await servePage();
  browser = await launchBrowser();
  dir = tmp();
  // The command line's drive C, for its log.
  fs.mkdirSync(path.join(dir, 'c', 'Temp'), { recursive: true });
});
after(async () => {
  await browser?.close();
  await server?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

const counts = async (page) => [await text(page, '#across'), await text(page, '#down')];
const value = (page, id) => page.$eval(`#${id}`, (e) => e.value);

describe('the page starts from this machine alone', () => {
  test('it loads its own files only, and runs no script of the page itself', async () => {
    const page = await openPage(browser, server.origin);
    assert.deepEqual(page.errors, []);
    const elsewhere = page.requests.filter((u) => !u.startsWith(`${server.origin}/`) &&
      !u.startsWith('blob:') && !u.startsWith('data:'));
    assert.deepEqual(elsewhere, []);
    for (const file of ['/tagprint-core.wasm', '/fonts/DejaVuSans.ttf', '/vendor/pdf-lib.min.js'])
      assert.ok(server.served.includes(file), file);
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (m) => m.content);
    assert.match(policy, /default-src 'none'/);
    assert.match(policy, /script-src 'self' 'wasm-unsafe-eval';/);
    assert.doesNotMatch(policy, /'unsafe-inline'|'unsafe-eval'|https?:|\*/);
    // A script put into the page is refused by the policy.
    const ran = await page.evaluate(() => {
      const s = document.createElement('script');
      s.textContent = 'window.injected = true';
      document.body.append(s);
      return window.injected === true;
    });
    assert.equal(ran, false);
    await page.close();
  });
});

describe('choices by keyboard and by clicks', () => {
  test('the size boxes step, page and refuse as the window\'s arrows do', async () => {
    const page = await openPage(browser, server.origin);
    assert.deepEqual([await value(page, 'width'), await value(page, 'length')], ['2.000', '4.000']);
    assert.deepEqual(await counts(page), ['Tags Across = 2', 'Tags Down = 5']);
    // Keys pressed as an impatient person does: twice, fast.
    const rows = [
      ['width', ['ArrowUp', 'ArrowUp'], '2.125', ['Tags Across = 2', 'Tags Down = 4']],
      ['width', ['PageDown'], '1.125', ['Tags Across = 2', 'Tags Down = 9']],
      ['width', ['PageDown', 'PageDown'], '.500', ['Tags Across = 2', 'Tags Down = 21']],
      ['length', ['PageUp', 'PageUp', 'PageUp', 'PageUp', 'PageUp'], '8.000', ['Tags Across = 1', 'Tags Down = 21']],
      ['length', ['Home'], '.750', ['Tags Across = 10', 'Tags Down = 21']],
      ['width', ['End'], '5.000', ['Tags Across = 10', 'Tags Down = 2']],
    ];
    for (const [id, keys, shown, expected] of rows) {
      await page.focus(`#${id}`);
      for (const key of keys) await page.keyboard.press(key, { delay: 0 });
      assert.equal(await value(page, id), shown, `${id} after ${keys.join(' ')}`);
      assert.deepEqual(await counts(page), expected, `${id} after ${keys.join(' ')}`);
    }
    const spin = await page.$eval('#width', (e) => [e.getAttribute('role'), e.getAttribute('aria-valuetext')]);
    assert.deepEqual(spin, ['spinbutton', '5.000 inches']);
    // Typed sizes: rounded to a sixteenth, and refused outside the range with the size kept.
    const typed = [
      ['width', '3 1/2', '3.500', ''],
      ['length', '2.53', '2.500', ''],
      ['length', '9', '2.500', 'The length must be from .750 to 8.000 inches: it stays 2.500 in.'],
      ['width', 'two', '3.500', '"two" is not a size in inches: the width stays 3.500 in.'],
    ];
    for (const [id, typedText, shown, message] of typed) {
      await page.click(`#${id}`, { count: 3 });
      await page.keyboard.type(typedText);
      await page.keyboard.press('Enter');
      assert.equal(await value(page, id), shown, `${id} typed ${typedText}`);
      assert.equal(await text(page, '#size-message'), message);
    }
    await page.close();
  });

  test('kinds, paper and orientation by clicks give the core\'s counts', async () => {
    const page = await openPage(browser, server.origin);
    await page.click('#kinds label:nth-child(8)'); // Triangle
    assert.equal(await page.$eval('input[name="kind"]:checked', (e) => e.value), '7');
    await page.select('#paper', '2'); // A4
    assert.deepEqual(await counts(page), ['Tags Across = 1', 'Tags Down = 5']);
    await page.click('input[name="orientation"][value="landscape"]');
    assert.deepEqual(await counts(page), ['Tags Across = 2', 'Tags Down = 3']);
    // Every kind's picture is drawn.
    const pictures = await page.$$eval('#kinds svg', (all) => all.map((s) => s.querySelectorAll('path').length));
    assert.equal(pictures.length, 10);
    assert.ok(pictures.every((n) => n > 0), JSON.stringify(pictures));
    await page.close();
  });

  test('every control is reached by Tab and has a name for screen readers', async () => {
    const page = await openPage(browser, server.origin);
    const reached = new Set();
    for (let i = 0; i < 60; i++) {
      await page.keyboard.press('Tab');
      const id = await page.evaluate(() => {
        const e = document.activeElement;
        return e === document.body ? null : e.id || `${e.name}=${e.value}`;
      });
      if (id) reached.add(id);
    }
    for (const id of ['kind=0', 'width', 'length', 'hole', 'color', 'paper', 'orientation=portrait',
      'margin', 'words=none', 'words-size', 'marks', 'print', 'save-pdf', 'save-svg', 'save-dxf'])
      assert.ok(reached.has(id), `Tab reaches ${id}: ${[...reached].join(', ')}`);
    const unnamed = await page.evaluate(() => [...document.querySelectorAll('input, select, textarea, button')]
      .filter((e) => e.getAttribute('aria-hidden') !== 'true')
      .filter((e) => !(e.labels?.length && [...e.labels].some((l) => l.textContent.trim())) &&
        !e.getAttribute('aria-label') && !e.textContent.trim())
      .map((e) => e.outerHTML));
    assert.deepEqual(unnamed, []);
    await page.close();
  });
});

describe('marks for a cutting machine', () => {
  // The command line's counts for the same sheet, from its log.
  function cliCounts(args) {
    const driveC = path.join(dir, 'c');
    execFileSync(BINARY, ['--print', '--pdf', path.join(dir, 'marked.pdf'), ...args],
      { env: { ...process.env, TAGPRINT_DRIVE_C: driveC }, stdio: 'pipe' });
    const log = fs.readFileSync(path.join(driveC, '_~Quorvel.Txt'), 'latin1');
    const line = log.split(/\r?\n/).find((l) => l.startsWith('# of '));
    return line.slice(5).match(/Tags Across = \d+|Tags Down = \d+/g);
  }

  test('by keyboard alone: the grid inside the marks, the marks drawn, lengths refused with why', async () => {
    const page = await openPage(browser, server.origin);
    assert.equal(await page.$eval('#marks-box', (e) => e.hidden), true, 'no lengths without marks');
    await page.focus('#marks');
    await page.keyboard.press('ArrowDown'); // Three marks
    await page.waitForFunction(() => document.querySelectorAll('#preview path.mark').length === 3);
    assert.deepEqual(await counts(page), cliCounts(['--marks', '3']));
    assert.match(await text(page, '#marks-count'), /^\d+ tags inside the marks$/);
    assert.equal(await page.$eval('#marks-box', (e) => e.hidden), false);
    await page.keyboard.press('ArrowDown'); // Four corners
    await page.waitForFunction(() => document.querySelectorAll('#preview path.mark').length === 4);
    // The inset by Tab, typed as the cutter's software has it.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'marks-inset');
    await page.keyboard.down('Control');
    await page.keyboard.press('a');
    await page.keyboard.up('Control');
    await page.keyboard.type('0.625 in');
    await page.keyboard.press('Tab');
    assert.deepEqual(await counts(page), cliCounts(['--marks', '4', '--marks-inset', '0.625in']));
    const cases = [
      ['abc', 'The marks\' inset "abc" is not a length: type it in mm or in (10 mm, 0.4 in).'],
      ['40 mm', null], // out of range: the core's words, as the command line says them
    ];
    for (const [typed, expected] of cases) {
      await page.focus('#marks-inset');
      await page.$eval('#marks-inset', (e) => e.select());
      await page.keyboard.type(typed);
      await page.keyboard.press('Tab');
      let why = expected;
      if (!why) {
        try {
          cliCounts(['--marks', '4', '--marks-inset', typed.replace(' ', '')]);
        } catch (e) {
          why = e.stderr.toString().trim();
        }
      }
      assert.ok(why, typed);
      assert.equal(await text(page, '#sheet-message'), `${why} There is nothing to preview.`);
      assert.deepEqual(await counts(page), ['Tags Across = 0', 'Tags Down = 0']);
      await page.click('#save-svg');
      assert.equal(await text(page, '#sheet-message'), `${why} Nothing was saved.`);
    }
    await page.close();
  });
});

describe('downloads', () => {
  test('each button downloads a file its own tools accept', async () => {
    const page = await openPage(browser, server.origin);
    const downloads = path.join(dir, 'downloads');
    fs.mkdirSync(downloads, { recursive: true });
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.click('input[name="words"][value="lines"]');
    await page.type('#lines-box label:nth-child(1) input', 'Anna Lindqvist');
    for (const [button, file] of [['#save-pdf', 'tagprint-sheet.pdf'], ['#save-svg', 'tagprint-sheet.svg'],
      ['#save-dxf', 'tagprint-sheet.dxf']]) {
      await page.click(button);
      const target = path.join(downloads, file);
      for (let i = 0; i < 100 && !fs.existsSync(target); i++) await new Promise((r) => setTimeout(r, 100));
      assert.ok(fs.existsSync(target), file);
    }
    const pdf = path.join(downloads, 'tagprint-sheet.pdf');
    execFileSync('qpdf', ['--check', pdf]);
    const preferences = execFileSync('mutool', ['show', pdf, 'trailer/Root/ViewerPreferences']).toString();
    assert.match(preferences, /\/PrintScaling\s*\/None/);
    assert.match(execFileSync('pdfinfo', [pdf]).toString(), /Page size:\s+612 x 792 pts/);
    assert.match(execFileSync('pdftotext', [pdf, '-']).toString(), /Anna Lindqvist/);
    const dxf = readDxf(path.join(downloads, 'tagprint-sheet.dxf'));
    assert.deepEqual([dxf.errors, dxf.fixes, dxf.units], [[], [], 1]);
    assert.equal(dxf.polylines.filter((p) => p.layer === 'TAGS').length, 10);
    const svg = fs.readFileSync(path.join(downloads, 'tagprint-sheet.svg'), 'utf8');
    assert.match(svg, /^<\?xml version="1.0" encoding="UTF-8"\?>\n<svg[^>]* width="8.5in" height="11in"/);
    assert.equal(await text(page, '#sheet-message'),
      'DXF files carry no words (a cutting machine would cut the letters out): the outlines alone are written.');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe('printing through the browser', () => {
  test('the printed page is the paper at true scale, the command line\'s sheet on it', async () => {
    const page = await openPage(browser, server.origin);
    await page.select('#paper', '2'); // A4
    await page.click('input[name="words"][value="lines"]');
    await page.type('#lines-box label:nth-child(1) input', 'Anna Lindqvist');
    // The browser's print dialog does not open headless; what it would print is the page printed
    // with its own page size.
    await page.evaluate(() => {
      window.print = () => {};
    });
    await page.click('#print');
    assert.equal(await text(page, '#sheet-message'), '');
    const printed = path.join(dir, 'printed.pdf');
    fs.writeFileSync(printed, await page.pdf({ preferCSSPageSize: true, printBackground: true }));
    const info = execFileSync('pdfinfo', [printed]).toString();
    assert.match(info, /Pages:\s+1\n/);
    // The browser keeps page sizes in its own pixels: a point is 4/3 of one, to a hundredth.
    const [, w, h] = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
    assert.ok(Math.abs(w - 595) < 0.1 && Math.abs(h - 842) < 0.1, `${w} x ${h} pts`);
    const cli = path.join(dir, 'printed-cli.pdf');
    execFileSync(BINARY, ['--print', '--pdf', cli, '--paper', 'A4', '--words', 'Anna Lindqvist'],
      { env: { ...process.env, TAGPRINT_DRIVE_C: path.join(dir, 'c') } });
    const [ours] = rasterise(printed, 300);
    const [theirs] = rasterise(cli, 300);
    // The browser draws its own way (its own antialiasing, its own text): the outlines and words
    // lie where the desktop's lie, to a pixel, nearly everywhere.
    const total = theirs.pixels.reduce((n, v) => n + (v < 128 ? 1 : 0), 0);
    assert.ok(strays(ours, theirs) < total / 100, `${strays(ours, theirs)} of ${total}`);
    assert.ok(strays(theirs, ours) < total / 100, `${strays(theirs, ours)} of ${total}`);
    await page.close();
  });
});

describe('bad input', () => {
  // The reason the command line gives for a list file, after "cannot be used: ".
  function cliListReason(file) {
    try {
      execFileSync(BINARY, ['--print', '--pdf', path.join(dir, 'x.pdf'), '--words-from', file],
        { env: { ...process.env, TAGPRINT_DRIVE_C: path.join(dir, 'c') }, stdio: 'pipe' });
    } catch (e) {
      return e.stderr.toString().trim().replace(/^.*cannot be used: /s, '');
    }
    return '';
  }

  test('lists the desktop refuses are refused for the same reason', async () => {
    const page = await openPage(browser, server.origin);
    const rows = [
      ['not-utf8.txt', Buffer.from([0x41, 0x6e, 0x6e, 0x61, 0x0a, 0xff, 0xfe, 0x0a])],
      ['five-lines.txt', Buffer.from('a|b|c|d|e\n')],
      ['empty.txt', Buffer.alloc(0)],
      ['control.txt', Buffer.from('Anna\tLindqvist\n')],
    ];
    for (const [name, bytes] of rows) {
      const file = path.join(dir, name);
      fs.writeFileSync(file, bytes);
      const input = await page.$('#list-file');
      await input.uploadFile(file);
      await page.waitForFunction((n) => document.getElementById('words-message').textContent.includes(n), {}, name);
      const why = cliListReason(file);
      assert.ok(why, name);
      assert.equal(await text(page, '#words-message'), `The list "${name}" cannot be used: ${why}`);
      assert.ok(await page.$('#preview svg'), 'the outlines are still shown');
    }
    await page.close();
  });

  // A list past the most one run prints is refused as the desktop refuses it, at once, however
  // large the file; a list of that many is read, counted and shown, and the page still answers.
  test('a list of 5 MB is refused in the desktop\'s words; one at the limit is read, counted and shown', async () => {
    const page = await openPage(browser, server.origin);
    const guests = (count) => Array.from({ length: count }, (_, i) => `Guest Number ${i}|Table ${i % 40}`);
    const big = path.join(dir, 'guests.txt');
    const names = [];
    for (let size = 0; size < 5 * 1024 * 1024; size += names.at(-1).length + 1)
      names.push(`Guest Number ${names.length}|Table ${names.length % 40}`);
    fs.writeFileSync(big, names.join('\n') + '\n');
    await (await page.$('#list-file')).uploadFile(big);
    await page.waitForFunction(() => document.getElementById('words-message').textContent.includes('guests.txt'),
      { timeout: 60000 });
    assert.equal(await text(page, '#words-message'), `The list "guests.txt" cannot be used: ${cliListReason(big)}`);
    assert.ok(await page.$('#preview svg'), 'the outlines are still shown');

    const limit = guests(10000);
    const file = path.join(dir, 'limit.txt');
    fs.writeFileSync(file, limit.join('\n') + '\n');
    const started = Date.now();
    await (await page.$('#list-file')).uploadFile(file);
    await page.waitForFunction(() => / names, \d+ sheets$/.test(document.getElementById('words-message').textContent),
      { timeout: 60000 });
    const loaded = Date.now() - started;
    const perSheet = 10;
    assert.equal(await text(page, '#words-message'),
      `${limit.length} names, ${Math.ceil(limit.length / perSheet)} sheets`);
    assert.ok(await page.$('#preview svg text'), 'the first sheet is drawn with its words');
    // Then it still answers: the next sheet, with the next part of the list.
    await page.click('#page-next');
    assert.match(await text(page, '#page-number'), /^Sheet 2 of /);
    assert.equal(await page.$eval('#preview svg text', (t) => t.textContent), 'Guest Number 10');
    console.log(`# a list of ${limit.length} names read and shown in ${loaded} ms`);
    await page.close();
  });

  test('a line that cannot fit, and a paper too small, are refused in the desktop\'s words', async () => {
    const page = await openPage(browser, server.origin);
    const long = 'An extraordinarily long name that no tag of two by four inches could ever hold on one line';
    await page.click('input[name="words"][value="list"]');
    await page.type('#list', `Anna\n${long}`);
    const web = await text(page, '#sheet-message');
    assert.match(web, /^The line "An extraordinarily/);
    // The command line refuses the same list in the same words.
    const listFile = path.join(dir, 'long.txt');
    fs.writeFileSync(listFile, `Anna\n${long}\n`);
    let cli = '';
    try {
      execFileSync(BINARY, ['--print', '--pdf', path.join(dir, 'y.pdf'), '--words-from', listFile],
        { env: { ...process.env, TAGPRINT_DRIVE_C: path.join(dir, 'c') }, stdio: 'pipe' });
    } catch (e) {
      cli = e.stderr.toString().trim();
    }
    assert.equal(web, cli);
    await page.click('#save-pdf');
    assert.equal(await text(page, '#sheet-message'), `${cli} Nothing was saved.`);
    assert.ok(await page.$('#preview svg path'), 'the outlines are still shown');

    await page.click('input[name="words"][value="none"]');
    await page.select('#paper', '3'); // A5
    await page.click('#margin', { count: 3 });
    await page.keyboard.type('2');
    await page.keyboard.press('Tab');
    assert.equal(await text(page, '#sheet-message'),
      'No tag fits on A5: the length (4.000 in) is more than the printable area\'s width (1.833 in). ' +
      'There is nothing to preview.');
    assert.deepEqual(await counts(page), ['Tags Across = 0', 'Tags Down = 2']);
    await page.click('#save-svg');
    assert.match(await text(page, '#sheet-message'), /^No tag fits on SVG file: .* Nothing was saved\.$/);
    await page.click('#print');
    assert.match(await text(page, '#sheet-message'), /^No tag fits on A5: .* Nothing was printed\.$/);
    assert.ok(await page.$('#choices'), 'the page is not blank');
    await page.close();
  });

  test('names that look like markup are shown and printed as the text they are', async () => {
    const page = await openPage(browser, server.origin);
    const names = ['<img src=x onerror=alert(1)>', '</svg><script>alert(2)</script>'];
    await page.click('input[name="words"][value="lines"]');
    await page.type('#lines-box label:nth-child(1) input', names[0]);
    await page.type('#lines-box label:nth-child(2) input', names[1]);
    const shown = await page.$$eval('#preview svg text', (all) => all.slice(0, 2).map((t) => t.textContent));
    assert.deepEqual(shown, names);
    assert.equal(await page.$$eval('img, script:not([src])', (all) => all.length), 0);
    const letter = { kind: 0, width: 32, length: 64, hole: true, color: '#000000', paper: 0,
      landscape: false, margin: 0.25 };
    const pdf = await webFile(page, 'pdf', letter, { mode: 'lines', lines: names });
    const file = path.join(dir, 'markup.pdf');
    fs.writeFileSync(file, pdf.bytes);
    const words = execFileSync('pdftotext', [file, '-']).toString();
    for (const name of names) assert.ok(words.includes(name), name);
    assert.deepEqual(page.dialogs, []);
    await page.close();
  });
});

describe('words measured as on the desktop', () => {
  test('every line of the table has the desktop\'s extent at every size', async () => {
    const page = await openPage(browser, server.origin);
    const lines = ['Anna Lindqvist', 'Table 4 AVA', 'Ångström jiffy', 'Happy Birthday!',
      'To: Grandma & Grandpa', 'fi fl ffi office', 'Ωμέγα Ελλάδα', 'Привет, мир', 'Zoë Ñandú',
      '(555) 123-4567', 'VAWAYA Ty To', '"Quoted" — dash', 'j', 'Łódź Żółć', 'soft\u00adhyphen',
      'Ca\u0301fe\u0301 combining', '<img src=x onerror=alert(1)>', 'TTT LT Ta Yo'];
    const sizes = [6, 10, 17, 50, 99, 116, 117, 333, 1200];
    const rows = sizes.flatMap((s) => lines.map((l) => [s, l]));
    const desktop = execFileSync(MEASURE_LINES, { input: rows.map(([s, l]) => `${s}\t${l}`).join('\n') + '\n' })
      .toString().trim().split('\n');
    const web = await page.evaluate((r) => r.map(([s, l]) => {
      const e = window.tagprint.measure(s, l);
      return `${e.left} ${e.right} ${e.ascent} ${e.descent}`;
    }), rows);
    const differing = rows.filter((_, i) => web[i] !== desktop[i])
      .map(([s, l], i) => `${s} ${JSON.stringify(l)}: page ${web[i]}, desktop ${desktop[i]}`);
    assert.deepEqual(differing, []);
    await page.close();
  });
});

describe('screenshots', () => {
  const shots = [
    ['page-100.png', { width: 1280, height: 1000, deviceScaleFactor: 1 }],
    // 200 % zoom: the same window at twice the pixels per CSS pixel.
    ['page-200.png', { width: 640, height: 500, deviceScaleFactor: 2 }],
    ['page-phone.png', { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
  ];
  for (const [name, viewport] of shots) {
    test(`${name}: nothing runs off the side`, async () => {
      const page = await openPage(browser, server.origin, viewport);
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
      assert.ok(overflow <= 0, `${overflow} CSS pixels past the window's width`);
      if (SHOTS_DIR) {
        fs.mkdirSync(SHOTS_DIR, { recursive: true });
        await page.screenshot({ path: path.join(SHOTS_DIR, name), fullPage: true });
      }
      await page.close();
    });
  }
});
