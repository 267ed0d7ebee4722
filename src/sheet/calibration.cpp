#include "calibration.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace tagprint {

namespace {

constexpr int64_t kMillion = 1000000;

// Divides, rounding halves away from zero.
int64_t RoundDiv(int64_t n, int64_t d) {
  if (d < 0) n = -n, d = -d;
  return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

// Micrometres on paper to dots at `dpi`, to the nearest dot.
int32_t Dots(int64_t micrometres, int32_t dpi) {
  return static_cast<int32_t>(RoundDiv(micrometres * dpi, kMicrometresPerInch));
}
int32_t Sixteenths(int64_t micrometres, int sixteenths, int32_t dpi) {
  return static_cast<int32_t>(
      RoundDiv((micrometres * 16 + int64_t{sixteenths} * kMicrometresPerInch) * dpi,
               16 * int64_t{kMicrometresPerInch}));
}
int64_t Micrometres(int64_t dots, int32_t dpi) {
  return RoundDiv(dots * kMicrometresPerInch, dpi);
}

constexpr int32_t In(double inches) {
  return static_cast<int32_t>(inches * kMicrometresPerInch + 0.5);
}
constexpr int32_t Mm(int32_t mm) {
  return mm * 1000;
}

// The smallest paper the sheet fits on: the square ends 7 in across and 7.5 in down, and the
// second crosshair must clear it.
constexpr int32_t kMinPaperWidth = In(8.0), kMinPaperHeight = In(9.5);

// Where things lie on the paper, in micrometres from its top-left corner. The rulers start
// clear of the first crosshair and its text, the square to their right.
constexpr int32_t kCrossArm = In(0.3);
constexpr int32_t kRulerAcrossLeft = In(2.0);
constexpr int32_t kInchRulerAcrossY = In(1.75), kMmRulerAcrossY = In(2.6);
constexpr int32_t kRulersDownTop = In(3.5);
constexpr int32_t kInchRulerDownX = In(1.0), kMmRulerDownX = In(2.0);
constexpr int32_t kSquareLeft = In(3.0), kSquareTop = kRulersDownTop;
constexpr int32_t kTextGap = In(0.15);

// Draws in paper micrometres on a canvas whose origin is the printable area's corner.
class PaperPen {
 public:
  PaperPen(Canvas& canvas, const CalibrationPage& page) : canvas_(canvas), page_(page) {}
  int32_t X(int64_t um) const { return Dots(um, page_.DpiX) - page_.Left; }
  int32_t Y(int64_t um) const { return Dots(um, page_.DpiY) - page_.Top; }
  // A sixteenth of an inch is 1587.5 um: a tick `i` sixteenths from `um` is placed from the
  // exact position, not from a micrometre rounded on the way.
  int32_t XPlus(int64_t um, int i) const { return Sixteenths(um, i, page_.DpiX) - page_.Left; }
  int32_t YPlus(int64_t um, int i) const { return Sixteenths(um, i, page_.DpiY) - page_.Top; }
  void Tick(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    canvas_.MoveTo(x1, y1);
    canvas_.LineTo(x2, y2);
  }
  void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    canvas_.MoveTo(X(x1), Y(y1));
    canvas_.LineTo(X(x2), Y(y2));
  }
  void Text(int64_t x, int64_t y, std::string text) {
    labels.push_back({X(x), Y(y), std::move(text)});
  }
  void EndCell() { canvas_.EndCell(); }

  std::vector<CalibrationLabel> labels;

 private:
  Canvas& canvas_;
  const CalibrationPage& page_;
};

// A sixteenth-inch tick's length: the inch longest, then the half, quarter, eighth.
int32_t InchTick(int i) {
  if (i % 16 == 0) return In(0.25);
  if (i % 8 == 0) return In(0.18);
  if (i % 4 == 0) return In(0.13);
  if (i % 2 == 0) return In(0.09);
  return In(0.06);
}
// A millimetre tick's length: the centimetre longest, then the half.
int32_t MmTick(int i) {
  if (i % 10 == 0) return In(0.25);
  if (i % 5 == 0) return In(0.15);
  return In(0.08);
}

int64_t PaperWidth(const CalibrationPage& p) {
  return Micrometres(int64_t{p.Left} + p.PageWidth + p.Right, p.DpiX);
}
int64_t PaperHeight(const CalibrationPage& p) {
  return Micrometres(int64_t{p.Top} + p.PageHeight + p.Bottom, p.DpiY);
}

std::string Tenths(int64_t tenths) {
  const int64_t magnitude = std::llabs(tenths);
  return std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

}  // namespace

void CheckCalibrationPage(const CalibrationPage& page) {
  if (page.DpiX < 1 || page.DpiY < 1)
    throw std::runtime_error("The printer reports no resolution.");
  const int64_t width = PaperWidth(page), height = PaperHeight(page);
  if (width < kMinPaperWidth || height < kMinPaperHeight)
    throw std::runtime_error(
        "The calibration sheet needs a paper of at least 8 by 9.5 in "
        "(Letter or A4); this paper is " +
        Tenths(RoundDiv(width * 10, kMicrometresPerInch)) + " by " +
        Tenths(RoundDiv(height * 10, kMicrometresPerInch)) + " in.");
  const CalibrationMarks m = MarksOf(page);
  const bool inside = m.LeftCrossX >= page.Left && m.TopCrossY >= page.Top &&
                      m.RightCrossX < page.Left + page.PageWidth &&
                      m.BottomCrossY < page.Top + page.PageHeight;
  if (!inside)
    throw std::runtime_error(
        "The printer keeps more than 1 in of the paper's edges clear, "
        "where the calibration sheet's crosshairs lie.");
}

CalibrationMarks MarksOf(const CalibrationPage& page) {
  const int64_t width = PaperWidth(page), height = PaperHeight(page);
  return {Dots(kCrosshairInset, page.DpiX),
          Dots(kCrosshairInset, page.DpiY),
          Dots(width - kCrosshairInset, page.DpiX),
          Dots(height - kCrosshairInset, page.DpiY),
          Dots(kSquareLeft, page.DpiX),
          Dots(kSquareTop, page.DpiY),
          Dots(kSquareLeft + kSquareSide, page.DpiX),
          Dots(kSquareTop + kSquareSide, page.DpiY)};
}

std::vector<CalibrationLabel> DrawCalibrationSheet(Canvas& canvas, const CalibrationPage& page) {
  CheckCalibrationPage(page);
  PaperPen pen(canvas, page);
  const int64_t width = PaperWidth(page), height = PaperHeight(page);

  pen.Text(kRulerAcrossLeft, In(0.75), "Printer scale check: measure from the paper's edges");

  // Each crosshair is measured from two edges of the paper; its centre is where the sheet says.
  const int64_t ax = kCrosshairInset, ay = kCrosshairInset;
  pen.Line(ax - kCrossArm, ay, ax + kCrossArm, ay);
  pen.Line(ax, ay - kCrossArm, ax, ay + kCrossArm);
  pen.EndCell();
  pen.Text(ax + kCrossArm + kTextGap, ay + In(0.05),
           "A: 1 in (25.4 mm) from the left edge and from the top edge");
  const int64_t bx = width - kCrosshairInset, by = height - kCrosshairInset;
  pen.Line(bx - kCrossArm, by, bx + kCrossArm, by);
  pen.Line(bx, by - kCrossArm, bx, by + kCrossArm);
  pen.EndCell();
  pen.Text(kRulerAcrossLeft, by - kCrossArm - kTextGap,
           "B: 1 in (25.4 mm) from the right edge and from the bottom edge");

  // The rulers: a baseline and its ticks, every position from the ruler's start so that no
  // rounding adds up along it.
  const int64_t inchAcrossEnd = kRulerAcrossLeft + 4 * kMicrometresPerInch;
  pen.Line(kRulerAcrossLeft, kInchRulerAcrossY, inchAcrossEnd, kInchRulerAcrossY);
  for (int i = 0; i <= 64; ++i) {
    const int32_t x = pen.XPlus(kRulerAcrossLeft, i);
    pen.Tick(x, pen.Y(kInchRulerAcrossY), x, pen.Y(kInchRulerAcrossY + InchTick(i)));
  }
  pen.EndCell();
  pen.Text(kRulerAcrossLeft, kInchRulerAcrossY - kTextGap, "4 in, ticks every 1/16 in");
  for (int inch = 0; inch <= 4; ++inch)
    pen.Text(kRulerAcrossLeft + inch * kMicrometresPerInch + In(0.03), kInchRulerAcrossY + In(0.4),
             std::to_string(inch));

  const int64_t mmAcrossEnd = kRulerAcrossLeft + Mm(100);
  pen.Line(kRulerAcrossLeft, kMmRulerAcrossY, mmAcrossEnd, kMmRulerAcrossY);
  for (int i = 0; i <= 100; ++i) {
    const int64_t x = kRulerAcrossLeft + Mm(i);
    pen.Line(x, kMmRulerAcrossY, x, kMmRulerAcrossY + MmTick(i));
  }
  pen.EndCell();
  pen.Text(kRulerAcrossLeft, kMmRulerAcrossY - kTextGap, "10 cm, ticks every 1 mm");
  for (int cm = 0; cm <= 10; ++cm)
    pen.Text(kRulerAcrossLeft + Mm(cm * 10) + In(0.03), kMmRulerAcrossY + In(0.4),
             std::to_string(cm));

  const int64_t inchDownEnd = kRulersDownTop + 4 * kMicrometresPerInch;
  pen.Line(kInchRulerDownX, kRulersDownTop, kInchRulerDownX, inchDownEnd);
  for (int i = 0; i <= 64; ++i) {
    const int32_t y = pen.YPlus(kRulersDownTop, i);
    pen.Tick(pen.X(kInchRulerDownX), y, pen.X(kInchRulerDownX + InchTick(i)), y);
  }
  pen.EndCell();
  pen.Text(kInchRulerDownX, kRulersDownTop - kTextGap, "4 in");
  for (int inch = 0; inch <= 4; ++inch)
    pen.Text(kInchRulerDownX + In(0.3), kRulersDownTop + inch * kMicrometresPerInch + In(0.05),
             std::to_string(inch));

  const int64_t mmDownEnd = kRulersDownTop + Mm(100);
  pen.Line(kMmRulerDownX, kRulersDownTop, kMmRulerDownX, mmDownEnd);
  for (int i = 0; i <= 100; ++i) {
    const int64_t y = kRulersDownTop + Mm(i);
    pen.Line(kMmRulerDownX, y, kMmRulerDownX + MmTick(i), y);
  }
  pen.EndCell();
  pen.Text(kMmRulerDownX, kRulersDownTop - kTextGap, "10 cm");
  for (int cm = 0; cm <= 10; ++cm)
    pen.Text(kMmRulerDownX + In(0.3), kRulersDownTop + Mm(cm * 10) + In(0.05), std::to_string(cm));

  // The square, as one closed outline.
  const int64_t right = kSquareLeft + kSquareSide, bottom = kSquareTop + kSquareSide;
  pen.Line(kSquareLeft, kSquareTop, right, kSquareTop);
  canvas.LineTo(pen.X(right), pen.Y(bottom));
  canvas.LineTo(pen.X(kSquareLeft), pen.Y(bottom));
  canvas.LineTo(pen.X(kSquareLeft), pen.Y(kSquareTop));
  pen.EndCell();
  pen.Text(kSquareLeft + In(0.25), kSquareTop + In(0.4), "Square: 4 in (101.6 mm) each side");
  pen.Text(kSquareLeft + In(0.25), kSquareTop + In(0.65), "Measure its width and its height");
  return std::move(pen.labels);
}

std::string CorrectionProblem(const Correction& c) {
  const auto offset = [](int32_t um, const char* axis) {
    return "The measurements give a shift of " + OffsetText(um) + " " + axis +
           ", more than the 6.4 mm (0.25 in) a correction may shift. Check the measurements "
           "and that the paper lies straight against its guides.";
  };
  const auto scale = [](int32_t ppm, const char* axis) {
    return "The measurements give a scale of " + ScaleText(ppm) + " " + axis +
           ", outside the 95 % to 105 % a correction may scale. Check the measurements: the "
           "square's sides are 4 in (101.6 mm).";
  };
  // The scale first: a square misread moves the offset too, and the scale is what to check.
  if (c.ScaleX < kScaleMin || c.ScaleX > kScaleMax) return scale(c.ScaleX, "across");
  if (c.ScaleY < kScaleMin || c.ScaleY > kScaleMax) return scale(c.ScaleY, "down");
  if (std::abs(c.OffsetX) > kOffsetLimit) return offset(c.OffsetX, "across");
  if (std::abs(c.OffsetY) > kOffsetLimit) return offset(c.OffsetY, "down");
  return {};
}

namespace {

std::string Millimetres(int64_t micrometres) {
  return (micrometres < 0 ? "-" : "") + Tenths(RoundDiv(micrometres, 100)) + " mm";
}

// The crosshairs' distance apart as measured, against what the square's side makes it: the
// printer's step size carries the crosshairs' intended distance apart into the measured one,
// whatever its shift. A crosshair misread (or measured from the wrong edge) shows here before
// it turns into a shift that would be taken in silence.
void CheckReadingsAgree(int64_t paper, int64_t nearEdge, int64_t farEdge, int64_t side,
                        const char* axis, const char* nearName, const char* farName,
                        const char* sideName) {
  const int64_t measured = paper - nearEdge - farEdge;
  const int64_t expected = RoundDiv(side * (paper - 2 * kCrosshairInset), kSquareSide);
  if (std::llabs(measured - expected) <= kReadingsTolerance) return;
  throw std::runtime_error(
      std::string("The readings ") + axis + " do not agree: crosshair A from the " + nearName +
      " edge and crosshair B from the " + farName + " edge put the crosshairs " +
      Millimetres(measured) + " apart, where the square's " + sideName + " makes it " +
      Millimetres(expected) +
      ". Check each reading: from the paper's edge to the middle of the crosshair's line.");
}

int32_t Held32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// The printer is taken to put a point meant for P on the paper at a + k * P along each axis:
// its paper feed or head start sets a, its step size k. The square measures k directly, over
// 4 in of the sheet's middle and without the paper's own cut or placing in it. With k known,
// each crosshair gives its own a (measured position minus k times intended position); the two
// are averaged, which halves the error of one reading. The correction draws P at (P - a) / k,
// so that the printer puts it back at P: scale 1 / k, offset -a / k. Written with the
// crosshairs' measured middle c = (L + (W - R)) / 2, whose intended place is W / 2, the offset
// is W / 2 - c / k: the correction moves the measured middle back to the paper's middle.
// A sheet printed through a correction shows the printer and that correction together as
// the printer measured: the correction found undoes what is left, so it is applied first and
// the one the sheet went through after it.
Correction CorrectionFrom(const Measurements& m, int32_t paperWidth, int32_t paperHeight,
                          const Correction& printedWith) {
  if (m.SquareWidth <= 0 || m.SquareHeight <= 0)
    throw std::runtime_error("The square's sides must be longer than 0.");
  const auto scale = [](int32_t side) {
    return static_cast<int32_t>(RoundDiv(int64_t{kSquareSide} * kMillion, side));
  };
  const auto offset = [](int64_t paper, int64_t nearEdge, int64_t farEdge, int64_t s) {
    const int64_t twiceMiddle = nearEdge + (paper - farEdge);
    // W / 2 - s * c, with c = twiceMiddle / 2 and s in millionths.
    return Held32(RoundDiv(paper * kMillion - s * twiceMiddle, 2 * kMillion));
  };
  // A scale beyond 32 bits is far past the limits: it is held there for the message.
  const auto held = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
  };
  Correction refinement;
  refinement.ScaleX = held(scale(m.SquareWidth));
  refinement.ScaleY = held(scale(m.SquareHeight));
  refinement.OffsetX = offset(paperWidth, m.Left, m.Right, refinement.ScaleX);
  refinement.OffsetY = offset(paperHeight, m.Top, m.Bottom, refinement.ScaleY);
  const Correction c = Composed(printedWith, refinement);
  // The scale first: a square misread moves everything else too, and is what to check.
  const bool scaleOut =
      c.ScaleX < kScaleMin || c.ScaleX > kScaleMax || c.ScaleY < kScaleMin || c.ScaleY > kScaleMax;
  if (!scaleOut) {
    CheckReadingsAgree(paperWidth, m.Left, m.Right, m.SquareWidth, "across", "left", "right",
                       "width");
    CheckReadingsAgree(paperHeight, m.Top, m.Bottom, m.SquareHeight, "down", "top", "bottom",
                       "height");
  }
  const std::string problem = CorrectionProblem(c);
  if (!problem.empty()) throw std::runtime_error(problem);
  return c;
}

Correction Composed(const Correction& first, const Correction& second) {
  // first(second(P)) = o1 + s1 * (o2 + s2 * P) = (o1 + s1 * o2) + s1 * s2 * P.
  Correction c;
  c.OffsetX = Held32(first.OffsetX + RoundDiv(int64_t{first.ScaleX} * second.OffsetX, kMillion));
  c.OffsetY = Held32(first.OffsetY + RoundDiv(int64_t{first.ScaleY} * second.OffsetY, kMillion));
  c.ScaleX = Held32(RoundDiv(int64_t{first.ScaleX} * second.ScaleX, kMillion));
  c.ScaleY = Held32(RoundDiv(int64_t{first.ScaleY} * second.ScaleY, kMillion));
  return c;
}

std::string InkOffPaper(const Correction& c, int32_t paperWidth, int32_t paperHeight,
                        const PaperMargins& margins) {
  // A margin this small is the printer printing to the edge, give or take a dot's rounding.
  constexpr int32_t kEdge = 100;
  // Where the correction puts a point at `p` of the paper.
  const auto put = [](int64_t p, int32_t offset, int32_t scale) {
    return offset + RoundDiv(p * scale, kMillion);
  };
  std::vector<std::string> sides;
  const auto side = [&](int32_t margin, int64_t off, const char* name) {
    // Said to a tenth of a millimetre: less would read "0.0 mm".
    if (margin < kEdge && off >= 50) sides.push_back(Millimetres(off) + " off its " + name);
  };
  side(margins.Left, -put(margins.Left, c.OffsetX, c.ScaleX), "left edge");
  side(margins.Right, put(int64_t{paperWidth} - margins.Right, c.OffsetX, c.ScaleX) - paperWidth,
       "right edge");
  side(margins.Top, -put(margins.Top, c.OffsetY, c.ScaleY), "top edge");
  side(margins.Bottom,
       put(int64_t{paperHeight} - margins.Bottom, c.OffsetY, c.ScaleY) - paperHeight,
       "bottom edge");
  if (sides.empty()) return {};
  std::string list = sides.front();
  for (size_t i = 1; i < sides.size(); ++i)
    list += (i + 1 == sides.size() ? " and " : ", ") + sides[i];
  return "This printer prints up to the paper's edges, and the correction moves the sheet " + list +
         ": what the sheet has there is not printed.";
}

Correction TurnedCorrection(const Correction& upright, int32_t uprightHeight) {
  // Across the turned page is up the paper: a page x of x' is the upright y of H - x'.
  // Drawn at oY + sY * (H - x') upright, it is at H - oY - sY * H + sY * x' on the page.
  Correction turned;
  turned.ScaleX = upright.ScaleY;
  turned.OffsetX = static_cast<int32_t>(
      RoundDiv(int64_t{uprightHeight} * (kMillion - upright.ScaleY), kMillion) - upright.OffsetY);
  turned.ScaleY = upright.ScaleX;
  turned.OffsetY = upright.OffsetX;
  return turned;
}

std::optional<int32_t> ParseLength(const std::string& text, LengthUnit unit) {
  size_t i = 0;
  const auto skipSpace = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  const auto digitAt = [&](size_t at) {
    return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));
  };
  // A whole number of at most `most` digits, for a fraction's parts.
  const auto whole = [&](int most) -> std::optional<int64_t> {
    int64_t n = 0;
    int digits = 0;
    for (; digitAt(i); ++i) {
      if (++digits > most) return std::nullopt;
      n = n * 10 + (text[i] - '0');
    }
    if (digits == 0) return std::nullopt;
    return n;
  };
  skipSpace();
  int64_t mantissa = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      if (point && decimals == 6) continue;  // finer than a micrometre adds nothing
      if (++digits > 12) return std::nullopt;
      mantissa = mantissa * 10 + (ch - '0');
      if (point) ++decimals;
    } else if ((ch == '.' || ch == ',') && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  // A ruler's fraction: "15/16", or a whole number and a fraction, "1 1/16".
  int64_t numerator = 0, denominator = 1;
  if (!point && digits <= 4) {
    const size_t afterNumber = i;
    std::optional<int64_t> above;
    if (i < text.size() && text[i] == '/') {
      above = mantissa;
      mantissa = 0;
    } else {
      skipSpace();
      above = whole(4);
      if (!above || i >= text.size() || text[i] != '/') above.reset(), i = afterNumber;
    }
    if (above) {
      ++i;  // the slash
      const std::optional<int64_t> below = whole(4);
      if (!below || *below == 0) return std::nullopt;
      numerator = *above;
      denominator = *below;
    }
  }
  skipSpace();
  std::string suffix = text.substr(i);
  while (!suffix.empty() && std::isspace(static_cast<unsigned char>(suffix.back())))
    suffix.pop_back();
  for (char& ch : suffix) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  int64_t perUnit = unit == LengthUnit::Inch ? kMicrometresPerInch : 1000;
  if (suffix == "in" || suffix == "inch" || suffix == "inches" || suffix == "\"")
    perUnit = kMicrometresPerInch;
  else if (suffix == "mm")
    perUnit = 1000;
  else if (suffix == "cm")
    perUnit = 10000;
  else if (!suffix.empty())
    return std::nullopt;
  int64_t power = 1;
  for (int d = 0; d < decimals; ++d) power *= 10;
  // mantissa / power + numerator / denominator units; a fraction comes only with a whole
  // number of at most four digits, so nothing here passes 64 bits.
  const int64_t micrometres =
      RoundDiv((mantissa * denominator + numerator * power) * perUnit, power * denominator);
  if (micrometres > 100 * int64_t{kMicrometresPerInch}) return std::nullopt;
  return static_cast<int32_t>(micrometres);
}

std::string OffsetText(int32_t micrometres) {
  const int64_t tenths = RoundDiv(micrometres, 100);
  const char* sign = tenths > 0 ? "+" : tenths < 0 ? "-" : "";
  return sign + Tenths(tenths) + " mm";
}

std::string ScaleText(int32_t millionths) {
  return Tenths(RoundDiv(millionths, 1000)) + " %";
}

}  // namespace tagprint
