#include "words.h"

#include <algorithm>
#include <stdexcept>

namespace tagprint {

int32_t LargestSizeDots(int pt, int32_t dpi) {
  return static_cast<int32_t>(int64_t{pt} * dpi / 72);
}

int32_t LeastSizeDots(int pt, int32_t dpi) {
  return static_cast<int32_t>((int64_t{pt} * dpi + 71) / 72);
}

namespace {

int32_t Width(const TextExtent& e) {
  return e.right - e.left;
}

int32_t Height(const TextExtent& e) {
  return e.ascent + e.descent;
}

// A line as the message shows it: long ones cut, so the message stays readable.
std::string Quoted(const std::string& line) {
  if (line.size() <= 60) return "\"" + line + "\"";
  size_t cut = 57;
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
  return "\"" + line.substr(0, cut) + "...\"";
}

// A length in dots as inches to the hundredth, rounded: "1.83".
std::string Hundredths(int64_t dots, int32_t dpi) {
  if (dpi < 1) dpi = 1;
  const int64_t hundredths = (dots * 100 + dpi / 2) / dpi;
  const std::string part = std::to_string(hundredths % 100 + 100).substr(1);
  return std::to_string(hundredths / 100) + "." + part;
}

// The largest size from `least` to `greatest` whose `value` (a width or a height, which grows
// with the size) is at most `limit`; least - 1 when there is none. A guess in proportion from
// the greatest size, then a dot at a time to where the value crosses the limit.
template <class Value>
int32_t LargestFitting(Value value, int64_t limit, int32_t least, int32_t greatest) {
  if (greatest < least) return least - 1;
  const int64_t atGreatest = value(greatest);
  if (atGreatest <= limit) return greatest;
  int32_t size = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{greatest} * limit / atGreatest, least - 1, greatest - 1));
  while (size >= least && value(size) > limit) --size;
  while (size + 1 < greatest && value(size + 1) <= limit) ++size;
  return size;
}

}  // namespace

std::vector<FittedLine> FitTagWords(Canvas& measure, const TagWords& words,
                                    const std::string& family, int32_t largestDots,
                                    int32_t leastDots, int32_t areaWidth, int32_t areaHeight,
                                    const std::string& tagName, int32_t dpiX) {
  std::vector<FittedLine> fitted;
  if (words.lines.empty()) return fitted;
  const auto measured = [&](int32_t size, const std::string& line) {
    return measure.MeasureText(TextFont{family, size}, line);
  };
  const int32_t count = static_cast<int32_t>(words.lines.size());

  // The size at which the lines stacked fill the height: no line is drawn larger.
  int32_t ceiling =
      LargestFitting([&](int32_t s) { return int64_t{Height(measured(s, {}))} * count; },
                     areaHeight, leastDots, largestDots);
  const auto noRoom = [&] {
    const std::string lines = count == 1 ? "a line" : std::to_string(count) + " lines";
    return std::runtime_error("The words (" + tagName +
                              ") do not fit: a tag of this kind and size has no room for " + lines +
                              " of " + std::to_string(kLeastWordsSize) +
                              " pt or more. Choose a larger tag, or fewer lines.");
  };
  if (areaWidth < 1 || ceiling < leastDots) throw noRoom();

  // Each line as large as its width allows, up to the ceiling. A line whose ink reaches past
  // the font's ascent or descent (a capital's accent) can make the stack taller than the
  // ceiling allowed for: the ceiling is then lowered until the stack fits.
  for (;; --ceiling) {
    if (ceiling < leastDots) throw noRoom();
    fitted.clear();
    int64_t stack = 0;
    for (const std::string& line : words.lines) {
      const int32_t size =
          LargestFitting([&](int32_t s) { return int64_t{Width(measured(s, line))}; }, areaWidth,
                         leastDots, ceiling);
      if (size < leastDots) {
        // How long the line is at the least size, and how long a line may be: the room to
        // shorten it by, in the inches the tag is measured in.
        const std::string least = std::to_string(kLeastWordsSize) + " pt";
        throw std::runtime_error(
            "The line " + Quoted(line) + " (" + tagName + ") does not fit the tag even at " +
            least + ": it is " + Hundredths(Width(measured(leastDots, line)), dpiX) +
            " in long there, and a line of this tag may be " + Hundredths(areaWidth, dpiX) +
            " in at most. Shorten it, or choose a larger tag.");
      }
      fitted.push_back({line, size, measured(size, line)});
      stack += Height(fitted.back().extent);
    }
    if (stack <= areaHeight) break;
  }
  return fitted;
}

void DrawTagWords(Canvas& canvas, const std::vector<FittedLine>& lines, const std::string& family,
                  int32_t left, int32_t top, int32_t right, int32_t bottom) {
  int32_t stack = 0;
  for (const FittedLine& line : lines) stack += Height(line.extent);
  int32_t y = top + (bottom - top - stack) / 2;
  const int32_t middle = left + (right - left) / 2;
  for (const FittedLine& line : lines) {
    const TextExtent& e = line.extent;
    // The line's box [left, right) centred on the area's middle; the pen origin lies -left
    // dots into it.
    const int32_t boxLeft = middle - Width(e) / 2;
    if (!line.text.empty())
      canvas.Text(boxLeft - e.left, y + e.ascent, TextFont{family, line.sizeDots}, line.text);
    y += Height(e);
  }
}

}  // namespace tagprint
