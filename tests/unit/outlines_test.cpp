// The nine outlines besides Standard, call for call against worked figures in printer dots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "sheet/job.h"
#include "sheet/outlines/outline.h"
#include "support/recorder.h"

namespace tagprint {
namespace {

using test::A;
using test::Call;
using test::L;
using test::M;

// A tag's width and length in dots and the top-left corner of its cell, which is Ld wide and
// Wd tall.
struct Cell {
  // Tables fill this by position, so the order matters: {600, 1200, 0, -600} is 600 dots down the
  // page, 1200 across, with its bottom edge on y = 0. x0 and y0 may lie off the page.
  int32_t Wd, Ld, x0, y0;
};

// One cell of a kind, drawn alone.
std::vector<Call> DrawCell(OutlineMaker make, const Cell& cell) {
  // A new canvas for each cell, so index 0 in the result is the first call of this cell and
  // nothing carries over from an earlier row.
  test::RecordingCanvas cv;
  // The maker takes width before length, while Draw takes two corners. Ld therefore goes to x and
  // Wd to y; swapping them would still pass for square tags such as 600 by 600.
  make(cell.Wd, cell.Ld)->Draw(cv, cell.x0, cell.y0, cell.x0 + cell.Ld, cell.y0 + cell.Wd);
  return cv.calls;
}

// Rows are filled by position, so a new field belongs at the end, or every table that uses this
// struct must change with it.
struct CellCase {
  const char* what;
  // Kept in each row so that one table can mix kinds; the tests of a single kind simply repeat the
  // same maker.
  OutlineMaker make;
  Cell cell;
  std::vector<Call> calls;
};

// An arc lists its box (left, top, right, bottom), then its start point and its end point, and
// runs anticlockwise as seen on the page. In the first row the radii are a tenth of each side,
// 1200 / 10 = 120 and 600 / 10 = 60, so the corner box is 240 by 120 and the arc goes from (120,
// 0) on the top edge to (0, 60) on the left edge.
TEST(OutlineCells, WorkedCellsCallForCall) {
  // Divisions drop the remainder, so small tags show rounding that large ones hide: 225 / 10 gives
  // 22, and the right-hand corner box starts at 225 - 44 = 181. For the bow tie, the ellipses
  // above and below are the cell's own ellipse moved by one Wd: -124 - 600 = -724 and 724 - 600 =
  // 124.
  const CellCase cases[] = {
      {"rounded corners, 32x64 at 300 dpi",
       MakeRoundedCorners,
       {600, 1200, 0, 0},
       {A(0, 0, 240, 120, 120, 0, 0, 60), A(960, 0, 1200, 120, 1200, 60, 1080, 0),
        A(0, 480, 240, 600, 0, 540, 120, 600), A(960, 480, 1200, 600, 1080, 600, 1200, 540),
        M(120, 0), L(1080, 0), M(1200, 60), L(1200, 540), M(1080, 600), L(120, 600), M(0, 540),
        L(0, 60)}},
      {"rounded corners, 8x12 at 300 dpi: rx 22 truncated, ry 15",
       MakeRoundedCorners,
       {150, 225, 0, 0},
       {A(0, 0, 44, 30, 22, 0, 0, 15), A(181, 0, 225, 30, 225, 15, 203, 0),
        A(0, 120, 44, 150, 0, 135, 22, 150), A(181, 120, 225, 150, 203, 150, 225, 135), M(22, 0),
        L(203, 0), M(225, 15), L(225, 135), M(203, 150), L(22, 150), M(0, 135), L(0, 15)}},
      {"curved ends, 32x64 at 300 dpi: ov 124, inset 176",
       MakeCurvedEnds,
       {600, 1200, 0, 0},
       {A(0, -124, 1200, 724, 0, -124, 0, 724), A(0, -124, 1200, 724, 1200, 724, 1200, -124),
        M(176, 0), L(1024, 0), M(176, 600), L(1024, 600)}},
      {"curved ends, the cell above the page",
       MakeCurvedEnds,
       {600, 1200, 0, -600},
       {A(0, -724, 1200, 124, 0, -724, 0, 124), A(0, -724, 1200, 124, 1200, 124, 1200, -724),
        M(176, -600), L(1024, -600), M(176, 0), L(1024, 0)}},
      {"curved ends, 8x12 at 300 dpi: ov 31, inset 33, both truncated",
       MakeCurvedEnds,
       {150, 225, 0, 0},
       {A(0, -31, 225, 181, 0, -31, 0, 181), A(0, -31, 225, 181, 225, 181, 225, -31), M(33, 0),
        L(192, 0), M(33, 150), L(192, 150)}},
      {"curved ends, 80x128 at 600 dpi: ov 621, inset 705",
       MakeCurvedEnds,
       {3000, 4800, 0, 0},
       {A(0, -621, 4800, 3621, 0, -621, 0, 3621), A(0, -621, 4800, 3621, 4800, 3621, 4800, -621),
        M(705, 0), L(4095, 0), M(705, 3000), L(4095, 3000)}},
      {"bow tie, 32x64 at 300 dpi",
       MakeBowTie,
       {600, 1200, 0, 0},
       {A(0, -124, 1200, 724, 0, -124, 0, 724), A(0, -124, 1200, 724, 1200, 724, 1200, -124),
        A(0, -724, 1200, 124, 0, 124, 1200, 124), A(0, 476, 1200, 1324, 1200, 476, 0, 476)}},
      {"bow tie, the second cell: its top edge is the first cell's own ellipse",
       MakeBowTie,
       {600, 1200, 0, 600},
       {A(0, 476, 1200, 1324, 0, 476, 0, 1324), A(0, 476, 1200, 1324, 1200, 1324, 1200, 476),
        A(0, -124, 1200, 724, 0, 724, 1200, 724), A(0, 1076, 1200, 1924, 1200, 1076, 0, 1076)}},
      {"bow tie, the cell above the page",
       MakeBowTie,
       {600, 1200, 0, -600},
       {A(0, -724, 1200, 124, 0, -724, 0, 124), A(0, -724, 1200, 124, 1200, 124, 1200, -724),
        A(0, -1324, 1200, -476, 0, -476, 1200, -476), A(0, -124, 1200, 724, 1200, -124, 0, -124)}},
      {"bow tie, 8x12 at 300 dpi: ov 31, waist 119 - 31 = 88",
       MakeBowTie,
       {150, 225, 0, 0},
       {A(0, -31, 225, 181, 0, -31, 0, 181), A(0, -31, 225, 181, 225, 181, 225, -31),
        A(0, -181, 225, 31, 0, 31, 225, 31), A(0, 119, 225, 331, 225, 119, 0, 119)}},
      {"bow tie, 80x128 at 600 dpi: ov 621, waist 2379 - 621 = 1758",
       MakeBowTie,
       {3000, 4800, 0, 0},
       {A(0, -621, 4800, 3621, 0, -621, 0, 3621), A(0, -621, 4800, 3621, 4800, 3621, 4800, -621),
        A(0, -3621, 4800, 621, 0, 621, 4800, 621), A(0, 2379, 4800, 6621, 4800, 2379, 0, 2379)}},
      {"rectangle, 32x64 at 300 dpi",
       MakeRectangle,
       {600, 1200, 0, 0},
       {M(0, 0), L(1200, 0), L(1200, 600), L(0, 600), L(0, 0)}},
      {"rectangle, the second cell: its top edge is the first cell's bottom edge",
       MakeRectangle,
       {600, 1200, 0, 600},
       {M(0, 600), L(1200, 600), L(1200, 1200), L(0, 1200), L(0, 600)}},
      {"rectangle, 8x12 at 300 dpi",
       MakeRectangle,
       {150, 225, 0, 0},
       {M(0, 0), L(225, 0), L(225, 150), L(0, 150), L(0, 0)}},
      {"oval, 32x64 at 300 dpi: two halves split on the diagonal",
       MakeOvalCircle,
       {600, 1200, 0, 0},
       {A(0, 0, 1200, 600, 0, 0, 1200, 600), A(0, 0, 1200, 600, 1200, 600, 0, 0)}},
      {"oval, the cell above the page",
       MakeOvalCircle,
       {600, 1200, 0, -600},
       {A(0, -600, 1200, 0, 0, -600, 1200, 0), A(0, -600, 1200, 0, 1200, 0, 0, -600)}},
      {"oval, 32x32 at 300 dpi: a circle",
       MakeOvalCircle,
       {600, 600, 0, 0},
       {A(0, 0, 600, 600, 0, 0, 600, 600), A(0, 0, 600, 600, 600, 600, 0, 0)}},
      {"scalloped, 32x64 at 300 dpi: rx 120, ry 60, sx = sy = 100; scallop 5 before 4",
       MakeScalloped,
       {600, 1200, 0, 0},
       {A(0, 0, 240, 120, 120, 0, 0, 60), A(800, 0, 1000, 200, 1000, 100, 900, 0),
        A(900, 100, 1100, 300, 1100, 200, 1000, 100), A(1000, 200, 1200, 400, 1100, 400, 1100, 200),
        A(800, 400, 1000, 600, 900, 600, 1000, 500), A(900, 300, 1100, 500, 1000, 500, 1100, 400),
        A(0, 480, 240, 600, 0, 540, 120, 600), M(120, 0), L(900, 0), M(900, 600), L(120, 600),
        M(0, 540), L(0, 60)}},
      {"triangle, 32x64 at 300 dpi",
       MakeTriangle,
       {600, 1200, 0, 0},
       {M(0, 0), L(1200, 300), L(0, 600), L(0, 0)}},
      {"triangle, the second cell",
       MakeTriangle,
       {600, 1200, 0, 600},
       {M(0, 600), L(1200, 900), L(0, 1200), L(0, 600)}},
      {"triangle, 8x12 at 300 dpi",
       MakeTriangle,
       {150, 225, 0, 0},
       {M(0, 0), L(225, 75), L(0, 150), L(0, 0)}},
      {"southwestern, 32x64 at 300 dpi: step 120",
       MakeSouthwestern,
       {600, 1200, 0, 0},
       {M(240, 0),    L(960, 0),    L(960, 120),  L(1080, 120), L(1080, 240), L(1200, 240),
        L(1200, 360), L(1080, 360), L(1080, 480), L(960, 480),  L(960, 600),  L(240, 600),
        L(240, 480),  L(120, 480),  L(120, 360),  L(0, 360),    L(0, 240),    L(120, 240),
        L(120, 120),  L(240, 120),  L(240, 0)}},
      {"tapered, 32x64 at 300 dpi: taper 200",
       MakeTapered,
       {600, 1200, 0, 0},
       {M(0, 0), L(1200, 200), L(1200, 400), L(0, 600), L(0, 0)}},
      {"tapered, 8x12 at 300 dpi: taper 50",
       MakeTapered,
       {150, 225, 0, 0},
       {M(0, 0), L(225, 50), L(225, 100), L(0, 150), L(0, 0)}},
  };
  // Whole lists are compared, so a missing, extra or reordered call fails as well as a wrong
  // figure. EXPECT lets the remaining rows run after a failure, and the label tells which row it
  // was.
  for (const auto& c : cases) EXPECT_EQ(DrawCell(c.make, c.cell), c.calls) << c.what;
}

// Cases that pin a rule to a few calls of the cell rather than all of them.
struct Pick {
  // Counts from 0 in drawing order, so a change in the order of an outline's calls moves what each
  // pick refers to.
  size_t index;
  Call call;
};

// Has no maker, unlike CellCase: each table of picks covers one kind, and the test hands the maker
// to ExpectPicks.
struct PickCase {
  const char* what;
  Cell cell;
  std::vector<Pick> picks;
};

// Draws the cell once and looks at the picked calls alone. Calls that are not picked, and the
// total number of calls, go unchecked here; the full lists in WorkedCellsCallForCall cover those.
void ExpectPicks(OutlineMaker make, const PickCase& c) {
  const auto calls = DrawCell(make, c.cell);
  for (const auto& [index, call] : c.picks) {
    // Guards the indexing below. ASSERT leaves this function but not the caller, so the other
    // cases of the table still run.
    ASSERT_LT(index, calls.size()) << c.what;
    // The message counts from 1, as the comments about scallops do: index 3 is reported as call 4.
    EXPECT_EQ(calls[index], call) << c.what << ", call " << index + 1;
  }
}

// rx comes from Ld and ry from Wd, with no attempt to make them equal. At 1500 by 225 that gives
// rx = 225 / 10 = 22 and ry = 1500 / 10 = 150, so the corner is a tall ellipse quarter; they match
// where the sides do.
TEST(RoundedCornersOutline, RadiiFollowEachSideSeparately) {
  // Indexes 0 to 3 are the four corner arcs, with the bottom right one at 3. After them come pairs
  // of move and line: 4 and 5 for the top edge, 6 and 7 for the right edge.
  const PickCase cases[] = {
      {"80x128 at 600 dpi: rx 480, ry 300",
       {3000, 4800, 0, 0},
       {{0, A(0, 0, 960, 600, 480, 0, 0, 300)}, {4, M(480, 0)}, {5, L(4320, 0)}}},
      {"80x12 at 300 dpi: rx 22, ry 150, a tall thin corner",
       {1500, 225, 0, 0},
       {{0, A(0, 0, 44, 300, 22, 0, 0, 150)}, {6, M(225, 150)}, {7, L(225, 1350)}}},
      {"32x32 at 300 dpi: quarter circles",
       {600, 600, 0, 0},
       {{0, A(0, 0, 120, 120, 60, 0, 0, 60)}, {3, A(480, 480, 600, 600, 540, 600, 600, 540)}}},
      {"second cell: top edge on the first cell's bottom edge",
       {600, 1200, 0, 600},
       {{4, M(120, 600)}, {5, L(1080, 600)}}},
  };
  for (const auto& c : cases) ExpectPicks(MakeRoundedCorners, c);
}

// sy is Wd / 6, and sx equals it unless Ld / 3 is less than 3 sy, when sx becomes Ld / 9. At Wd
// 150, sy is 25 and the limit 75: Ld 225 gives 75 and keeps sx at 25, Ld 224 gives 74 and drops sx
// to 24. The pair of rows one dot apart pins the comparison as strict.
TEST(ScallopedOutline, ScallopSizeAndItsNarrowingOnShortTags) {
  // Index 3 is the middle scallop, whose box is 2 sx wide and runs from 2 sy to 4 sy below the
  // top. Index 8 ends the top edge three scallops short of the right end: 225 - 3 x 25 = 150.
  const PickCase cases[] = {
      {"32x64 at 600 dpi: rx 240, sx = sy = 200",
       {1200, 2400, 0, 0},
       {{1, A(1600, 0, 2000, 400, 2000, 200, 1800, 0)}, {7, M(240, 0)}, {8, L(1800, 0)}}},
      {"8x12 at 300 dpi: Ld div 3 equals 3 sy, so sx stays sy = 25",
       {150, 225, 0, 0},
       {{3, A(175, 50, 225, 100, 200, 100, 200, 50)}, {7, M(22, 0)}, {8, L(150, 0)}}},
      {"one dot shorter: Ld div 3 = 74 < 75, sx = 224 div 9 = 24",
       {150, 224, 0, 0},
       {{3, A(176, 50, 224, 100, 200, 100, 200, 50)}, {8, L(152, 0)}}},
      {"80x12 at 300 dpi: sy 250 but sx 25, tall narrow scallops",
       {1500, 225, 0, 0},
       {{0, A(0, 0, 44, 300, 22, 0, 0, 150)},
        {3, A(175, 500, 225, 1000, 200, 1000, 200, 500)},
        {7, M(22, 0)},
        {8, L(150, 0)}}},
      {"80x128 at 600 dpi: rx 480, ry 300, sx = sy = 500",
       {3000, 4800, 0, 0},
       {{0, A(0, 0, 960, 600, 480, 0, 0, 300)},
        {3, A(3800, 1000, 4800, 2000, 4300, 2000, 4300, 1000)},
        {8, L(3300, 0)}}},
  };
  for (const auto& c : cases) ExpectPicks(MakeScalloped, c);
}

// Scallops 1 to 3 hang from the top and 4 and 5 stand on the bottom, so the joint between
// scallop 3 (call 4, its start point) and scallop 4 (call 6, its end point) only closes when the
// width is a multiple of 6 dots.
TEST(ScallopedOutline, JointBelowTheMiddleScallopOpensOnWidthsNotAMultipleOfSix) {
  // The y fields are named as the edge reads from top to bottom, not as the arcs are drawn:
  // scallop 3 ends where its arc starts, and scallop 4 begins where its arc ends.
  struct GapCase {
    int32_t Wd;
    int32_t x, scallop3Ends, scallop4Begins;
  };
  // The gap is the remainder of Wd / 6. For 243, sy is 40: scallop 3 ends at 4 x 40 = 160, counted
  // from the top, and scallop 4 begins at 243 - 2 x 40 = 163, counted from the bottom. Both sit at
  // x = 1200 - 40 = 1160, so the gap is purely vertical.
  const GapCase cases[] = {
      {600, 1100, 400, 400},  // 32/16 at 300 dpi: closed
      {243, 1160, 160, 163},  // 13/16: a 3-dot gap
      {281, 1154, 184, 189},  // 15/16: 5 dots, the widest
  };
  for (const auto& c : cases) {
    const auto calls = DrawCell(MakeScalloped, {c.Wd, 1200, 0, 0});
    const Call& scallop3 = calls[3];
    // Index 5 although it is the fourth scallop: index 0 is the top left corner, and scallop 5 is
    // drawn before scallop 4.
    const Call& scallop4 = calls[5];
    // In v, 0 to 3 hold the box, 4 and 5 the start point, 6 and 7 the end point.
    EXPECT_EQ(scallop3.v[4], c.x) << c.Wd;
    EXPECT_EQ(scallop3.v[5], c.scallop3Ends) << c.Wd;
    EXPECT_EQ(scallop4.v[6], c.x) << c.Wd;
    EXPECT_EQ(scallop4.v[7], c.scallop4Begins) << c.Wd;
  }
}

// The step is Wd / 5, or Ld / 5 where five such steps would be longer than the tag, and the same
// step serves across and down. A remainder stays in the middle of the edge: Wd 187 has step 37, so
// the right edge runs from 74 to 187 - 74 = 113, 39 dots instead of 37.
TEST(SouthwesternOutline, StepIsTheSmallerFifthAndSquare) {
  // Indexes 0 and 1 bound the top edge, from 2 steps to Ld - 2 steps; 5 and 6 bound the right edge
  // in the same way down the width.
  const PickCase cases[] = {
      {"32x64 at 600 dpi: step 240, right edge 480..720",
       {1200, 2400, 0, 0},
       {{0, M(480, 0)}, {5, L(2400, 480)}, {6, L(2400, 720)}}},
      {"8x12 at 300 dpi: step 30",
       {150, 225, 0, 0},
       {{0, M(60, 0)}, {1, L(165, 0)}, {5, L(225, 60)}, {6, L(225, 90)}}},
      {"80x12 at 300 dpi: 5 x 300 > 225, step 225 div 5 = 45",
       {1500, 225, 0, 0},
       {{0, M(90, 0)}, {1, L(135, 0)}, {5, L(225, 90)}, {6, L(225, 1410)}}},
      {"80x80 at 300 dpi: 5 x 300 = 1500 is not greater, step 300",
       {1500, 1500, 0, 0},
       {{0, M(600, 0)}, {1, L(900, 0)}, {5, L(1500, 600)}, {6, L(1500, 900)}}},
      {"one dot shorter: step 1499 div 5 = 299",
       {1500, 1499, 0, 0},
       {{0, M(598, 0)}, {1, L(901, 0)}, {2, L(901, 299)}}},
      {"10x64 at 300 dpi: Wd 187, step 37, right edge 74..113",
       {187, 1200, 0, 0},
       {{5, L(1200, 74)}, {6, L(1200, 113)}}},
      {"80x128 at 600 dpi: step 600",
       {3000, 4800, 0, 0},
       {{0, M(1200, 0)}, {1, L(3600, 0)}, {3, L(4200, 600)}}},
  };
  for (const auto& c : cases) ExpectPicks(MakeSouthwestern, c);
}

// The row above the page is the one that tells the two formulas apart. Integer division truncates
// towards zero, so (-187 + 0) / 2 would be -93, while -187 + 93 is -94. One cell lower both give
// 280. Working from y0 keeps the shape the same in every row.
TEST(TriangleOutline, ApexOnTheMiddleLineTruncatedForOddWidths) {
  // The last row also moves the cell to the right: its apex must be at 2400 + 4800 = 7200, which
  // an outline using Ld as an x position would miss.
  const CellCase cases[] = {
      {"10x64 at 300 dpi: Wd 187, the upper side falls 93 and the lower rises 94",
       MakeTriangle,
       {187, 1200, 0, 0},
       {M(0, 0), L(1200, 93), L(0, 187), L(0, 0)}},
      {"the same one cell lower",
       MakeTriangle,
       {187, 1200, 0, 187},
       {M(0, 187), L(1200, 280), L(0, 374), L(0, 187)}},
      {"the same one cell above the page: the middle is y0 + Wd div 2, not (y0 + y1) / 2",
       MakeTriangle,
       {187, 1200, 0, -187},
       {M(0, -187), L(1200, -94), L(0, 0), L(0, -187)}},
      {"32x64 at 600 dpi",
       MakeTriangle,
       {1200, 2400, 0, 0},
       {M(0, 0), L(2400, 600), L(0, 1200), L(0, 0)}},
      {"80x128 at 600 dpi",
       MakeTriangle,
       {3000, 4800, 2400, 0},
       {M(2400, 0), L(7200, 1500), L(2400, 3000), L(2400, 0)}},
  };
  for (const auto& c : cases) EXPECT_EQ(DrawCell(c.make, c.cell), c.calls) << c.what;
}

// Both slanted sides move in by Wd / 3, the upper from y0 and the lower from y1, so the remainder
// ends up in the right end: 187 / 3 = 62, and 187 - 62 = 125 leaves 125 - 62 = 63.
TEST(TaperedOutline, NarrowEndKeepsTheRemainderOfAThird) {
  const CellCase cases[] = {
      {"10x64 at 300 dpi: Wd 187, taper 62, right end 63 long",
       MakeTapered,
       {187, 1200, 0, 0},
       {M(0, 0), L(1200, 62), L(1200, 125), L(0, 187), L(0, 0)}},
      {"32x64 at 600 dpi: taper 400",
       MakeTapered,
       {1200, 2400, 0, 0},
       {M(0, 0), L(2400, 400), L(2400, 800), L(0, 1200), L(0, 0)}},
      {"80x128 at 600 dpi, second cell: taper 1000",
       MakeTapered,
       {3000, 4800, 0, 3000},
       {M(0, 3000), L(4800, 4000), L(4800, 5000), L(0, 6000), L(0, 3000)}},
  };
  for (const auto& c : cases) EXPECT_EQ(DrawCell(c.make, c.cell), c.calls) << c.what;
}

// The sheet job on a 2400 x 3180 page at 300 dpi, default size, holes not ticked.
class OutlineSheet : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a height set in one test does not reach the
  // next. Within a test it stays until changed.
  test::RecordingDevice dev;

  // Returns the calls of one whole job and leaves its messages in log. Set dev.height before
  // calling. The slice at the end needs the job to have recorded at least the three calls that it
  // drops.
  std::vector<Call> Run(int kind) {
    // The device is reused when a test runs several jobs; without this, calls of the previous job
    // would stand at the front and shift every index.
    dev.canvas.calls.clear();
    SheetSettings s;
    s.kindIndex = kind;
    // The counts and slices in the tests take each cell to be its outline alone, so no hole may be
    // drawn between cells.
    s.holeTicked = [] { return false; };
    PrinterMetrics metrics;
    HoleBox hole;
    log = RunSheetJob(dev, metrics, s, hole);
    // Drop BeginDoc, the pen and EndDoc: what is left is the outlines, cell by cell.
    return {dev.canvas.calls.begin() + 2, dev.canvas.calls.end() - 1};
  }

  // Replaced by each Run, so it holds the messages of the latest job and must be read before the
  // next one.
  std::vector<std::string> log;
};

// Tags 1200 dots long make two columns on the 2400-dot page. A column for these kinds begins at y0
// = -600, one tag width above the page, and then goes on with the rows that fit.
TEST_F(OutlineSheet, KindsStartingAboveThePageBeginEveryColumnThere) {
  struct AboveCase {
    int kind;
    // The calls of the first cell in each column. The length of the first list also serves as the
    // number of calls per cell.
    std::vector<Call> firstColumnTop, secondColumnTop;
  };
  // Kinds 2, 3 and 5 draw the curved ends, the bow tie and the oval. The second list is the first
  // with 1200 added to each x and the y values unchanged.
  const AboveCase cases[] = {
      {2,
       {A(0, -724, 1200, 124, 0, -724, 0, 124), A(0, -724, 1200, 124, 1200, 124, 1200, -724),
        M(176, -600), L(1024, -600), M(176, 0), L(1024, 0)},
       {A(1200, -724, 2400, 124, 1200, -724, 1200, 124),
        A(1200, -724, 2400, 124, 2400, 124, 2400, -724), M(1376, -600), L(2224, -600), M(1376, 0),
        L(2224, 0)}},
      {3,
       {A(0, -724, 1200, 124, 0, -724, 0, 124), A(0, -724, 1200, 124, 1200, 124, 1200, -724),
        A(0, -1324, 1200, -476, 0, -476, 1200, -476), A(0, -124, 1200, 724, 1200, -124, 0, -124)},
       {A(1200, -724, 2400, 124, 1200, -724, 1200, 124),
        A(1200, -724, 2400, 124, 2400, 124, 2400, -724),
        A(1200, -1324, 2400, -476, 1200, -476, 2400, -476),
        A(1200, -124, 2400, 724, 2400, -124, 1200, -124)}},
      {5,
       {A(0, -600, 1200, 0, 0, -600, 1200, 0), A(0, -600, 1200, 0, 1200, 0, 0, -600)},
       {A(1200, -600, 2400, 0, 1200, -600, 2400, 0), A(1200, -600, 2400, 0, 2400, 0, 1200, -600)}},
  };
  // 3180 dots take five rows and the cell above them; 500 dots take no full row, yet each
  // column still draws the cell above the page.
  const std::pair<int32_t, size_t> heights[] = {{3180, 6}, {500, 1}};
  for (const auto& c : cases) {
    for (const auto& [height, cellsPerColumn] : heights) {
      // Must come before Run, which hands this device to the job.
      dev.height = height;
      const auto calls = Run(c.kind);
      const size_t perCell = c.firstColumnTop.size();
      // The slices below step through calls by these counts, so a wrong total has to stop the test
      // here. For kind 3 on 3180 dots it is 2 columns x 6 cells x 4 calls = 48.
      ASSERT_EQ(calls.size(), 2 * cellsPerColumn * perCell) << c.kind << " on " << height;
      // Columns are recorded one after the other, so the second starts after all cells of the
      // first: index 6 x 4 = 24 for kind 3 on 3180 dots. The cast is there because iterator
      // offsets are signed.
      const auto column2 = calls.begin() + static_cast<ptrdiff_t>(cellsPerColumn * perCell);
      EXPECT_EQ(std::vector<Call>(calls.begin(), calls.begin() + perCell), c.firstColumnTop)
          << c.kind << " on " << height;
      EXPECT_EQ(std::vector<Call>(column2, column2 + perCell), c.secondColumnTop)
          << c.kind << " on " << height;
      // One message per column, not per row: two are expected even on the 500-dot page, where no
      // full row fits.
      EXPECT_EQ(std::count(log.begin(), log.end(), "Finished drawing a column to printer."), 2)
          << c.kind << " on " << height;
    }
  }
}

// 3000 / 600 is exactly 5, so the last row must still be drawn although it ends right on the
// page's edge. The rectangle has no cell above the page; one would make six cells per column.
TEST_F(OutlineSheet, RectangleOnAPageThatIsAnExactMultipleDrawsAlongItsEdges) {
  dev.height = 3000;
  const auto calls = Run(4);
  // Two columns, five rows and five calls per rectangle make 50. It also ensures that the last
  // five calls can be taken below.
  ASSERT_EQ(calls.size(), 2u * 5u * 5u);
  // The last cell of the second column, from (1200, 2400) to (2400, 3000): its right and bottom
  // edges lie on the page's full width and height and are not pulled in by a dot.
  EXPECT_EQ(std::vector<Call>(calls.end() - 5, calls.end()),
            (std::vector<Call>{M(1200, 2400), L(2400, 2400), L(2400, 3000), L(1200, 3000),
                               L(1200, 2400)}));
}

}  // namespace
}  // namespace tagprint
