// The page: the window's choices, the live preview, the downloads and printing. The sheet is
// always the core's: every count, refusal and outline comes from the sheet job compiled to
// WebAssembly (core.js); this file only gathers choices and passes the job's calls to an output.
import { loadCore, FORM } from './core.js';
import { makeMeasure } from './measure.js';
import { PAGE_FONT_FAMILY, sheetDrawing, pdfSheet, svgSheet, dxfSheet } from './outputs.js';

const $ = (id) => document.getElementById(id);
const FONT_FAMILY = 'DejaVu Sans';
// The limits of the window's arrows, in sixteenths of an inch.
const LIMITS = { width: [8, 80, 32], length: [12, 128, 64] };
// A list larger than the desktop takes is refused before it is read.
const LIST_LIMIT = 16 * 1024 * 1024;
const NOTHING_SAVED = 'Nothing was saved.';
const NOTHING_PRINTED = 'Nothing was printed.';

const state = {
  width: LIMITS.width[2],
  length: LIMITS.length[2],
  listBytes: null, // the list as bytes, from the box or a file
  listFromFile: null, // the name of the file the list came from, while the box is untouched
  sheetShown: 1,
  wordsError: '',
};

let core;
let measure;
let fontBytes;

function choices() {
  return {
    kind: Number(document.querySelector('input[name="kind"]:checked')?.value ?? 0),
    width: state.width,
    length: state.length,
    hole: $('hole').checked,
    color: $('color').value,
    paper: Number($('paper').value),
    landscape: document.querySelector('input[name="orientation"]:checked').value === 'landscape',
    margin: marginInches(),
    marks: marksChosen(),
  };
}

// The marks as chosen: none, or the layout and its three lengths in micrometres; a length that
// cannot be read carries why, and the sheet is refused with it.
const MARK_LENGTHS = [['inset', 'inset'], ['length', 'arms\' length'], ['thickness', 'thickness']];
function marksChosen() {
  const layout = Number($('marks').value);
  const marks = { layout, inset: 10000, length: 20000, thickness: 500 };
  if (layout === 0 || !core) return marks;
  for (const [field, name] of MARK_LENGTHS) {
    const text = $(`marks-${field}`).value;
    const micrometres = core.parseLength(text);
    if (micrometres === null) {
      marks.error ??= `The marks' ${name} "${text}" is not a length: type it in mm or in ` +
        '(10 mm, 0.4 in).';
    } else {
      marks[field] = micrometres;
    }
  }
  return marks;
}

function marginInches() {
  const value = Number($('margin').value);
  return Number.isFinite(value) && value >= 0 && value <= 2 ? value : 0.25;
}

function wordsMode() {
  return document.querySelector('input[name="words"]:checked').value;
}

function wordsSize() {
  const v = Math.round(Number($('words-size').value));
  return Number.isFinite(v) ? Math.min(144, Math.max(6, v)) : 14;
}

// ---- the sizes: a spin button each, in sixteenths, shown as the window shows them ----

function showSize(which) {
  const input = $(which);
  const [min, max] = LIMITS[which];
  const text = core.sizeText(state[which]);
  if (document.activeElement !== input || !input.dataset.typing) input.value = text;
  input.setAttribute('aria-valuemin', min / 16);
  input.setAttribute('aria-valuemax', max / 16);
  input.setAttribute('aria-valuenow', state[which] / 16);
  input.setAttribute('aria-valuetext', `${text} inches`);
  $(`${which}-range`).textContent = `${core.sizeText(min)} to ${core.sizeText(max)} in`;
}

function stepSize(which, steps) {
  const [min, max] = LIMITS[which];
  const next = Math.min(max, Math.max(min, state[which] + steps));
  delete $(which).dataset.typing;
  $('size-message').textContent = '';
  if (next !== state[which]) {
    state[which] = next;
    changed();
  } else {
    showSize(which);
  }
}

// Inches as typed: "2.5", "2 1/2", "5/8", "2.5 in". Null for anything else.
function readInches(text) {
  const t = text.trim().replace(/\s*(in|inch|inches|")$/i, '');
  let m = /^(\d+(?:\.\d*)?|\.\d+)$/.exec(t);
  if (m) return Number(m[1]);
  m = /^(?:(\d+)\s+)?(\d+)\/(\d+)$/.exec(t);
  if (m && Number(m[3]) > 0) return Number(m[1] ?? 0) + Number(m[2]) / Number(m[3]);
  return null;
}

function typedSize(which) {
  const input = $(which);
  delete input.dataset.typing;
  const [min, max] = LIMITS[which];
  const inches = readInches(input.value);
  const name = which === 'width' ? 'width' : 'length';
  if (inches === null) {
    $('size-message').textContent =
      `"${input.value}" is not a size in inches: the ${name} stays ${core.sizeText(state[which])} in.`;
    showSize(which);
    return;
  }
  const sixteenths = Math.round(inches * 16);
  if (sixteenths < min || sixteenths > max) {
    $('size-message').textContent =
      `The ${name} must be from ${core.sizeText(min)} to ${core.sizeText(max)} inches: ` +
      `it stays ${core.sizeText(state[which])} in.`;
    showSize(which);
    return;
  }
  $('size-message').textContent = '';
  if (sixteenths !== state[which]) {
    state[which] = sixteenths;
    changed();
  } else {
    showSize(which);
  }
}

function wireSize(which) {
  const input = $(which);
  input.addEventListener('keydown', (e) => {
    const steps = { ArrowUp: 1, ArrowDown: -1, PageUp: 16, PageDown: -16 }[e.key];
    if (steps !== undefined) {
      e.preventDefault();
      stepSize(which, steps);
    } else if (e.key === 'Home' || e.key === 'End') {
      e.preventDefault();
      stepSize(which, e.key === 'Home' ? -1000 : 1000);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      typedSize(which);
    }
  });
  input.addEventListener('input', () => {
    input.dataset.typing = '1';
  });
  input.addEventListener('change', () => typedSize(which));
  input.addEventListener('blur', () => {
    if (input.dataset.typing) typedSize(which);
  });
  $(`${which}-up`).addEventListener('click', () => stepSize(which, 1));
  $(`${which}-down`).addEventListener('click', () => stepSize(which, -1));
}

// ---- the words ----

function readWords() {
  const mode = wordsMode();
  $('lines-box').hidden = mode !== 'lines';
  $('list-box').hidden = mode !== 'list';
  const words = { mode, sizePt: wordsSize() };
  if (mode === 'lines') {
    words.lines = [...document.querySelectorAll('.words-line')].map((i) => i.value);
  } else if (mode === 'list') {
    if (!state.listBytes) {
      words.mode = 'none';
      return { words, note: 'No list is open.' };
    }
    words.listBytes = state.listBytes;
  }
  return { words, note: '' };
}

function applyWords() {
  const { words, note } = readWords();
  // The words go to the core only when they change: a long list is read once.
  const key = [words.mode, words.sizePt, words.lines?.join('\n')].join('\u0001');
  if (words.listBytes !== state.wordsBytesSeen || key !== state.wordsKey) {
    state.wordsBytesSeen = words.listBytes;
    state.wordsKey = key;
    state.wordsVersion = (state.wordsVersion ?? 0) + 1;
    state.wordsError = '';
    try {
      state.wordsTags = core.setWords(words);
    } catch (e) {
      core.setWords({ mode: 'none' });
      state.wordsTags = 0;
      state.wordsError = listText(e.message);
    }
  }
  const message = $('words-message');
  if (state.wordsError) {
    message.textContent = state.wordsError;
    message.classList.remove('ok');
  } else if (words.mode === 'list') {
    const tags = state.wordsTags;
    const sheets = core.sheetsForWords(choices());
    message.textContent =
      `${tags === 1 ? '1 name' : `${tags} names`}, ${sheets === 1 ? '1 sheet' : `${sheets} sheets`}`;
    message.classList.add('ok');
  } else {
    message.textContent = note;
    message.classList.remove('ok');
  }
}

function listText(why) {
  return state.listFromFile ? `The list "${state.listFromFile}" cannot be used: ${why}` : why;
}

async function openListFile(file) {
  state.listFromFile = file.name;
  if (file.size > LIST_LIMIT) {
    state.listBytes = null;
    $('list').value = '';
    state.wordsError = listText(`it is larger than ${LIST_LIMIT / (1024 * 1024)} MiB.`);
    changed();
    $('words-message').textContent = state.wordsError;
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  state.listBytes = bytes;
  // The box shows the list where it is text; the bytes themselves go to the core's reader,
  // which refuses what is not UTF-8.
  const shown = new TextDecoder('utf-8', { fatal: false }).decode(bytes.subarray(0, 200000));
  $('list').value = bytes.length > 200000 ? shown + '\n…' : shown;
  $('list').readOnly = bytes.length > 200000;
  document.querySelector('input[name="words"][value="list"]').checked = true;
  changed();
}

// ---- the preview ----

function refusal(noFit, nothingDone) {
  return noFit ? `${noFit} ${nothingDone}` : '';
}

function paperName(c) {
  return core.paperName(c.paper);
}

// Whether the words of the sheet fit, as the whole job would find: worked out again only when
// the words or the tag change, since a list of thousands of names takes a moment.
function wordsRefusal(c) {
  if (wordsMode() === 'none' || state.wordsError) return '';
  const key = [state.wordsVersion, c.kind, c.width, c.length, c.hole, c.paper, c.landscape,
    c.margin, JSON.stringify(c.marks)].join(',');
  if (key !== state.fitKey) {
    state.fitKey = key;
    state.fitError = '';
    try {
      core.run(FORM.printed, paperName(c), c, {}, true, { fitOnly: true });
    } catch (e) {
      state.fitError = e.message;
    }
  }
  return state.fitError;
}

function drawPreview() {
  const started = performance.now();
  const c = choices();
  const page = core.layPage(c);
  const { across, down, noFit } = core.counts(c, paperName(c));
  $('across').textContent = `Tags Across = ${across}`;
  $('down').textContent = `Tags Down = ${down}`;
  // With marks, cells that would touch a mark's square stay empty: the sheet holds fewer tags
  // than across times down.
  $('marks-count').textContent = c.marks.layout !== 0 && !noFit ?
    `${core.tagsPerSheet(c)} tags inside the marks` : '';
  const preview = $('preview');
  let message = '';
  let drawing = null;
  let sheets = 1;
  if (noFit) {
    message = refusal(noFit, 'There is nothing to preview.');
  } else {
    // A list's sheets are drawn one at a time: the one shown, with its part of the list.
    const list = wordsMode() === 'list' && !state.wordsError && state.wordsTags > 0;
    sheets = list ? core.sheetsForWords(c) : 1;
    state.sheetShown = Math.min(Math.max(1, state.sheetShown), sheets);
    const perSheet = list ? core.tagsPerSheet(c) : 0;
    const entries = list ? [(state.sheetShown - 1) * perSheet, perSheet] : [0, 0];
    const refused = wordsRefusal(c);
    drawing = sheetDrawing(page, c.color);
    try {
      if (refused) throw new Error(refused);
      core.run(FORM.printed, paperName(c), c, drawing.handlers, true, { entries });
    } catch (e) {
      message = e.message;
      // What the words cannot have, the outlines still show.
      drawing = sheetDrawing(page, c.color);
      try {
        core.run(FORM.printed, paperName(c), c, drawing.handlers, false);
      } catch {
        drawing = null;
      }
    }
  }
  if (drawing && drawing.pages.length > 0) {
    const svg = drawing.pages[0];
    svg.setAttribute('aria-hidden', 'true');
    preview.replaceChildren(svg);
    preview.setAttribute('aria-label', `Preview of the sheet${sheets > 1 ? ` ${state.sheetShown} of ${sheets}` : ''}: ` +
      `${core.kindName(c.kind)} tags, ${core.sizeText(c.width)} by ${core.sizeText(c.length)} inches, ` +
      `${across} across and ${down} down on ${paperName(c)}`);
    $('pages').hidden = sheets < 2;
    $('page-number').textContent = `Sheet ${state.sheetShown} of ${sheets}`;
    $('page-back').disabled = state.sheetShown <= 1;
    $('page-next').disabled = state.sheetShown >= sheets;
  } else {
    preview.replaceChildren();
    preview.setAttribute('aria-label', 'No preview');
    $('pages').hidden = true;
  }
  $('sheet-message').textContent = message;
  document.body.dataset.previewMs = (performance.now() - started).toFixed(2);
}

function drawKindIcons() {
  // Each kind drawn by the core, one tag of the chosen size on a page of its own.
  for (const label of document.querySelectorAll('.kinds label')) {
    const kind = Number(label.querySelector('input').value);
    const svg = label.querySelector('svg');
    const c = { ...choices(), kind, hole: true };
    const icon = { paperWidth: 0, paperHeight: 0 };
    const paths = [];
    try {
      core.runIcon(kind, c.width, c.length, {
        stroke(ox, oy, steps) {
          paths.push({ ox, oy, steps });
        },
      }, icon);
    } catch {
      continue;
    }
    svg.setAttribute('viewBox', `-4 -4 ${icon.width + 8} ${icon.height + 8}`);
    svg.replaceChildren(...paths.map(({ ox, oy, steps }) => {
      const p = document.createElementNS('http://www.w3.org/2000/svg', 'path');
      p.setAttribute('d', stepsData(ox, oy, steps));
      return p;
    }));
  }
}

function stepsData(ox, oy, steps) {
  const words = [];
  const pt = (i) => `${ox + steps[i]},${oy + steps[i + 1]}`;
  for (let i = 0; i < steps.length; i += 7) {
    if (steps[i] === 0) words.push('M' + pt(i + 5));
    else if (steps[i] === 1) words.push('L' + pt(i + 5));
    else if (steps[i] === 2) words.push(`C${pt(i + 1)} ${pt(i + 3)} ${pt(i + 5)}`);
    else words.push('Z');
  }
  return words.join(' ');
}

let redrawPending = false;
function changed() {
  $('marks-box').hidden = $('marks').value === '0';
  showSize('width');
  showSize('length');
  applyWords();
  drawPreview();
  if (!redrawPending) {
    redrawPending = true;
    requestAnimationFrame(() => {
      redrawPending = false;
      drawKindIcons();
    });
  }
}

// ---- downloads and printing ----

function download(bytes, name, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function say(text) {
  $('sheet-message').textContent = text;
}

// Makes the file of one format with the words set now: its bytes, or throws the refusal a
// person reads.
async function makeFile(format, c = choices(), withWords = wordsMode() !== 'none') {
  const page = core.layPage(c);
  const name = `${format.toUpperCase()} file`;
  const { noFit } = core.counts(c, name);
  if (noFit) throw new Error(refusal(noFit, NOTHING_SAVED));
  if (state.wordsError && format === 'pdf') throw new Error(`${state.wordsError} ${NOTHING_SAVED}`);
  if (format === 'pdf') {
    const pdf = await pdfSheet(window.PDFLib, window.fontkit, withWords ? fontBytes : null, measure,
      page, c.color);
    try {
      core.run(FORM.printed, name, c, pdf.handlers, withWords);
    } catch (e) {
      throw new Error(`${e.message} ${NOTHING_SAVED}`);
    }
    return pdf.save();
  }
  const sheet = format === 'svg' ? svgSheet(page, c.color) : dxfSheet(page);
  try {
    core.run(format === 'svg' ? FORM.svgCut : FORM.dxfCut, name, c, sheet.handlers, false);
  } catch (e) {
    throw new Error(`${e.message} ${NOTHING_SAVED}`);
  }
  return new TextEncoder().encode(sheet.text());
}

const TYPES = { pdf: 'application/pdf', svg: 'image/svg+xml', dxf: 'application/dxf' };

async function save(format) {
  try {
    const bytes = await makeFile(format);
    download(bytes, `tagprint-sheet.${format}`, TYPES[format]);
    const cut = format !== 'pdf' && wordsMode() !== 'none';
    say(cut ? `${format.toUpperCase()} files carry no words (a cutting machine would cut the ` +
      'letters out): the outlines alone are written.' : '');
  } catch (e) {
    say(e.message);
  }
}

let printSheet = null;
function printPage() {
  const c = choices();
  const page = core.layPage(c);
  const { noFit } = core.counts(c, paperName(c));
  if (noFit) {
    say(refusal(noFit, NOTHING_PRINTED));
    return;
  }
  const drawing = sheetDrawing(page, c.color, { hairline: false });
  try {
    core.run(FORM.printed, paperName(c), c, drawing.handlers);
  } catch (e) {
    say(`${e.message} ${NOTHING_PRINTED}`);
    return;
  }
  for (const svg of drawing.pages) {
    svg.setAttribute('width', `${page.widthPoints}pt`);
    svg.setAttribute('height', `${page.heightPoints}pt`);
  }
  $('print-sheets').replaceChildren(...drawing.pages);
  // The printed page is the paper, without the browser's margins: the sheet's own margin is in
  // the drawing.
  printSheet ??= new CSSStyleSheet();
  printSheet.replaceSync(`@page { size: ${page.widthPoints}pt ${page.heightPoints}pt; margin: 0; }`);
  document.adoptedStyleSheets = [printSheet];
  say('');
  window.print();
}

// ---- start ----

function buildKinds() {
  const box = $('kinds');
  core.kinds().forEach((name, i) => {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = 'kind';
    input.value = String(i);
    input.checked = i === 0;
    const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
    svg.setAttribute('aria-hidden', 'true');
    const span = document.createElement('span');
    span.textContent = name;
    label.append(input, svg, span);
    box.append(label);
  });
}

function buildPapers() {
  const select = $('paper');
  core.papers().forEach((name, i) => {
    const option = document.createElement('option');
    option.value = String(i);
    option.textContent = name;
    select.append(option);
  });
  select.value = '0';
}

async function start() {
  const response = await fetch('fonts/DejaVuSans.ttf');
  if (!response.ok) throw new Error('The page\'s font could not be loaded.');
  fontBytes = new Uint8Array(await response.arrayBuffer());
  measure = makeMeasure(window.fontkit.create(fontBytes), FONT_FAMILY);
  // The preview's words in the same font, ready before the first sheet is drawn.
  const face = new FontFace(PAGE_FONT_FAMILY, fontBytes);
  document.fonts.add(await face.load());
  core = await loadCore(measure);
  buildKinds();
  buildPapers();
  wireSize('width');
  wireSize('length');
  $('choices').addEventListener('change', (e) => {
    if (e.target.id === 'width' || e.target.id === 'length' || e.target.id === 'list-file') return;
    if (e.target.id === 'margin') {
      const ok = Number.isFinite(Number(e.target.value)) && e.target.value !== '' &&
        Number(e.target.value) >= 0 && Number(e.target.value) <= 2;
      $('margin-message').textContent = ok ? '' :
        `The margin must be from 0 to 2 inches: ${marginInches()} in is used.`;
    }
    changed();
  });
  $('choices').addEventListener('input', (e) => {
    if (e.target.classList.contains('words-line')) {
      document.querySelector('input[name="words"][value="lines"]').checked = true;
      changed();
    } else if (e.target.id === 'list') {
      state.listFromFile = null;
      $('list').readOnly = false;
      state.listBytes = e.target.value ? new TextEncoder().encode(e.target.value) : null;
      document.querySelector('input[name="words"][value="list"]').checked = true;
      changed();
    } else if (e.target.id === 'words-size' || e.target.id === 'color') {
      changed();
    }
  });
  $('choices').addEventListener('submit', (e) => e.preventDefault());
  $('list-file').addEventListener('change', (e) => {
    const file = e.target.files[0];
    if (file) openListFile(file);
    e.target.value = '';
  });
  $('save-pdf').addEventListener('click', () => save('pdf'));
  $('save-svg').addEventListener('click', () => save('svg'));
  $('save-dxf').addEventListener('click', () => save('dxf'));
  $('print').addEventListener('click', printPage);
  $('page-back').addEventListener('click', () => {
    state.sheetShown -= 1;
    drawPreview();
  });
  $('page-next').addEventListener('click', () => {
    state.sheetShown += 1;
    drawPreview();
  });
  changed();
  // For the page's tests: a file for given choices and words, as bytes or the refusal; the
  // measuring of words; the preview's redraw.
  window.tagprint = {
    async file(format, c, words = { mode: 'none' }) {
      try {
        state.wordsError = '';
        state.wordsKey = null;
        core.setWords({ sizePt: 14, ...words });
        return { bytes: Array.from(await makeFile(format, c, words.mode !== 'none')) };
      } catch (e) {
        return { error: e.message };
      } finally {
        state.wordsKey = null;
        applyWords();
      }
    },
    measure: (sizeDots, line) => measure(FONT_FAMILY, sizeDots, line),
    redraw: drawPreview,
  };
  document.body.dataset.ready = 'true';
}

start().catch((e) => {
  document.body.dataset.ready = 'failed';
  $('sheet-message').textContent = `The page could not start: ${e.message}`;
});
