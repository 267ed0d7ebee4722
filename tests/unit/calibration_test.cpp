// The calibration sheet's marks in dots, and the correction that measurements give, against
// worked figures and a printer model.
#include "sheet/calibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "support/recorder.h"

namespace tagprint {
namespace {

using test::Call;
using test::RecordingCanvas;

// Letter at 600 dpi, with margins that differ on every side: 5100 by 6600 dots of paper.
CalibrationPage UnevenLetter() {
  CalibrationPage p;
  p.DpiX = p.DpiY = 600;
  p.Left = 100, p.Top = 50, p.Right = 150, p.Bottom = 200;
  p.PageWidth = 5100 - 250;
  p.PageHeight = 6600 - 250;
  return p;
}

struct Segment {
  int32_t x1, y1, x2, y2;
  bool operator==(const Segment&) const = default;
};
std::vector<Segment> Segments(const std::vector<Call>& calls) {
  std::vector<Segment> out;
  int32_t x = 0, y = 0;
  for (const Call& c : calls) {
    if (c.kind == Call::Line) out.push_back({x, y, c.v[0], c.v[1]});
    if (c.kind == Call::Move || c.kind == Call::Line) x = c.v[0], y = c.v[1];
  }
  return out;
}
bool Has(const std::vector<Segment>& segments, Segment s) {
  return std::find(segments.begin(), segments.end(), s) != segments.end();
}

TEST(CalibrationSheet, MarksLieWhereThePaperEdgesPutThem) {
  const CalibrationPage page = UnevenLetter();
  RecordingCanvas canvas;
  const auto labels = DrawCalibrationSheet(canvas, page);
  const auto lines = Segments(canvas.calls);

  // Crosshair A is 1 in (600 dots) from the paper's left and top edges: the device's origin
  // is 100 dots right of the left edge and 50 below the top. Its arms reach 0.3 in (180).
  EXPECT_TRUE(Has(lines, {320, 550, 680, 550}));
  EXPECT_TRUE(Has(lines, {500, 370, 500, 730}));
  // Crosshair B is 1 in from the right and bottom edges: paper (4500, 6000).
  EXPECT_TRUE(Has(lines, {4220, 5950, 4580, 5950}));
  EXPECT_TRUE(Has(lines, {4400, 5770, 4400, 6130}));
  // The square: paper (1800, 2100) to (4200, 4500), 2400 dots a side.
  EXPECT_TRUE(Has(lines, {1700, 2050, 4100, 2050}));
  EXPECT_TRUE(Has(lines, {4100, 2050, 4100, 4450}));
  EXPECT_TRUE(Has(lines, {4100, 4450, 1700, 4450}));
  EXPECT_TRUE(Has(lines, {1700, 4450, 1700, 2050}));

  // The 4 in ruler across: baseline 1.75 in down (device 1000), 65 ticks from 2 in across,
  // each placed from the ruler's start (37.5 dots a sixteenth: the first rounds to 38).
  std::vector<int32_t> inchTicks, mmTicks;
  for (const Segment& s : lines) {
    if (s.x1 == s.x2 && s.y1 == 1000 && s.y2 > 1000) inchTicks.push_back(s.x1);
    if (s.x1 == s.x2 && s.y1 == 1510 && s.y2 > 1510) mmTicks.push_back(s.x1);
  }
  ASSERT_EQ(inchTicks.size(), 65u);
  EXPECT_EQ(inchTicks[0], 1100);
  EXPECT_EQ(inchTicks[1], 1138);
  for (int inch = 1; inch <= 4; ++inch) EXPECT_EQ(inchTicks[16 * inch], 1100 + 600 * inch);
  // The 10 cm ruler below it (2.6 in down: device 1510): 101 ticks, 7 mm is 165.4 dots, 10 cm
  // 2362.2.
  ASSERT_EQ(mmTicks.size(), 101u);
  EXPECT_EQ(mmTicks[7], 1100 + 165);
  EXPECT_EQ(mmTicks[100], 1100 + 2362);

  // The same rulers down: the 4 in ruler 1 in across (device 500), from 3.5 in down.
  std::vector<int32_t> downTicks;
  for (const Segment& s : lines)
    if (s.y1 == s.y2 && s.x1 == 500 && s.x2 > 500 && s.y1 >= 1900) downTicks.push_back(s.y1);
  ASSERT_EQ(downTicks.size(), 65u);
  EXPECT_EQ(downTicks.front(), 2050);
  EXPECT_EQ(downTicks.back(), 2050 + 2400);

  // Every text starts inside the printable area, and the crosshairs say what to measure.
  ASSERT_FALSE(labels.empty());
  for (const CalibrationLabel& l : labels) {
    EXPECT_GE(l.X, 0) << l.Text;
    EXPECT_GT(l.Y, 0) << l.Text;
    EXPECT_LT(l.X, page.PageWidth) << l.Text;
    EXPECT_LT(l.Y, page.PageHeight) << l.Text;
  }
  const auto says = [&](const std::string& part) {
    return std::any_of(labels.begin(), labels.end(), [&](const CalibrationLabel& l) {
      return l.Text.find(part) != std::string::npos;
    });
  };
  EXPECT_TRUE(says("1 in (25.4 mm) from the left edge and from the top edge"));
  EXPECT_TRUE(says("1 in (25.4 mm) from the right edge and from the bottom edge"));
  EXPECT_TRUE(says("4 in (101.6 mm)"));
}

TEST(CalibrationSheet, RefusesPagesItDoesNotFit) {
  struct Case {
    const char* what;
    CalibrationPage page;
  };
  CalibrationPage a5;  // 5.8 by 8.3 in at 300 dpi
  a5.DpiX = a5.DpiY = 300;
  a5.PageWidth = 1748, a5.PageHeight = 2480;
  CalibrationPage wideMargin = UnevenLetter();  // the left 1.1 in kept clear
  wideMargin.Left = 660;
  wideMargin.PageWidth = 5100 - 660 - 150;
  for (const Case& c : {Case{"A5", a5}, Case{"a margin past the crosshair", wideMargin}}) {
    RecordingCanvas canvas;
    EXPECT_THROW(DrawCalibrationSheet(canvas, c.page), std::runtime_error) << c.what;
    EXPECT_TRUE(canvas.calls.empty()) << c.what;
  }
}

// A printer that puts a point meant for P at a + k * P along each axis.
struct Axis {
  double a, k;
  double Put(double p) const { return a + k * p; }
};

// What a user measures on Letter paper from such a printer, to the micrometre.
Measurements Measure(Axis x, Axis y) {
  constexpr int32_t w = 215900, h = 279400;
  Measurements m;
  m.Left = static_cast<int32_t>(std::lround(x.Put(25400)));
  m.Right = static_cast<int32_t>(std::lround(w - x.Put(w - 25400)));
  m.Top = static_cast<int32_t>(std::lround(y.Put(25400)));
  m.Bottom = static_cast<int32_t>(std::lround(h - y.Put(h - 25400)));
  m.SquareWidth = static_cast<int32_t>(std::lround(x.k * 101600));
  m.SquareHeight = static_cast<int32_t>(std::lround(y.k * 101600));
  return m;
}

TEST(Correction, UndoesThePrintersShiftAndScale) {
  // Worked: across, the printer shifts 0.5 mm right and prints at 99 %: crosshair A at
  // 25,646 um, B 26,805 um from the right edge, the square 100,584 um wide. Down, it shifts
  // 0.3 mm up at 100.5 %.
  const Measurements m = Measure({500, 0.99}, {-300, 1.005});
  EXPECT_EQ(m.Left, 25646);
  EXPECT_EQ(m.Right, 26805);
  EXPECT_EQ(m.SquareWidth, 100584);
  const Correction c = CorrectionFrom(m, 215900, 279400);
  EXPECT_EQ(c.ScaleX, 1010101);  // 1 / 0.99
  EXPECT_EQ(c.OffsetX, -505);    // -0.5 mm / 0.99
  EXPECT_EQ(c.ScaleY, 995025);   // 1 / 1.005
  EXPECT_EQ(c.OffsetY, 298);     // 0.3 mm / 1.005

  // A range of printers: corrected, every point lands within 2 um of where it was meant.
  const std::pair<Axis, Axis> printers[] = {
      {{0, 1}, {0, 1}},         {{1270, 1.008}, {-762, 0.995}}, {{-3000, 0.97}, {2500, 1.03}},
      {{200, 1.0}, {0, 0.999}}, {{-100, 1.02}, {400, 0.985}},
  };
  for (const auto& [x, y] : printers) {
    const Correction k = CorrectionFrom(Measure(x, y), 215900, 279400);
    for (double p : {0.0, 25400.0, 107950.0, 190500.0, 279400.0}) {
      EXPECT_NEAR(x.Put(k.OffsetX + k.ScaleX / 1e6 * p), p, 2.0) << x.a << " " << x.k;
      EXPECT_NEAR(y.Put(k.OffsetY + k.ScaleY / 1e6 * p), p, 2.0) << y.a << " " << y.k;
    }
  }
  // A printer that is right needs nothing.
  EXPECT_EQ(CorrectionFrom(Measure({0, 1}, {0, 1}), 215900, 279400), Correction{});
}

TEST(Correction, OutsideTheLimitsSaysWhy) {
  struct Case {
    Axis x, y;
    const char* says;
  };
  const Case cases[] = {
      {{-6500, 1}, {0, 1}, "shift of +6.5 mm across"},
      {{0, 1}, {7000, 1}, "shift of -7.0 mm down"},
      {{0, 1.06}, {0, 1}, "scale of 94.3 % across"},
      {{0, 1}, {0, 0.94}, "scale of 106.4 % down"},
  };
  for (const Case& c : cases) {
    try {
      CorrectionFrom(Measure(c.x, c.y), 215900, 279400);
      ADD_FAILURE() << "taken: " << c.says;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // Just inside: 0.25 in and 95 % are taken.
  EXPECT_EQ(CorrectionProblem({6350, -6350, 950000, 1050000}), "");
  EXPECT_NE(CorrectionProblem({6351, 0, 1000000, 1000000}), "");
  EXPECT_NE(CorrectionProblem({0, 0, 1000000, 949999}), "");
  Measurements zero = Measure({0, 1}, {0, 1});
  zero.SquareHeight = 0;
  EXPECT_THROW(CorrectionFrom(zero, 215900, 279400), std::runtime_error);
}

// A second check is measured on a sheet printed through the first correction: what it shows
// is what the first left, and the correction it gives refines the first rather than replacing
// it. The first round is read coarsely (to half a millimetre, as a ruler is read in a hurry),
// the second to the micrometre: every point then lands within 2 um of where it was meant.
TEST(Correction, ASecondCheckRefinesTheFirst) {
  const auto coarse = [](Measurements m) {
    for (int32_t* v : {&m.Left, &m.Top, &m.Right, &m.Bottom, &m.SquareWidth, &m.SquareHeight})
      *v = static_cast<int32_t>(std::lround(*v / 500.0) * 500);
    return m;
  };
  // The printer as a sheet drawn through `c` meets it.
  const auto through = [](Axis printer, int32_t offset, int32_t scale) {
    return Axis{printer.a + printer.k * offset, printer.k * scale / 1e6};
  };
  const std::pair<Axis, Axis> printers[] = {{{1270, 1.008}, {-762, 0.995}},
                                            {{-3000, 0.97}, {2500, 1.03}},
                                            {{800, 1.012}, {-1200, 0.991}}};
  for (const auto& [x, y] : printers) {
    const Correction first = CorrectionFrom(coarse(Measure(x, y)), 215900, 279400);
    const Measurements again =
        Measure(through(x, first.OffsetX, first.ScaleX), through(y, first.OffsetY, first.ScaleY));
    const Correction k = CorrectionFrom(again, 215900, 279400, first);
    for (double p : {0.0, 25400.0, 107950.0, 190500.0, 279400.0}) {
      EXPECT_NEAR(x.Put(k.OffsetX + k.ScaleX / 1e6 * p), p, 2.0) << x.a << " " << x.k;
      EXPECT_NEAR(y.Put(k.OffsetY + k.ScaleY / 1e6 * p), p, 2.0) << y.a << " " << y.k;
    }
    // A printer measured right through its correction keeps that correction.
    const Measurements right = Measure({0, 1}, {0, 1});
    EXPECT_EQ(CorrectionFrom(right, 215900, 279400, k), k);
  }
  // Composed in order: the second's offset is scaled by the first.
  EXPECT_EQ(Composed({1000, -500, 1010000, 990000}, {200, 100, 1020000, 1000000}),
            (Correction{1202, -401, 1030200, 990000}));
}

// Readings that contradict each other are refused with what disagrees, before they turn
// into a shift: two crosshairs whose distance apart is not what the square's side makes it.
TEST(Correction, ReadingsThatContradictEachOtherSayWhy) {
  struct Case {
    const char* what;
    Measurements m;
    const char* says;  // empty: taken
  };
  const Measurements right = Measure({0, 1}, {0, 1});
  const auto with = [&](int32_t Measurements::*field, int32_t value) {
    Measurements m = right;
    m.*field = value;
    return m;
  };
  const Case cases[] = {
      {"top 1 in, bottom 1.5 in", with(&Measurements::Bottom, 38100),
       "The readings down do not agree: crosshair A from the top edge and crosshair B from the "
       "bottom edge put the crosshairs 215.9 mm apart, where the square's height makes it "
       "228.6 mm."},
      {"left read from the right edge", with(&Measurements::Left, 190500),
       "The readings across do not agree"},
      {"within 3 mm", with(&Measurements::Right, 25400 + 2900), ""},
      {"a bottom of nothing", with(&Measurements::Bottom, 0), "do not agree"},
  };
  for (const Case& c : cases) {
    try {
      CorrectionFrom(c.m, 215900, 279400);
      EXPECT_STREQ(c.says, "") << c.what;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(*c.says, '\0') << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

// Where the printer prints up to the paper's edge, a correction that moves the sheet past
// that edge says so, with how much; an edge with a margin, or a move inwards, says nothing.
TEST(Correction, InkPushedOffAPageWithoutMarginsIsSaid) {
  constexpr int32_t w = 215900, h = 279400;
  const PaperMargins none{}, quarter{6350, 6350, 6350, 6350};
  struct Case {
    Correction c;
    PaperMargins margins;
    const char* says;
  };
  const Case cases[] = {
      {{-500, 1000, 1000000, 1000000},
       none,
       "moves the sheet 0.5 mm off its left edge and 1.0 mm off its bottom edge: what"},
      {{500, -1000, 1000000, 1000000},
       none,
       "moves the sheet 0.5 mm off its right edge and 1.0 mm off its top edge"},
      {{0, 0, 1010000, 1000000}, none, "2.2 mm off its right edge"},
      {{-500, 0, 1000000, 990000}, quarter, ""},
      {{300, 300, 995000, 995000}, none, ""},
      {{}, none, ""},
  };
  for (const Case& c : cases) {
    const std::string said = InkOffPaper(c.c, w, h, c.margins);
    if (*c.says == '\0')
      EXPECT_EQ(said, "");
    else
      EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
}

TEST(Correction, TurnedPageMovesEveryPointAsTheUprightOne) {
  // Landscape: page (x', y') is upright (y', H - x'). Corrected on the page or upright, a
  // point lands on the same spot of the paper.
  constexpr int32_t h = 279400;
  const Correction upright{1270, -762, 1008000, 995000};
  const Correction turned = TurnedCorrection(upright, h);
  for (const auto& [px, py] : {std::pair{0.0, 0.0}, {50000.0, 120000.0}, {279400.0, 215900.0}}) {
    const double ux = py, uy = h - px;
    const double cx = turned.OffsetX + turned.ScaleX / 1e6 * px;
    const double cy = turned.OffsetY + turned.ScaleY / 1e6 * py;
    EXPECT_NEAR(cy, upright.OffsetX + upright.ScaleX / 1e6 * ux, 1.0);
    EXPECT_NEAR(h - cx, upright.OffsetY + upright.ScaleY / 1e6 * uy, 1.0);
  }
}

TEST(ParseLength, ReadsWhatPeopleType) {
  struct Case {
    const char* text;
    LengthUnit unit;
    std::optional<int32_t> micrometres;
  };
  const Case cases[] = {
      {"1.02 in", LengthUnit::Millimetre, 25908},
      {"1.02in", LengthUnit::Millimetre, 25908},
      {"1.02\"", LengthUnit::Millimetre, 25908},
      {"25.9 mm", LengthUnit::Inch, 25900},
      {" 25,9mm ", LengthUnit::Inch, 25900},
      {"1.02", LengthUnit::Inch, 25908},
      {"1.02", LengthUnit::Millimetre, 1020},
      {"4", LengthUnit::Inch, 101600},
      {".5 IN", LengthUnit::Millimetre, 12700},
      {"101.6", LengthUnit::Millimetre, 101600},
      {"1.0000004 in", LengthUnit::Inch, 25400},
      {"", LengthUnit::Inch, std::nullopt},
      {"in", LengthUnit::Inch, std::nullopt},
      {"-1 in", LengthUnit::Inch, std::nullopt},
      {"1 ft", LengthUnit::Inch, std::nullopt},
      {"1.2.3", LengthUnit::Inch, std::nullopt},
      {"101 in", LengthUnit::Inch, std::nullopt},
      {"1 in 2", LengthUnit::Inch, std::nullopt},
      // As the rulers show them: sixteenths, centimetres, a decimal comma.
      {"1 1/16 in", LengthUnit::Millimetre, 26988},
      {"1 1/16", LengthUnit::Inch, 26988},
      {"15/16\"", LengthUnit::Millimetre, 23813},
      {"4 1/32in", LengthUnit::Millimetre, 102394},
      {"2.54 cm", LengthUnit::Inch, 25400},
      {"2,54cm", LengthUnit::Inch, 25400},
      {"25,4 mm", LengthUnit::Inch, 25400},
      {"1 1/0 in", LengthUnit::Inch, std::nullopt},
      {"1/", LengthUnit::Inch, std::nullopt},
      {"1.5/16", LengthUnit::Inch, std::nullopt},
      {"1 2", LengthUnit::Inch, std::nullopt},
      {"1 1/16/2", LengthUnit::Inch, std::nullopt},
      {"99 99/1", LengthUnit::Inch, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseLength(c.text, c.unit), c.micrometres) << "\"" << c.text << "\"";
}

TEST(CorrectionText, TenthsOfAMillimetreAndOfAPerCent) {
  EXPECT_EQ(OffsetText(400), "+0.4 mm");
  EXPECT_EQ(OffsetText(-1270), "-1.3 mm");
  EXPECT_EQ(OffsetText(-40), "0.0 mm");
  EXPECT_EQ(ScaleText(1006000), "100.6 %");
  EXPECT_EQ(ScaleText(994950), "99.5 %");
}

}  // namespace
}  // namespace tagprint
