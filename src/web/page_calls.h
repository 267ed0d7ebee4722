// The calls the core's sheet hands to the page: each is a function of the page's script
// (page_calls.js), which passes it on to the handler of that name in the page's table for the
// output being made. Declared here, defined there.
#pragma once
#include <cstdint>

extern "C" {
void page_begin_doc();
void page_pen_width(int32_t dots);
void page_new_page();
void page_end_doc();
// One cell's stroked path from (ox, oy): `count` steps of 7 numbers each, the verb (0 move,
// 1 line, 2 cubic curve, 3 close), then the two control points and the end point.
void page_stroke(double ox, double oy, const double* steps, int32_t count);
// One cell's path data in a cut file (UTF-8, nul-ended): the whole cell (`hole` -1), or on a
// sheet with marks one contour of it, a punch hole (1) or not (0).
void page_cut_path(int32_t hole, const char* data);
// A registration mark: its id ("regmark-tl", ...) and the `count` corners of the polygon to
// fill, x and y each, in dots of the printable area.
void page_mark(const char* id, const int32_t* points, int32_t count);
// One polyline of a cut file: `count` points, x and y each, in dots of the printable area.
void page_cut_polyline(int32_t hole, int32_t closed, const double* points, int32_t count);
// A line of words with its pen origin at (x, y) on the baseline.
void page_text(int32_t x, int32_t y, const char* family, int32_t sizeDots, const char* line,
               int32_t length);
// Fills `extent` (left, right, ascent, descent) with the room the line takes. Returns 0, or 1
// when the family cannot be had.
int32_t page_measure(const char* family, int32_t sizeDots, const char* line, int32_t length,
                     int32_t* extent);
}
