/*
 * Copies a printer's page size and resolution into a record, then uses it to convert tag sizes to
 * dots and count how many fit. The refresh must come first: a record at its zero defaults gives
 * tags of no dots and counts of 0. Size texts use the same truncated thousandths as the
 * conversion.
 */
#include "sheet/printer_metrics.h"

#include <stdexcept>

namespace tagprint {

void RefreshPrinterMetrics(PrinterDevice& device, PrinterMetrics& metrics) {
  PrinterMetrics fresh;
  fresh.PrinterName = device.PrinterName();
  fresh.PageWidth = device.PageWidth();
  fresh.PageHeight = device.PageHeight();
  fresh.DpiX = device.DeviceCaps(Cap::LOGPIXELSX);
  fresh.DpiY = device.DeviceCaps(Cap::LOGPIXELSY);
  if (fresh.DpiX > kDpiMax || fresh.DpiY > kDpiMax) {
    throw std::runtime_error(
        "The printer reports " + std::to_string(fresh.DpiX) + " by " + std::to_string(fresh.DpiY) +
        " dots per inch, too high a resolution to draw a tag (at most " + std::to_string(kDpiMax) +
        "). Choose another printer in Printer Setup.");
  }
  metrics = std::move(fresh);
}

int32_t SixteenthsToDots(int16_t position, int32_t dpi) {
  // Position 9 gives 5625 / 10 = 562, dropping the half, so 2400 dpi yields 1348 dots, not 1350.
  int32_t thousandths = (int32_t{position} * 625) / 10;
  return (thousandths * dpi) / 1000;
}

TagDots ConvertTagSize(int16_t widthPosition, int16_t lengthPosition, const PrinterMetrics& m) {
  return {SixteenthsToDots(widthPosition, m.DpiX), SixteenthsToDots(lengthPosition, m.DpiY)};
}

std::string SizeText(int16_t position) {
  int32_t n = (int32_t{position} * 625) / 10;
  if (n < 0) n = -n;
  std::string digits = std::to_string(n);
  // Without the padding, size() - 3 would wrap below zero; position 1 gives 62, then 062 and .062.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  digits.insert(digits.size() - 3, ".");
  return digits;
}

TagCounts CountTags(const TagDots& tag, const PrinterMetrics& m) {
  return {tag.Ld > 0 ? m.PageWidth / tag.Ld : 0, tag.Wd > 0 ? m.PageHeight / tag.Wd : 0};
}

std::string TagsAcrossText(int32_t across) {
  return "Tags Across = " + std::to_string(across);
}
std::string TagsDownText(int32_t down) {
  return "Tags Down = " + std::to_string(down);
}

}  // namespace tagprint
