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

struct Contour;

// How one tag is filled under its outline: a colour, or a picture taken once per sheet
// (Canvas::TakePicture), reaching `bleed` dots past the outline all round, the punch hole's
// ellipse (its box, when there is a hole) left out.
struct TagFill {
  uint32_t rgb = 0xFFFFFF;   // a colour fill's, 0xRRGGBB
  std::string_view picture;  // the picture's file as the settings name it; empty for a colour
  bool cover = true;         // the picture covers the grown outline's box, else fits inside it
  int32_t bleed = 0;
  bool hole = false;
  int32_t holeLeft = 0, holeTop = 0, holeRight = 0, holeBottom = 0;
};

// The outline on a printed sheet: as drawn, a thin grey guide for scissors, or left off for a
// cutting machine that cuts on its own (the punch hole with it).
enum class OutlineStyle { Printed, Faint, None };

// How the printed outlines and the words look on a sheet.
struct PrintedLook {
  OutlineStyle outline = OutlineStyle::Printed;
  bool ownWordsColour = false;
  uint32_t wordsRgb = 0;  // 0xRRGGBB, with ownWordsColour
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

  // Fills and pictures, for a printed sheet; a canvas that keeps only what is cut (a cut file)
  // ignores them.
  //
  // The look of the sheet's outlines and words; said once, after the document has opened,
  // before any cell, and only where it differs from the plain look (a printed outline, the
  // words in the pen's colour).
  virtual void Look(const PrintedLook& /*look*/) {}
  // Reads the picture file `path` for the sheet, once, before the document opens. Throws,
  // naming the file, where it cannot be had as a picture (missing, unreadable, too large, not
  // a picture), so that nothing is printed.
  virtual void TakePicture(const std::string& /*path*/) {}
  // Fills a cell under its outline: `outline` is the tag's contours as its outline's calls
  // draw them (the punch hole not among them). Comes first in a cell, before its outline.
  virtual void Fill(const std::vector<Contour>& /*outline*/, const TagFill& /*fill*/) {}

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
