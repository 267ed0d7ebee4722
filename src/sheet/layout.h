// Where a sheet's tags lie: the grid's cells, worked out once per sheet from the paper, the
// printable area, the registration marks a cutting machine reads and the gap a fill's bleed
// needs. The job walks these cells; the counts, the words' pages and every output read the same
// answer. With no marks and no bleed the grid is the printable area filled from its corner, as
// it always was.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kinds.h"
#include "printer_metrics.h"

namespace tagprint {

// The marks a cutting machine's optical eye finds on a printed sheet before it cuts.
enum class MarksLayout {
  None,
  Three,  // a filled square top-left, an L top-right and bottom-left
  Four,   // an L in every corner
};

// Lengths in micrometres, as a person sets them in mm or inches.
struct MarkSettings {
  MarksLayout layout = MarksLayout::None;
  int32_t inset = 10'000;   // from the paper's edges to each mark's outer corner
  int32_t length = 20'000;  // of an L's arms
  int32_t thickness = 500;  // of an L's arms
  bool On() const { return layout != MarksLayout::None; }
  bool operator==(const MarkSettings&) const = default;
};

// What the three lengths may be, in micrometres, both ends included.
struct MicrometreRange {
  int32_t least;
  int32_t most;
};
inline constexpr MicrometreRange kMarkInsetRange{5'000, 30'000};
inline constexpr MicrometreRange kMarkLengthRange{5'000, 40'000};
inline constexpr MicrometreRange kMarkThicknessRange{100, 2'000};
// The top-left square of the three-mark layout, and the least square kept clear of anything
// else around each mark's outer corner (larger where the arms are longer).
inline constexpr int32_t kMarkSquare = 5'000;
inline constexpr int32_t kMarkKeepOut = 20'000;

// Why these settings cannot be used, naming the length and its range ("The marks' inset must
// be from 5 to 30 mm; 40 mm was asked for."); empty when they can.
std::string CheckMarkSettings(const MarkSettings& marks);

// "10 mm", "0.3 mm", "15.9 mm": micrometres as millimetres with no more decimals than needed.
std::string MillimetreText(int64_t micrometres);

// A length as a person types it: a number (a point or a comma before its decimals) and a unit,
// "mm", "cm" or "in", with or without a space ("10mm", "0.625 in", "1,5 cm"); a bare number is
// in millimetres where `bareIsMillimetres`, else refused. In micrometres, to the nearest;
// nothing for anything else, or for more than a metre.
std::optional<int32_t> ParseLength(std::string_view text, bool bareIsMillimetres);

// A box of dots, its right and bottom edges outside it (as a cell's x1 and y1).
struct DotRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  // True when the two share more than an edge.
  bool Overlaps(const DotRect& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  bool Contains(const DotRect& other) const {
    return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
  }
};

struct SheetLayout {
  // The first cell's top-left corner, the step from one cell to the next, and how many
  // columns there are and cells in each. A kind whose columns begin a row above the page
  // has that row counted in `rows`.
  int32_t firstX = 0;
  int32_t firstY = 0;
  int32_t stepX = 0;
  int32_t stepY = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  // Printed before the tags, on every page, in the printable area's dots.
  std::vector<RegistrationMark> marks;
  // What the marks span (the cut must lie inside it) and the squares around them that nothing
  // else may touch. Empty without marks.
  DotRect markArea;
  std::vector<DotRect> keepOut;
  // The room the grid keeps from the marks' rectangle and their squares: the pen's half width
  // and a fill's bleed.
  int32_t clearance = 0;

  int32_t CellX(int32_t column) const { return firstX + column * stepX; }
  int32_t CellY(int32_t row) const { return firstY + row * stepY; }
  // Whether the cell takes a tag: a cell whose tag, with its clearance, would touch a mark's
  // square is left empty.
  bool Used(int32_t column, int32_t row, int32_t Wd, int32_t Ld) const;
  // The grid's counts across and down, as the window shows them.
  int32_t Across() const { return columns; }
  int32_t Down() const;
  // How many tags the sheet holds: the cells that are used and lie whole on the page.
  int32_t Tags(int32_t Wd, int32_t Ld) const;
  // Whether the grid is the printable area filled from its corner, as with no marks or bleed.
  bool plain = true;
  // Whether the first row lies above the page (a kind that starts there, with no marks).
  bool rowAbove = false;
};

// The grid of a sheet of `tag` on this printer and paper, with these marks and a fill's
// `bleed` (dots; 0 without a fill). Throws, naming the numbers, where the marks would lie
// where the printer cannot print.
SheetLayout LayOutSheet(FirstRow firstRow, const TagDots& tag, const PrinterMetrics& metrics,
                        const PagePlacement& page, const MarkSettings& marks, int32_t bleed);

// Why a sheet with marks holds no tag of this size: the room inside the marks, and what takes
// it; empty when one fits or without marks.
std::string NoTagFitsInsideMarks(const SheetLayout& layout, int16_t widthPosition,
                                 int16_t lengthPosition, const TagDots& tag,
                                 const PrinterMetrics& metrics);

}  // namespace tagprint
