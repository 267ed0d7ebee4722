#include "layout.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace tagprint {

namespace {

// Micrometres to dots at `dpi`, to the nearest dot.
int32_t Dots(int64_t micrometres, int32_t dpi) {
  return static_cast<int32_t>((micrometres * dpi + 12'700) / 25'400);
}

// Dots at `dpi` to micrometres, rounded up: a margin is said as at least what it is.
int64_t MicrometresUp(int64_t dots, int32_t dpi) {
  return dpi > 0 ? (dots * 25'400 + dpi - 1) / dpi : 0;
}

// The L whose outer corner is (cx, cy), its arms running `sx` across and `sy` down, as a
// polygon: along the outer edges first, then back along the inner ones.
std::vector<DotPoint> Corner(int32_t cx, int32_t cy, int32_t sx, int32_t sy, int32_t armX,
                             int32_t armY, int32_t thickX, int32_t thickY) {
  return {{cx, cy},
          {cx + sx * armX, cy},
          {cx + sx * armX, cy + sy * thickY},
          {cx + sx * thickX, cy + sy * thickY},
          {cx + sx * thickX, cy + sy * armY},
          {cx, cy + sy * armY}};
}

// The box with corners (x0, y0) and (x1, y1) in either order.
DotRect Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// How many cells of `size` fit from `first` to `end`, one every `step`.
int32_t Fit(int64_t first, int64_t end, int32_t size, int32_t step) {
  if (size < 1 || step < 1 || first + size > end) return 0;
  return static_cast<int32_t>(std::min<int64_t>(1 + (end - first - size) / step, INT32_MAX));
}

}  // namespace

std::string MillimetreText(int64_t micrometres) {
  std::string text = std::to_string(micrometres / 1000);
  int64_t fraction = micrometres % 1000;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, 3 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text + " mm";
}

std::optional<int32_t> ParseLength(std::string_view text, bool bareIsMillimetres) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  // Whole part, then at most four decimals: whole micrometres of an inch's ten-thousandths.
  int64_t whole = 0, fraction = 0, scale = 1;
  size_t i = 0, digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 5; ++i, ++digits)
    whole = whole * 10 + (text[i] - '0');
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    size_t decimals = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && decimals < 4; ++i, ++decimals) {
      fraction = fraction * 10 + (text[i] - '0');
      scale *= 10;
    }
    if (decimals == 0) return std::nullopt;
  }
  while (i < text.size() && space(text[i])) ++i;
  std::string unit(text.substr(i));
  for (char& c : unit) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  int64_t perUnit = 0;  // micrometres
  if (unit == "mm" || (unit.empty() && bareIsMillimetres))
    perUnit = 1'000;
  else if (unit == "cm")
    perUnit = 10'000;
  else if (unit == "in")
    perUnit = 25'400;
  else
    return std::nullopt;
  const int64_t micrometres = (whole * scale + fraction) * perUnit;
  const int64_t rounded = (micrometres + scale / 2) / scale;
  if (rounded > 1'000'000) return std::nullopt;
  return static_cast<int32_t>(rounded);
}

std::string CheckMarkSettings(const MarkSettings& marks) {
  const auto check = [](const char* what, int32_t value, MicrometreRange range) -> std::string {
    if (value >= range.least && value <= range.most) return {};
    return std::string("The marks' ") + what + " must be from " + MillimetreText(range.least) +
           " to " + MillimetreText(range.most) + "; " + MillimetreText(value) + " was asked for.";
  };
  if (!marks.On()) return {};
  for (std::string why : {check("inset", marks.inset, kMarkInsetRange),
                          check("arm length", marks.length, kMarkLengthRange),
                          check("thickness", marks.thickness, kMarkThicknessRange)})
    if (!why.empty()) return why;
  return {};
}

bool SheetLayout::Used(int32_t column, int32_t row, int32_t Wd, int32_t Ld) const {
  if (keepOut.empty()) return true;
  const int32_t x0 = CellX(column);
  const int32_t y0 = CellY(row);
  const DotRect reach{x0 - clearance, y0 - clearance, x0 + Ld + clearance, y0 + Wd + clearance};
  return std::none_of(keepOut.begin(), keepOut.end(),
                      [&](const DotRect& square) { return square.Overlaps(reach); });
}

int32_t SheetLayout::Down() const {
  return rowAbove ? std::max(0, rows - 1) : rows;
}

int32_t SheetLayout::Tags(int32_t Wd, int32_t Ld) const {
  if (keepOut.empty())
    return static_cast<int32_t>(std::min<int64_t>(int64_t{columns} * Down(), INT32_MAX));
  int32_t tags = 0;
  for (int32_t column = 0; column < columns; ++column)
    for (int32_t row = rowAbove ? 1 : 0; row < rows; ++row)
      if (Used(column, row, Wd, Ld)) ++tags;
  return tags;
}

SheetLayout LayOutSheet(FirstRow firstRow, const TagDots& tag, const PrinterMetrics& metrics,
                        const PagePlacement& page, const MarkSettings& marks, int32_t bleed) {
  SheetLayout layout;
  const int32_t gap = 2 * bleed;  // the two neighbours' bleeds side by side
  layout.stepX = tag.Ld + gap;
  layout.stepY = tag.Wd + gap;
  layout.plain = !marks.On() && bleed == 0;

  // The room the cells are laid in, in the printable area's dots.
  DotRect room{0, 0, metrics.PageWidth, metrics.PageHeight};
  if (marks.On()) {
    const int32_t dx = metrics.DpiX;
    const int32_t dy = metrics.DpiY;
    const int32_t insetX = Dots(marks.inset, dx);
    const int32_t insetY = Dots(marks.inset, dy);
    const int32_t armX = Dots(marks.length, dx);
    const int32_t armY = Dots(marks.length, dy);
    const int32_t thickX = std::max(1, Dots(marks.thickness, dx));
    const int32_t thickY = std::max(1, Dots(marks.thickness, dy));
    const int32_t keepX = Dots(std::max(kMarkKeepOut, marks.length), dx);
    const int32_t keepY = Dots(std::max(kMarkKeepOut, marks.length), dy);

    // The marks' outer corners on the paper, then in the printable area's dots.
    const int32_t left = insetX - page.areaLeft;
    const int32_t top = insetY - page.areaTop;
    const int32_t right = page.paperWidth - insetX - page.areaLeft;
    const int32_t bottom = page.paperHeight - insetY - page.areaTop;

    // A mark cut by the printer's margin would be misread: refuse, with the inset that works.
    if (left < 0 || top < 0 || right > metrics.PageWidth || bottom > metrics.PageHeight) {
      // The widest margin, and the inset past it to the next tenth of a millimetre.
      const int64_t widest =
          std::max({MicrometresUp(page.areaLeft, dx), MicrometresUp(page.areaTop, dy),
                    MicrometresUp(page.paperWidth - page.areaLeft - metrics.PageWidth, dx),
                    MicrometresUp(page.paperHeight - page.areaTop - metrics.PageHeight, dy)});
      const int64_t inset = (widest + 99) / 100 * 100;
      throw std::runtime_error(
          "The marks for a cutting machine are " + MillimetreText(marks.inset) +
          " in from the paper's edges, but " + metrics.PrinterName + " prints no closer than " +
          MillimetreText(widest) + " to them on this paper. Set the marks' inset to " +
          MillimetreText(inset) + " or more.");
    }

    layout.markArea = {left, top, right, bottom};
    const auto mark = [&](const char* id, int32_t cx, int32_t cy, int32_t sx, int32_t sy) {
      layout.marks.push_back({id, Corner(cx, cy, sx, sy, armX, armY, thickX, thickY)});
      layout.keepOut.push_back(Box(cx, cy, cx + sx * keepX, cy + sy * keepY));
    };
    if (marks.layout == MarksLayout::Three) {
      const int32_t sideX = Dots(kMarkSquare, dx);
      const int32_t sideY = Dots(kMarkSquare, dy);
      layout.marks.push_back(
          {"regmark-tl",
           {{left, top}, {left + sideX, top}, {left + sideX, top + sideY}, {left, top + sideY}}});
      layout.keepOut.push_back(Box(left, top, left + keepX, top + keepY));
    } else {
      mark("regmark-tl", left, top, 1, 1);
    }
    mark("regmark-tr", right, top, -1, 1);
    mark("regmark-bl", left, bottom, 1, -1);
    if (marks.layout == MarksLayout::Four) mark("regmark-br", right, bottom, -1, -1);

    // The pen reaches a dot past a cell's edge: two dots keep every stroke inside the marks.
    layout.clearance = 2 + bleed;
    room = layout.markArea;
  } else {
    layout.clearance = bleed;
  }
  room = {room.left + layout.clearance, room.top + layout.clearance, room.right - layout.clearance,
          room.bottom - layout.clearance};

  layout.firstX = room.left;
  layout.columns = Fit(room.left, room.right, tag.Ld, layout.stepX);
  layout.firstY = room.top;
  layout.rows = Fit(room.top, room.bottom, tag.Wd, layout.stepY);
  if (marks.On()) {
    // Centred inside the marks, where what is left over lies evenly round the grid. A cell
    // that touches a mark's square stays empty, so a grid of a column or a row fewer, centred,
    // can hold more: the squares then fall into the wider spare room round it. The squares
    // lie only in the corners, so two fewer either way is as far as that can help.
    const auto spare = [](int64_t room, int32_t count, int32_t size, int32_t step) {
      return count < 1 ? 0 : static_cast<int32_t>((room - (int64_t{count - 1} * step + size)) / 2);
    };
    const int32_t most[2] = {layout.columns, layout.rows};
    SheetLayout best = layout;
    int32_t bestTags = -1;
    for (int32_t fewerColumns = 0; fewerColumns <= std::min(2, most[0] - 1); ++fewerColumns)
      for (int32_t fewerRows = 0; fewerRows <= std::min(2, most[1] - 1); ++fewerRows) {
        SheetLayout trial = layout;
        trial.columns = most[0] - fewerColumns;
        trial.rows = most[1] - fewerRows;
        trial.firstX =
            room.left + spare(int64_t{room.right} - room.left, trial.columns, tag.Ld, layout.stepX);
        trial.firstY =
            room.top + spare(int64_t{room.bottom} - room.top, trial.rows, tag.Wd, layout.stepY);
        const int32_t tags = trial.Tags(tag.Wd, tag.Ld);
        if (tags > bestTags) {
          best = trial;
          bestTags = tags;
        }
      }
    layout = best;
  }
  // A kind whose columns begin a row above the page keeps that row where nothing bounds the
  // grid but the page; inside marks nothing may lie outside them.
  if (firstRow == FirstRow::AboveTop && !marks.On() && tag.Wd > 0) {
    layout.rowAbove = true;
    layout.firstY = room.top - layout.stepY;
    layout.rows += 1;
  }
  return layout;
}

std::string NoTagFitsInsideMarks(const SheetLayout& layout, int16_t widthPosition,
                                 int16_t lengthPosition, const TagDots& tag,
                                 const PrinterMetrics& metrics) {
  if (layout.marks.empty() || layout.Tags(tag.Wd, tag.Ld) > 0) return {};
  const auto inches = [](int32_t dots, int32_t dpi) {
    const int64_t thousandths = dpi > 0 ? int64_t{dots} * 1000 / dpi : 0;
    std::string fraction = std::to_string(thousandths % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    return std::to_string(thousandths / 1000) + "." + fraction;
  };
  const DotRect& area = layout.markArea;
  return "No tag of " + SizeText(widthPosition) + " by " + SizeText(lengthPosition) +
         " in fits inside the marks for a cutting machine on " + metrics.PrinterName +
         ": they leave " + inches(area.right - area.left, metrics.DpiX) + " by " +
         inches(area.bottom - area.top, metrics.DpiY) +
         " in, less the squares kept clear around each mark.";
}

}  // namespace tagprint
