#include "writing_area.h"

namespace tagprint {

// Placeholder until each kind declares its own area: the cell inset by the margin, stopping
// short of the hole.
WritingArea TagWritingArea(const TagKindInfo& /*kind*/, int32_t Wd, int32_t Ld, int32_t x0,
                           int32_t y0, const HoleBox* hole, int32_t margin) {
  WritingArea area{x0 + margin, y0 + margin, x0 + Ld - margin, y0 + Wd - margin};
  if (hole != nullptr && hole->Left - margin < area.Right) area.Right = hole->Left - margin;
  return area;
}

}  // namespace tagprint
