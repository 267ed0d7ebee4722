// The printer's own error, measured by the user: a calibration sheet to measure, and the
// correction that the measurements give for every later sheet on that printer.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "canvas.h"

namespace tagprint {

// Lengths on paper are whole micrometres: an inch is exactly 25,400 of them and a millimetre
// 1,000, so both units a ruler shows are exact.
inline constexpr int32_t kMicrometresPerInch = 25400;

// The page the calibration sheet is drawn on: its resolution, the printable area (whose
// top-left corner is the canvas's origin) and how far each side of that area lies from the
// paper's edge, all in dots.
struct CalibrationPage {
  int32_t DpiX = 0, DpiY = 0;
  int32_t PageWidth = 0, PageHeight = 0;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// A text of the sheet, placed with its left end on the baseline at (x, y), in dots.
struct CalibrationLabel {
  int32_t X = 0, Y = 0;
  std::string Text;
};

// The distance of the crosshairs from the paper's edges.
inline constexpr int32_t kCrosshairInset = kMicrometresPerInch;  // 1 in
// The square's side.
inline constexpr int32_t kSquareSide = 4 * kMicrometresPerInch;  // 4 in

// Throws (a readable text) when the sheet cannot be drawn on the page: a paper smaller than the
// sheet's 8 by 9.5 inches, or crosshairs outside the printable area.
void CheckCalibrationPage(const CalibrationPage& page);

// Draws the sheet: a 4 in ruler with 1/16 in ticks and a 10 cm ruler with 1 mm ticks along
// each axis, a 4 by 4 in square, and two crosshairs, one 1 in from the paper's left and top
// edges, one 1 in from its right and bottom edges. Each ruler, the square and each crosshair
// ends with EndCell, so a canvas that keeps a cell whole draws it as one shape. Returns the
// texts that go with them, for the caller to draw with the same device. Calls
// CheckCalibrationPage first.
std::vector<CalibrationLabel> DrawCalibrationSheet(Canvas& canvas, const CalibrationPage& page);

// What the calibration sheet shows where it lands: every position is the intended one on
// the paper, in dots from the paper's top-left corner.
struct CalibrationMarks {
  int32_t LeftCrossX, TopCrossY;      // the first crosshair's centre
  int32_t RightCrossX, BottomCrossY;  // the second crosshair's centre
  int32_t SquareLeft, SquareTop;      // the square's top-left corner
  int32_t SquareRight, SquareBottom;  // its bottom-right corner
};
CalibrationMarks MarksOf(const CalibrationPage& page);

// What the user measured on the printed sheet, in micrometres.
struct Measurements {
  int32_t Left = 0, Top = 0;      // paper's left edge to the first crosshair; top edge to it
  int32_t Right = 0, Bottom = 0;  // paper's right edge to the second crosshair; bottom edge to it
  int32_t SquareWidth = 0, SquareHeight = 0;
};

// A correction as it is applied to the page, in the upright paper's frame (x across, y down):
// a point the sheet puts at P on the paper is drawn at Offset + Scale * P instead. Offsets in
// micrometres, scales in millionths (1,000,000 is 100 %).
struct Correction {
  int32_t OffsetX = 0, OffsetY = 0;
  int32_t ScaleX = 1000000, ScaleY = 1000000;
  bool operator==(const Correction&) const = default;
};

// Limits of a correction: a printer further off than this is not out of calibration but
// misfed or mis-set, and a correction would hide it.
inline constexpr int32_t kOffsetLimit = kMicrometresPerInch / 4;  // 0.25 in
inline constexpr int32_t kScaleMin = 950000, kScaleMax = 1050000;

// Empty when the correction is within the limits, else why not, for a person.
std::string CorrectionProblem(const Correction& correction);

// How far the crosshairs' readings may stray from what the square's sides say about them
// before the readings are taken to contradict each other: a ruler read to half a tick at each
// of three places, and paper cut a little off its nominal size.
inline constexpr int32_t kReadingsTolerance = 3000;  // 3 mm

// The correction the measurements give on paper `paperWidth` by `paperHeight` micrometres,
// measured on a sheet that was printed through `printedWith` (none: the identity). What the
// sheet shows is what is left of the printer's error after `printedWith`, so the result is
// `printedWith` refined by it. Throws a readable text when a measurement cannot be one (a side
// of zero), when the crosshairs' readings contradict the square's (a crosshair misread: the
// distance between the two crosshairs is not what the square's scale makes it, by more than
// kReadingsTolerance), or when the correction lies outside the limits.
Correction CorrectionFrom(const Measurements& measured, int32_t paperWidth, int32_t paperHeight,
                          const Correction& printedWith = {});

// `first` applied after `second`: a point P is drawn where `first` puts `second`'s P. A sheet
// corrected by `applied` whose measurements ask for `refinement` is then drawn by
// Composed(applied, refinement).
Correction Composed(const Correction& first, const Correction& second);

// How far each side of the printable area lies from the paper's edge, in micrometres.
struct PaperMargins {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Empty, or for a person: which edges of a paper `paperWidth` by `paperHeight` micrometres the
// correction moves part of the page off, on the sides where the printer prints up to the
// paper's edge (a margin under a tenth of a millimetre), and by how much. What lies there is
// not printed.
std::string InkOffPaper(const Correction& correction, int32_t paperWidth, int32_t paperHeight,
                        const PaperMargins& margins);

// The correction for a page drawn turned a quarter counterclockwise on the paper (landscape),
// in that page's own frame: across the page runs up the paper, down the page across it.
// `uprightHeight` is the paper's height upright, in micrometres.
Correction TurnedCorrection(const Correction& upright, int32_t uprightHeight);

enum class LengthUnit { Inch, Millimetre };

// Reads a length as a person types it from a ruler: "1.02 in", "1.02in", "1.02\"", "1 1/16 in",
// "15/16", "25.9 mm", "2.54 cm", or a bare number in `unit`. A comma stands for the decimal
// point ("25,4 mm"). Empty on anything else: no number, a negative one, a fraction of zero,
// another unit, more than 100 inches.
std::optional<int32_t> ParseLength(const std::string& text, LengthUnit unit);

// "+0.4 mm", "-1.3 mm", "0.0 mm": an offset as the status bar shows it, to a tenth of a mm.
std::string OffsetText(int32_t micrometres);
// "100.6 %", "99.5 %": a scale to a tenth of a per cent.
std::string ScaleText(int32_t millionths);

}  // namespace tagprint
