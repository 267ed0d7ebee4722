// Where words go on a tag: the writing area of each kind, worked out from its outline.
#pragma once
#include <cstdint>
#include <string>

#include "job.h"
#include "kinds.h"

namespace tagprint {

// A rectangle in page dots; empty when Right <= Left or Bottom <= Top.
struct WritingArea {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
};

// The writing area of one tag of `kind`, Wd by Ld dots, in the cell whose top-left corner is
// (x0, y0): the largest rectangle centred on the tag's axis (the line across its middle) that
// lies inside the outline with `margin` dots to spare and, when `hole` is not null (the hole is
// drawn), `margin` dots clear of the hole's box. Empty when no such rectangle exists.
WritingArea TagWritingArea(const TagKindInfo& kind, int32_t Wd, int32_t Ld, int32_t x0, int32_t y0,
                           const HoleBox* hole, int32_t margin);

// Why words cannot go on a tag whose writing area is `area`: "The Triangle tag of 0.500 x
// 1.000 in has no room for words (6 pt at least)." when the area is empty or lower than a 6 pt
// line at `dpi` dots per inch down the page; empty when a line fits. The size is the width by
// the length, at these arrow positions.
std::string NoRoomForWords(const TagKindInfo& kind, int16_t widthPosition, int16_t lengthPosition,
                           const WritingArea& area, int32_t dpi);

}  // namespace tagprint
