// What lies under a tag's outline on a printed sheet: nothing, a colour or a picture, reaching
// past the cut line by a bleed; and how the outline itself is printed. Cut files never see any
// of it: they hold the outlines and holes whatever the fill.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "canvas.h"
#include "layout.h"

namespace tagprint {

enum class FillKind { None, Colour, Picture };

// How a picture takes a tag's box: scaled to cover it (centred, the overhang cut off) or to
// lie whole inside it (centred), its aspect kept either way.
enum class PictureFit { Cover, Fit };

// The bleed's range and default in micrometres: up to 1/8 in, 1/16 in unless asked otherwise.
inline constexpr MicrometreRange kBleedRange{0, 3'175};
inline constexpr int32_t kDefaultBleed = 1'588;

struct FillSettings {
  FillKind kind = FillKind::None;
  uint32_t rgb = 0xFFFFFF;  // a colour fill's, 0xRRGGBB
  std::string picture;      // a picture fill's file, as the settings name it
  PictureFit fit = PictureFit::Cover;
  int32_t bleed = kDefaultBleed;  // micrometres past the cut line; only with a fill
  OutlineStyle outline = OutlineStyle::Printed;
  // The words' own colour (0xRRGGBB); none: the pen's.
  std::optional<uint32_t> wordsRgb;

  bool On() const { return kind != FillKind::None; }
  // Whether anything printed differs from a plain sheet's.
  bool Any() const { return On() || outline != OutlineStyle::Printed || wordsRgb.has_value(); }
  // The bleed in dots at `dpi`, to the nearest; none without a fill.
  int32_t BleedDots(int32_t dpi) const;
  bool operator==(const FillSettings&) const = default;
};

// Why these settings cannot be used ("The bleed must be from 0 to 3.175 mm; 4 mm was asked
// for."); empty when they can.
std::string CheckFillSettings(const FillSettings& fill);

}  // namespace tagprint
