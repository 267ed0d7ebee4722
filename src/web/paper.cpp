#include "paper.h"

#include <algorithm>

namespace tagprint::web {

namespace {

// The ISO papers are defined in millimetres: their sizes in inches are those exactly, since a
// cut file declares the paper to the thousandth of an inch.
constexpr double kInch = 25.4;
constexpr WebPaper kPapers[] = {
    {"Letter", 612, 792, 8.5, 11},
    {"Legal", 612, 1008, 8.5, 14},
    {"A4", 595, 842, 210 / kInch, 297 / kInch},
    {"A5", 420, 595, 148 / kInch, 210 / kInch},
    {"A3", 842, 1191, 297 / kInch, 420 / kInch},
    {"Tabloid", 792, 1224, 11, 17},
    {"Ledger", 1224, 792, 17, 11},
    {"Executive", 540, 720, 7.5, 10},
};

// Points to dots, rounded half up: a point is 72 / dpi of a dot's size.
int32_t Dots(double points, int32_t dpi) {
  return static_cast<int32_t>(points / (72.0 / dpi) + 0.5);
}

}  // namespace

std::span<const WebPaper> WebPapers() {
  return kPapers;
}

WebPage LayPage(const WebPaper& paper, bool landscape, double marginInches, int32_t dpi) {
  WebPage page;
  page.widthPoints = landscape ? paper.heightPoints : paper.widthPoints;
  page.heightPoints = landscape ? paper.widthPoints : paper.heightPoints;
  page.widthInches = landscape ? paper.heightInches : paper.widthInches;
  page.heightInches = landscape ? paper.widthInches : paper.heightInches;
  page.paperWidth = Dots(page.widthPoints, dpi);
  page.paperHeight = Dots(page.heightPoints, dpi);
  const int32_t marginPoints = static_cast<int32_t>(marginInches * 72.0 + 0.5);
  const int32_t margin = Dots(marginPoints, dpi);
  page.areaLeft = margin;
  page.areaTop = margin;
  page.areaWidth = std::max(0, page.paperWidth - 2 * margin);
  page.areaHeight = std::max(0, page.paperHeight - 2 * margin);
  return page;
}

}  // namespace tagprint::web
