// The drawing surface of a sheet: three calls in integer printer dots, and lines of text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tagprint {

// A font as a sheet asks for it: a family and a size in dots (the height of its em square).
struct TextFont {
  std::string family;
  int32_t sizeDots = 0;
};

// The room a line of text takes, in whole dots measured from its pen origin on the baseline:
// from `left` to `right` across (whatever reaches further of the ink and the advance), and the
// font's `ascent` above the baseline and `descent` below it.
struct TextExtent {
  int32_t left = 0;
  int32_t right = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
};

struct DotPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const DotPoint&) const = default;
};

// A registration mark that a cutting machine's optical eye finds on the printed sheet: a
// polygon filled in pure black whatever the pen's colour, and the name cutting programs know
// it by.
struct RegistrationMark {
  const char* id;                 // "regmark-tl", "regmark-tr", "regmark-bl", "regmark-br"
  std::vector<DotPoint> outline;  // the square's four corners or the L's six
};

struct Canvas {
  virtual ~Canvas() = default;
  // Sets the current position.
  virtual void MoveTo(int32_t x, int32_t y) = 0;
  // Draws from the current position to (x, y), which becomes the current position.
  virtual void LineTo(int32_t x, int32_t y) = 0;
  // Draws the part of the ellipse inscribed in the box (x1,y1)-(x2,y2) that runs
  // counterclockwise as seen on the page (y grows downwards) from the ray from the box's
  // centre through (x3,y3) to the ray through (x4,y4). Equal rays draw the whole ellipse.
  // The current position does not move.
  virtual void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                   int32_t x4, int32_t y4) = 0;
  // Ends one cell: the calls since the last EndCell drew one tag and its punch hole. A canvas
  // that keeps a tag whole (one stroke per tag, one closed shape in a cut file) draws it here;
  // one that draws every call as it comes ignores it.
  virtual void EndCell() {}

  // Draws a registration mark. Marks come first on a page, before any cell. A canvas that
  // keeps only what is cut (a recorder of outlines) may ignore it; a cut file keeps marks in a
  // layer of their own, which the cutting program aligns to and does not cut.
  virtual void Mark(const RegistrationMark& /*mark*/) {}

  // Text, for the words on a tag. A canvas that cannot draw text ignores it (a cut file: a
  // cutting machine would cut the letters out) and measures nothing.
  //
  // How much room `line` (UTF-8) takes in `font`. May be asked before a document is open; the
  // job measures every line before it opens one. Throws, naming the family, when the font
  // cannot be had.
  virtual TextExtent MeasureText(const TextFont& /*font*/, std::string_view /*line*/) { return {}; }
  // The first character of `line` (UTF-8) that neither `family` nor any font standing in for it
  // can draw, as a person reads it: "\"가\" (U+AC00)"; empty when every one can be drawn (and
  // for a canvas that draws no text).
  virtual std::string UndrawableCharacter(const std::string& /*family*/,
                                          std::string_view /*line*/) {
    return {};
  }
  // Draws `line` in `font` with its pen origin at (x, y) on the baseline, in the pen's colour.
  // A cell's lines come before its EndCell.
  virtual void Text(int32_t /*x*/, int32_t /*y*/, const TextFont& /*font*/,
                    std::string_view /*line*/) {}
};

}  // namespace tagprint
