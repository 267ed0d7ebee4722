/*
 * Converts a fill's bleed to printer dots and words the first reason its settings cannot be used.
 */
#include "fill.h"

namespace tagprint {

int32_t FillSettings::BleedDots(int32_t dpi) const {
  if (!On() || dpi < 1) return 0;
  // Adding half of 25,400 rounds to nearest: 1,588 at 600 dpi is 37.5 dots, giving 38.
  return static_cast<int32_t>((int64_t{bleed} * dpi + 12'700) / 25'400);
}

std::string CheckFillSettings(const FillSettings& fill) {
  // Checked even when the kind is None, so an unused bleed can still be refused.
  if (fill.bleed < kBleedRange.least || fill.bleed > kBleedRange.most)
    return "The bleed must be from " + MillimetreText(kBleedRange.least) + " to " +
           MillimetreText(kBleedRange.most) + " (1/8 in); " + MillimetreText(fill.bleed) +
           " was asked for.";
  if (fill.kind == FillKind::Picture && fill.picture.empty())
    return "A picture fill needs a picture's file.";
  if (fill.rgb > 0xFFFFFF || (fill.wordsRgb && *fill.wordsRgb > 0xFFFFFF))
    return "A colour is three bytes, red, green and blue.";
  return {};
}

}  // namespace tagprint
