// The page's side of the core's calls (page_calls.h): each call is read out of the core's
// memory and handed to the handler of the same name in Module.sheetCalls, the table of the
// output being made. A handler the table leaves out is a call that output does not draw.
mergeInto(LibraryManager.library, {
  $sheetCall: function (name, args) {
    const handler = Module.sheetCalls && Module.sheetCalls[name];
    return handler ? handler.apply(Module.sheetCalls, args) : undefined;
  },
  page_begin_doc__deps: ['$sheetCall'],
  page_begin_doc: function () {
    sheetCall('beginDoc', []);
  },
  page_pen_width__deps: ['$sheetCall'],
  page_pen_width: function (dots) {
    sheetCall('penWidth', [dots]);
  },
  page_new_page__deps: ['$sheetCall'],
  page_new_page: function () {
    sheetCall('newPage', []);
  },
  page_end_doc__deps: ['$sheetCall'],
  page_end_doc: function () {
    sheetCall('endDoc', []);
  },
  page_stroke__deps: ['$sheetCall'],
  page_stroke: function (ox, oy, steps, count) {
    // A copy: the core's memory may move while a handler runs.
    const numbers = HEAPF64.slice(steps >> 3, (steps >> 3) + count * 7);
    sheetCall('stroke', [ox, oy, numbers]);
  },
  page_cut_path__deps: ['$sheetCall'],
  page_cut_path: function (hole, data) {
    sheetCall('cutPath', [UTF8ToString(data), hole < 0 ? null : hole !== 0]);
  },
  page_mark__deps: ['$sheetCall'],
  page_mark: function (id, points, count) {
    const numbers = Array.from(HEAP32.subarray(points >> 2, (points >> 2) + count * 2));
    sheetCall('mark', [UTF8ToString(id), numbers]);
  },
  page_cut_polyline__deps: ['$sheetCall'],
  page_cut_polyline: function (hole, closed, points, count) {
    const numbers = HEAPF64.slice(points >> 3, (points >> 3) + count * 2);
    sheetCall('cutPolyline', [hole !== 0, closed !== 0, numbers]);
  },
  page_text__deps: ['$sheetCall'],
  page_text: function (x, y, family, sizeDots, line, length) {
    sheetCall('text', [x, y, UTF8ToString(family), sizeDots, UTF8ToString(line, length)]);
  },
  page_measure: function (family, sizeDots, line, length, extent) {
    // Measuring is the page's font's, whatever the output: the words fit the same everywhere.
    const measure = Module.measureText;
    const found = measure && measure(UTF8ToString(family), sizeDots, UTF8ToString(line, length));
    if (!found) return 1;
    HEAP32[(extent >> 2) + 0] = found.left;
    HEAP32[(extent >> 2) + 1] = found.right;
    HEAP32[(extent >> 2) + 2] = found.ascent;
    HEAP32[(extent >> 2) + 3] = found.descent;
    return 0;
  },
});
