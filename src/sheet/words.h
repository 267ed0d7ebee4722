// The words a sheet carries on its tags, and how each tag's lines are fitted to its writing
// area: every line shrunk from the largest size until it fits the area's width, the lines
// stacked and centred. Measuring is the canvas's; the arithmetic here is in whole dots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"
#include "words_list.h"

namespace tagprint {

// A family every Debian machine can have (fonts-dejavu-core), sans-serif.
inline constexpr const char* kDefaultFontFamily = "DejaVu Sans";
inline constexpr int kDefaultWordsSize = 14;  // points
inline constexpr int kLeastWordsSize = 6;     // points; a line needing less is refused
inline constexpr int kGreatestWordsSize = 144;

struct SheetWords {
  // Empty: no words, and the sheet is drawn as it always was. With `everyTag` the one entry
  // goes on every tag of a single sheet; without it the entries are the tags of a list, one
  // tag each in the grid walk's order, over as many pages as they need.
  std::vector<TagWords> tags;
  bool everyTag = false;
  std::string family = kDefaultFontFamily;
  int sizePt = kDefaultWordsSize;  // the largest size

  bool Any() const { return !tags.empty(); }
  bool operator==(const SheetWords&) const = default;
};

// One fitted line: its text, its size, and its extent at that size.
struct FittedLine {
  std::string text;
  int32_t sizeDots = 0;
  TextExtent extent;
};

// The sizes in dots of `pt` points at `dpi` dots per inch: the largest truncated, the least
// rounded up, so that a line is never drawn smaller than the least size.
int32_t LargestSizeDots(int pt, int32_t dpi);
int32_t LeastSizeDots(int pt, int32_t dpi);

// Fits one tag's lines into an area `areaWidth` by `areaHeight` dots: the lines share the
// height evenly at most, and each is shrunk from that size until it is no wider than the area.
// Throws std::runtime_error when a line (or the stack of lines) would need less than
// `leastDots`, naming the line and `tagName` ("tag 12", "every tag"); for a line too wide, how
// long it is at the least size and how long it may be, in inches at `dpiX` dots per inch.
std::vector<FittedLine> FitTagWords(Canvas& measure, const TagWords& words,
                                    const std::string& family, int32_t largestDots,
                                    int32_t leastDots, int32_t areaWidth, int32_t areaHeight,
                                    const std::string& tagName, int32_t dpiX);

// Draws fitted lines in the area (left, top)-(right, bottom): each centred across it, the
// stack centred down it.
void DrawTagWords(Canvas& canvas, const std::vector<FittedLine>& lines, const std::string& family,
                  int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace tagprint
