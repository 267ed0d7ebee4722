// The writing area of a tag: worked examples of every kind at the default size, and the
// sentence for a tag with no room for a line of words.
#include "sheet/writing_area.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sheet/job.h"
#include "sheet/kinds.h"
#include "sheet/printer_metrics.h"

namespace tagprint {
namespace {

// The default tag, 2 x 4 in at 600 dpi (Wd 1200, Ld 2400, margin 37), in the first cell with the
// large hole drawn (box 2025..2150 across), so every right edge but Triangle's and the curved
// ones' stops 37 dots short of the hole at 1988. Worked by hand where the outline is straight:
//  - Rectangle: the cell inset by the margin.
//  - Standard: full height; the right would be limited by the cut x - y = 2220 at
//    x <= 2220 + 37 - 37 * sqrt 2 = 2204.6, but the hole comes first.
//  - Triangle: the upper side x = 4 y; a corner (R, T) keeps 37 from it when
//    R <= 4 T - 37 sqrt 17; the area (1200 - 2 T)(4 T - 152.6 - 37) is largest at T = 323.7:
//    T 324, R 1143.
//  - Tapered: the upper side x = 6 y; R <= 6 T - 37 sqrt 37 = 6 T - 225.1, the area
//    (1200 - 2 T)(6 T - 262.1) is largest at T = 321.8: T 322, R 1706.
//  - Southwestern: step 240; at full height the corner boxes push the left to 480 + 37.
// Worked by an exact distance to the arcs where they are curved (a dot over the margin there):
// Rounded Corners' left 99 at row 52 (exact: 99 at row 63, the same bound), Curved Ends' left
// 364 at row 37, Bow Tie's top row 248 + 37 = 285 and left 129, Oval/Circle's exact optimum
// 384..2016 x 201..999 without the hole, Scalloped's left 92 at row 66 and right 1892 (the
// first scallop, a circle of 200 about (1800, 200), at row 66).
TEST(WritingArea, WorkedExamplesOfTheDefaultTag) {
  struct Case {
    const char* kind;
    WritingArea area;
  };
  const Case cases[] = {
      {"Standard", {37, 37, 1988, 1163}},      {"Rounded Corners", {130, 52, 1988, 1148}},
      {"Curved Ends", {365, 37, 1988, 1163}},  {"Bow Tie", {129, 286, 1988, 914}},
      {"Rectangle", {37, 37, 1988, 1163}},     {"Oval/Circle", {413, 188, 1987, 1012}},
      {"Scalloped", {93, 66, 1892, 1134}},     {"Triangle", {37, 324, 1143, 876}},
      {"Southwestern", {517, 37, 1883, 1163}}, {"Tapered", {37, 322, 1706, 878}},
  };
  const HoleBox hole = PunchHoleBox(2400, 0, 1200, 2400);
  for (const Case& c : cases) {
    const WritingArea a = TagWritingArea(*FindKindByName(c.kind), 1200, 2400, 0, 0, &hole, 37);
    EXPECT_EQ(std::vector<int32_t>({a.Left, a.Top, a.Right, a.Bottom}),
              std::vector<int32_t>({c.area.Left, c.area.Top, c.area.Right, c.area.Bottom}))
        << c.kind;
  }
  // Any other cell has its area moved with it, hole and all.
  const TagKindInfo& triangle = *FindKindByName("Triangle");
  const HoleBox next = PunchHoleBox(4800, 1200, 1200, 2400);
  const WritingArea moved = TagWritingArea(triangle, 1200, 2400, 2400, 1200, &next, 37);
  EXPECT_EQ(std::vector<int32_t>({moved.Left, moved.Top, moved.Right, moved.Bottom}),
            std::vector<int32_t>({2437, 1524, 3543, 2076}));
  const WritingArea noMargin = TagWritingArea(triangle, 1200, 2400, 2400, 1200, &next, 0);
  EXPECT_EQ(noMargin.Left, 2400);
  // Without the hole the straight kinds reach their own right ends.
  const WritingArea standard =
      TagWritingArea(*FindKindByName("Standard"), 1200, 2400, 0, 0, nullptr, 37);
  EXPECT_EQ(standard.Right, 2204);
  const WritingArea oval =
      TagWritingArea(*FindKindByName("Oval/Circle"), 1200, 2400, 0, 0, nullptr, 37);
  EXPECT_EQ(std::vector<int32_t>({oval.Left, oval.Top, oval.Right, oval.Bottom}),
            std::vector<int32_t>({385, 201, 2015, 999}));
}

// A tag too small for a 6 pt line says so, naming the kind and the size; one line high is enough.
TEST(WritingArea, TooSmallForOneLineSaysWhy) {
  const TagKindInfo& triangle = *FindKindByName("Triangle");
  // At 72 dpi the hole is most of a short triangle: four rows are left beside it.
  const PrinterMetrics at72{72, 72, 0, 0, ""};
  const auto [Wd, Ld] = ConvertTagSize(8, 27, at72);
  const HoleBox hole = PunchHoleBox(Ld, 0, Wd, Ld);
  const WritingArea small = TagWritingArea(triangle, Wd, Ld, 0, 0, &hole, 72 / 16);
  EXPECT_EQ(small.Bottom - small.Top, 4);
  EXPECT_EQ(NoRoomForWords(triangle, 8, 27, small, 72),
            "The Triangle tag of 0.500 x 1.687 in has no room for words (6 pt at least).");

  struct Case {
    WritingArea area;
    int32_t dpi;
    bool room;
  };
  const Case cases[] = {
      {{}, 600, false},               // empty
      {{10, 10, 5, 60}, 600, false},  // no width
      {{0, 0, 100, 49}, 600, false},  // under 50 dots, 6 pt at 600 dpi
      {{0, 0, 100, 50}, 600, true},   //
      {{0, 0, 100, 5}, 72, false},    // 6 dots at 72 dpi
      {{0, 0, 100, 6}, 72, true},     //
      {{0, 0, 100, 12}, 145, false},  // 12.08 dots: not rounded down to 12
  };
  const TagKindInfo& oval = *FindKindByName("Oval/Circle");
  for (const Case& c : cases)
    EXPECT_EQ(NoRoomForWords(oval, 80, 128, c.area, c.dpi).empty(), c.room)
        << c.area.Bottom - c.area.Top << " rows at " << c.dpi;
  EXPECT_EQ(NoRoomForWords(oval, 80, 128, {}, 600),
            "The Oval/Circle tag of 5.000 x 8.000 in has no room for words (6 pt at least).");
}

}  // namespace
}  // namespace tagprint
