// What the system knows about the current printer, and the tag geometry in printer dots.
#pragma once
#include <cstdint>
#include <string>

#include "printer_device.h"

namespace tagprint {

struct PrinterMetrics {
  int32_t DpiX = 0;
  int32_t DpiY = 0;
  int32_t PageWidth = 0;
  int32_t PageHeight = 0;
  std::string PrinterName;
};

// The highest resolution a sheet can be drawn at: the longest tag, 8000 thousandths of an
// inch, times the resolution must stay within 32 bits in the conversion to dots.
inline constexpr int32_t kDpiMax = INT32_MAX / 8000;

// Reads all five fields anew through the device: name, page width, page height, then the two
// resolutions. They are replaced together, so a failing read leaves the record as it was.
// A resolution above kDpiMax is refused (thrown) before anything converts a size with it.
void RefreshPrinterMetrics(PrinterDevice& device, PrinterMetrics& metrics);

// Bounds of the two arrow positions, in sixteenths of an inch.
inline constexpr int16_t kWidthMin = 8, kWidthMax = 80, kWidthStart = 32;
inline constexpr int16_t kLengthMin = 12, kLengthMax = 128, kLengthStart = 64;

// Sixteenths to dots: thousandths of an inch first (truncated), then scaled by the
// resolution and truncated again. The order is part of the result: 9/16 at 2400 dpi is 1348.
int32_t SixteenthsToDots(int16_t position, int32_t dpi);

struct TagDots {
  int32_t Wd;
  int32_t Ld;
};
// The width goes with DpiX and the length with DpiY, although the length runs across the page.
TagDots ConvertTagSize(int16_t widthPosition, int16_t lengthPosition, const PrinterMetrics& m);

// ".500", ".562", "1.000", "8.000": thousandths of an inch with a point before the last three.
std::string SizeText(int16_t position);

struct TagCounts {
  int32_t Across;
  int32_t Down;
};
// PageWidth div Ld and PageHeight div Wd. A tag with no dots (a printer reporting under 2 dpi)
// fits nowhere: its count is 0 rather than a division by zero.
TagCounts CountTags(const TagDots& tag, const PrinterMetrics& m);
std::string TagsAcrossText(int32_t across);  // "Tags Across = 2"
std::string TagsDownText(int32_t down);      // "Tags Down = 5"

}  // namespace tagprint
