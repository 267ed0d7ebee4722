#include "writing_area.h"

#include <vector>

#include "outlines/area.h"

namespace tagprint {

namespace {

// The rows of a band centred on the cell's middle line are given by its inset from the cell's
// top and bottom. Each kind says how far across a band may reach inside its outline, the hole
// takes its share out, and the band's widest stretch gives a rectangle; the largest by area wins
// (the taller on a tie). A lower band is never narrower than a taller one (the taller band's
// rectangle, cut down, fits it), so a run of insets can do no better than its tallest band as
// wide as its lowest: runs whose bound cannot win are passed over, the others halved.
// Worked out in the cell at (0, 0), the hole moved with it.
WritingArea AreaInFirstCell(const TagKindInfo& kind, int32_t Wd, int32_t Ld, const HoleBox* hole,
                            int32_t margin) {
  const int32_t x0 = 0, y0 = 0, x1 = Ld, y1 = Wd;
  AreaShape shape(x0, y0, x1, y1);
  kind.makeOutline(Wd, Ld)->DescribeArea(shape, x0, y0, x1, y1);
  if (hole != nullptr) shape.KeepClearOfBox(hole->Left, hole->Top, hole->Right, hole->Bottom);

  WritingArea best;
  int64_t bestArea = 0;
  const auto height = [&](int32_t inset) { return int64_t{Wd} - 2 * int64_t{inset}; };
  // The width of the band at an inset, remembering the best rectangle seen.
  const auto width = [&](int32_t inset) -> int64_t {
    const int32_t top = y0 + inset, bottom = y1 - inset;
    AreaShape::Band band = shape.Fit(top, bottom, margin);
    const auto [left, right] = band.Widest();
    if (right <= left) return 0;
    const int64_t area = (int64_t{right} - left) * height(inset);
    if (area > bestArea || (area == bestArea && bottom - top > best.Bottom - best.Top)) {
      bestArea = area;
      best = {left, top, right, bottom};
    }
    return int64_t{right} - left;
  };
  // Every tag lies within its cell, so the margin is the least inset; the band keeps a row.
  const int32_t first = margin, last = (Wd - 1) / 2;
  struct Run {
    int32_t from, to;
    int64_t widthFrom, widthTo;
  };
  std::vector<Run> runs{{first, last, width(first), width(last)}};
  while (!runs.empty()) {
    const Run run = runs.back();
    runs.pop_back();
    if (run.to - run.from < 2) continue;
    const int64_t bound = height(run.from + 1) * run.widthTo;
    if (bound < bestArea || (bound == bestArea && height(run.from + 1) <= best.Bottom - best.Top))
      continue;
    const int32_t mid = run.from + (run.to - run.from) / 2;
    const int64_t widthMid = width(mid);
    runs.push_back({run.from, mid, run.widthFrom, widthMid});
    runs.push_back({mid, run.to, widthMid, run.widthTo});
  }
  return best;
}

}  // namespace

// Every cell of a sheet has the same tag and the same hole about it, so the area is worked out
// once in the first cell's place and moved: the last one asked is kept.
WritingArea TagWritingArea(const TagKindInfo& kind, int32_t Wd, int32_t Ld, int32_t x0, int32_t y0,
                           const HoleBox* hole, int32_t margin) {
  if (Wd < 1 || Ld < 1 || margin < 0 || 2 * int64_t{margin} >= Wd) return {};
  struct Asked {
    int kind;
    int32_t Wd, Ld, margin;
    bool hole;
    HoleBox box;  // moved to the first cell
    bool operator==(const Asked& o) const {
      return kind == o.kind && Wd == o.Wd && Ld == o.Ld && margin == o.margin && hole == o.hole &&
             (!hole || (box.Left == o.box.Left && box.Top == o.box.Top &&
                        box.Right == o.box.Right && box.Bottom == o.box.Bottom));
    }
  };
  Asked asked{kind.index, Wd, Ld, margin, hole != nullptr, {}};
  if (hole != nullptr)
    asked.box = {hole->Left - x0, hole->Top - y0, hole->Right - x0, hole->Bottom - y0};
  thread_local Asked lastAsked{-1, 0, 0, 0, false, {}};
  thread_local WritingArea lastArea;
  if (!(asked == lastAsked)) {
    lastArea = AreaInFirstCell(kind, Wd, Ld, asked.hole ? &asked.box : nullptr, margin);
    lastAsked = asked;
  }
  if (lastArea.Empty()) return {};
  return {lastArea.Left + x0, lastArea.Top + y0, lastArea.Right + x0, lastArea.Bottom + y0};
}

std::string NoRoomForWords(const TagKindInfo& kind, int16_t widthPosition, int16_t lengthPosition,
                           const WritingArea& area, int32_t dpi) {
  // A 6 pt line is dpi / 12 dots high, compared without rounding.
  if (!area.Empty() && int64_t{area.Bottom - area.Top} * 12 >= dpi) return {};
  const auto inches = [](int16_t position) {
    const std::string text = SizeText(position);
    return text[0] == '.' ? "0" + text : text;
  };
  return "The " + std::string(kind.name) + " tag of " + inches(widthPosition) + " x " +
         inches(lengthPosition) + " in has no room for words (6 pt at least).";
}

}  // namespace tagprint
