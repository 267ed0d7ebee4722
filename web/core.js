// The core (the sheet job compiled to WebAssembly) as the page uses it: the window's values and
// refusals, and a sheet run on a table of call handlers.
import TagprintCore from './tagprint-core.js';

// The resolution of every sheet the page makes: the desktop's files' own.
export const DPI = 600;

// No registration marks: the sheet as it always was.
export const NO_MARKS = { layout: 0, inset: 10000, length: 20000, thickness: 500 };

// What each output is to the core (its SheetForm).
export const FORM = { printed: 0, svgCut: 1, dxfCut: 2 };

export async function loadCore(measureText) {
  const module = await TagprintCore();
  module.measureText = measureText;
  return new Core(module);
}

class Core {
  constructor(module) {
    this.m = module;
    const call = (name, result, types) => (...args) => module.ccall(name, result, types, args);
    this.kindCount = call('tagprint_kind_count', 'number', []);
    this.kindName = call('tagprint_kind_name', 'string', ['number']);
    this.paperCount = call('tagprint_paper_count', 'number', []);
    this.paperName = call('tagprint_paper_name', 'string', ['number']);
    this.sizeText = call('tagprint_size_text', 'string', ['number']);
    this.lastError = call('tagprint_last_error', 'string', []);
    this.parseLengthCall = call('tagprint_parse_length', 'number', ['string']);
  }

  // A length as a person types it ("10 mm", "0.4 in", "1,5 cm"; a bare number is in mm), in
  // micrometres; null for anything else.
  parseLength(text) {
    const micrometres = this.parseLengthCall(text);
    return micrometres < 0 ? null : micrometres;
  }

  // The registration marks of the sheets that follow (c.marks; none without), or throws why
  // they cannot be had.
  setMarks(c) {
    const m = c.marks ?? NO_MARKS;
    if (m.error) throw new Error(m.error);
    const result = this.m.ccall('tagprint_set_marks', 'number',
      ['number', 'number', 'number', 'number'], [m.layout, m.inset, m.length, m.thickness]);
    if (result < 0) throw new Error(this.lastError());
  }

  kinds() {
    return Array.from({ length: this.kindCount() }, (_, i) => this.kindName(i));
  }

  papers() {
    return Array.from({ length: this.paperCount() }, (_, i) => this.paperName(i));
  }

  // Space in the core's memory for `bytes` bytes, given back after `use` returns.
  withMemory(bytes, use) {
    const at = this.m._malloc(Math.max(8, bytes));
    if (!at) throw new Error('Not enough memory for this sheet.');
    try {
      return use(at);
    } finally {
      this.m._free(at);
    }
  }

  // The page of a sheet in dots, points and inches.
  layPage(c) {
    return this.withMemory(48, (at) => {
      const ok = this.m.ccall(
        'tagprint_lay_page', 'number',
        ['number', 'number', 'number', 'number', 'number', 'number'],
        [c.paper, c.landscape ? 1 : 0, c.margin, DPI, at, at + 32]);
      if (ok !== 0) throw new Error('No such paper.');
      const v = this.m.HEAP32.subarray(at >> 2, (at >> 2) + 8);
      const inches = this.m.HEAPF64.subarray((at + 32) >> 3, ((at + 32) >> 3) + 2);
      return {
        paperWidth: v[0], paperHeight: v[1], areaLeft: v[2], areaTop: v[3],
        areaWidth: v[4], areaHeight: v[5], widthPoints: v[6], heightPoints: v[7],
        widthInches: inches[0], heightInches: inches[1], dpi: DPI,
      };
    });
  }

  // The counts across and down, and the refusal where no tag fits on a page named `name`
  // (with marks, inside them).
  counts(c, name) {
    try {
      this.setMarks(c);
    } catch (e) {
      return { across: 0, down: 0, noFit: e.message };
    }
    return this.withMemory(8, (at) => {
      const noFit = this.m.ccall(
        'tagprint_counts', 'string',
        ['number', 'number', 'number', 'number', 'number', 'number', 'number', 'string', 'number'],
        [c.kind, c.width, c.length, c.paper, c.landscape ? 1 : 0, c.margin, DPI, name, at]);
      return { across: this.m.HEAP32[at >> 2], down: this.m.HEAP32[(at >> 2) + 1], noFit };
    });
  }

  // The words of later sheets; returns the number of tags they are for, or throws the core's
  // refusal.
  setWords(words) {
    let result;
    if (words.mode === 'lines') {
      result = this.m.ccall('tagprint_set_words_lines', 'number', ['string', 'number'],
        [words.lines.join('\n'), words.sizePt]);
    } else if (words.mode === 'list') {
      const bytes = words.listBytes;
      result = this.withMemory(bytes.length, (at) => {
        this.m.HEAPU8.set(bytes, at);
        return this.m.ccall('tagprint_set_words_list', 'number', ['number', 'number', 'number'],
          [at, bytes.length, words.sizePt]);
      });
    } else {
      result = this.m.ccall('tagprint_set_no_words', 'number', [], []);
    }
    if (result < 0) throw new Error(this.lastError());
    return result;
  }

  sheetsForWords(c) {
    this.setMarks(c);
    return this.m.ccall(
      'tagprint_sheets_for_words', 'number',
      ['number', 'number', 'number', 'number', 'number', 'number', 'number'],
      [c.kind, c.width, c.length, c.paper, c.landscape ? 1 : 0, c.margin, DPI]);
  }

  // One tag of `kind` at this size on a page of its own, its calls to `handlers`; its page's
  // width and height in dots go into `icon`.
  runIcon(kind, width, length, handlers, icon) {
    this.m.sheetCalls = handlers;
    try {
      this.withMemory(8, (at) => {
        const result = this.m.ccall('tagprint_run_icon', 'number',
          ['number', 'number', 'number', 'number', 'number'], [kind, width, length, DPI, at]);
        if (result < 0) throw new Error(this.lastError());
        icon.width = this.m.HEAP32[at >> 2];
        icon.height = this.m.HEAP32[(at >> 2) + 1];
      });
    } finally {
      this.m.sheetCalls = null;
    }
  }

  tagsPerSheet(c) {
    this.setMarks(c);
    return this.m.ccall(
      'tagprint_tags_per_sheet', 'number',
      ['number', 'number', 'number', 'number', 'number', 'number', 'number'],
      [c.kind, c.width, c.length, c.paper, c.landscape ? 1 : 0, c.margin, DPI]);
  }

  // Runs the sheet job for the choices `c` on a page of `form` named `name`, handing every call
  // to `handlers`; throws the job's refusal or error, with nothing made. `options.entries`
  // ([first, count]) puts that part of a list in place of the whole; `options.fitOnly` stops the
  // job once the words are fitted.
  run(form, name, c, handlers, withWords = true, options = {}) {
    const [first, count] = options.entries ?? [0, 0];
    this.setMarks(c);
    this.m.sheetCalls = handlers;
    try {
      const result = this.m.ccall(
        'tagprint_run_sheet', 'number',
        ['number', 'string', 'number', 'number', 'number', 'number', 'number', 'number',
          'number', 'number', 'number', 'number', 'number', 'number'],
        [form, name, c.kind, c.width, c.length, c.hole ? 1 : 0, c.paper, c.landscape ? 1 : 0,
          c.margin, DPI, withWords ? 1 : 0, first, count, options.fitOnly ? 1 : 0]);
      if (result < 0) throw new Error(this.lastError());
    } finally {
      this.m.sheetCalls = null;
    }
  }
}
