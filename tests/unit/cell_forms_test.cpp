// The forms of a cell that the outputs share: numbers as the cut files write them, and the
// stroked path's joints.
#include "sheet/cell_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tagprint {
namespace {

TEST(FixedText, RoundsTheExactValueHalfAwayFromZeroAndTrims) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {-0.0004, "0"},
      {2.5, "2.5"},
      {1234, "1234"},
      {-3.125, "-3.125"},
      {0.0625, "0.063"},
      {-0.0625, "-0.063"},
      {2.0625, "2.063"},
      {0.1875, "0.188"},
      {0.9996, "1"},
      {-0.9996, "-1"},
      // 0.0005 is a little above a half thousandth as a double, 1.0005 a little below.
      {0.0005, "0.001"},
      {1.0005, "1"},
      {2043.30582, "2043.306"},
      {1e-17, "0"},
      {2147483647.9999, "2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(FixedText(c.value, 3), c.text) << c.value;
}

TEST(StrokeSteps, BridgesSmallGapsClosesWholeContoursAndLeavesWideGapsOpen) {
  const auto steps = [](std::vector<Piece> pieces) {
    return StrokeSteps(ChainPieces(std::move(pieces)), kPrintBridge, PointF{10, 20});
  };
  const auto verbs = [](const std::vector<PathStep>& s) {
    std::string v;
    for (const PathStep& p : s) v += "MLCZ"[static_cast<int>(p.verb)];
    return v;
  };
  // A square whose last side stops a dot short: bridged, one closed subpath from the corner.
  const auto square = steps({LinePiece(10, 20, 110, 20), LinePiece(110, 20, 110, 120),
                             LinePiece(110, 120, 10, 120), LinePiece(10, 120, 10, 21)});
  EXPECT_EQ(verbs(square), "MLLLLZ");
  EXPECT_DOUBLE_EQ(square.front().to.x, 0);
  EXPECT_DOUBLE_EQ(square.front().to.y, 0);
  // A whole ellipse: eight curves at most, closed, starting where the arc starts.
  const auto ellipse = steps({ArcPiece(10, 20, 210, 120, 210, 70, 210, 70)});
  EXPECT_EQ(verbs(ellipse), "MCCCCCCCCZ");
  EXPECT_DOUBLE_EQ(ellipse.front().to.x, 200);
  EXPECT_DOUBLE_EQ(ellipse.front().to.y, 50);
  // Two lines ten dots apart are two subpaths.
  EXPECT_EQ(verbs(steps({LinePiece(10, 20, 110, 20), LinePiece(120, 20, 220, 20)})), "MLML");
}

}  // namespace
}  // namespace tagprint
