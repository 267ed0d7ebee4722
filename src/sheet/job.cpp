#include "job.h"

#include <cstdio>
#include <stdexcept>

namespace tagprint {

SheetSettings MakeSheetSettings(int kindIndex, int16_t widthPosition, int16_t lengthPosition,
                                const PrinterMetrics& metrics, std::function<bool()> holeTicked) {
  const TagCounts counts =
      CountTags(ConvertTagSize(widthPosition, lengthPosition, metrics), metrics);
  SheetSettings settings;
  settings.kindIndex = kindIndex;
  settings.widthPosition = widthPosition;
  settings.lengthPosition = lengthPosition;
  settings.widthText = SizeText(widthPosition);
  settings.lengthText = SizeText(lengthPosition);
  settings.acrossText = TagsAcrossText(counts.Across);
  settings.downText = TagsDownText(counts.Down);
  settings.holeTicked = std::move(holeTicked);
  return settings;
}

std::string NoTagFits(int16_t widthPosition, int16_t lengthPosition,
                      const PrinterMetrics& metrics) {
  const TagDots tag = ConvertTagSize(widthPosition, lengthPosition, metrics);
  if (tag.Wd < 1 || tag.Ld < 1 || metrics.PageWidth < 1 || metrics.PageHeight < 1) return {};
  const TagCounts counts = CountTags(tag, metrics);
  if (counts.Across > 0 && counts.Down > 0) return {};
  // The page in inches at the printer's own resolution, to the thousandth as the sizes are.
  const auto inches = [](int32_t dots, int32_t dpi) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", dpi > 0 ? double(dots) / dpi : 0.0);
    return std::string(text);
  };
  std::string reasons;
  if (counts.Across == 0)
    reasons += "the length (" + SizeText(lengthPosition) +
               " in) is more than the printable area's width (" +
               inches(metrics.PageWidth, metrics.DpiX) + " in)";
  if (counts.Down == 0)
    reasons += std::string(reasons.empty() ? "" : " and ") + "the width (" +
               SizeText(widthPosition) + " in) is more than the printable area's height (" +
               inches(metrics.PageHeight, metrics.DpiY) + " in)";
  return "No tag fits on " + metrics.PrinterName + ": " + reasons + ".";
}

HoleBox DrawPunchHole(Canvas& canvas, int32_t x1, int32_t y0, int32_t Wd, int32_t Ld, bool ticked) {
  const int32_t mid = y0 + Wd / 2;
  // Fixed offsets in dots, not scaled by the resolution.
  const HoleBox hole = Ld <= 2000 ? HoleBox{x1 - 125, mid - 31, x1 - 63, mid + 31}
                                  : HoleBox{x1 - 375, mid - 62, x1 - 250, mid + 62};
  if (ticked) {
    const auto [L, T, R, B] = hole;
    canvas.Arc(L, T, R, B, L, T, R, B);  // lower-left half
    canvas.Arc(L, T, R, B, R, B, L, T);  // upper-right half
  }
  return hole;
}

namespace {

// A length in dots as inches with three decimals, truncated.
std::string Inches(int32_t dots, int32_t dpi) {
  const int64_t thousandths = int64_t{dots} * 1000 / dpi;
  std::string fraction = std::to_string(thousandths % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return std::to_string(thousandths / 1000) + "." + fraction;
}

}  // namespace

void RefuseOversizedPage(const PrinterMetrics& metrics) {
  // Compared in micrometres, exactly: dots / dpi inches of 25,400 micrometres each.
  const auto tooLong = [](int32_t dots, int32_t dpi) {
    return int64_t{dots} * 25400 > int64_t{kPageLimitMicrometres} * dpi;
  };
  if (!tooLong(metrics.PageWidth, metrics.DpiX) && !tooLong(metrics.PageHeight, metrics.DpiY))
    return;
  const auto mm = [](int32_t dots, int32_t dpi) {
    return std::to_string(int64_t{dots} * 254 / (int64_t{dpi} * 10));
  };
  throw std::runtime_error(
      "The page of " + metrics.PrinterName + " is " + Inches(metrics.PageWidth, metrics.DpiX) +
      " by " + Inches(metrics.PageHeight, metrics.DpiY) + " inches (" +
      mm(metrics.PageWidth, metrics.DpiX) + " by " + mm(metrics.PageHeight, metrics.DpiY) +
      " mm), larger than any paper a printer takes (5 m at most). Choose another paper.");
}

std::vector<std::string> RunSheetJob(PrinterDevice& device, PrinterMetrics& metrics,
                                     const SheetSettings& settings, HoleBox& hole) {
  return RunSheetJob(device, metrics, SelectedKind(settings.kindIndex), settings, hole);
}

std::vector<std::string> RunSheetJob(PrinterDevice& device, PrinterMetrics& metrics,
                                     const TagKindInfo& kind, const SheetSettings& settings,
                                     HoleBox& hole) {
  RefreshPrinterMetrics(device, metrics);
  std::vector<std::string> log;
  log.push_back(metrics.PrinterName);
  log.push_back(kind.name);
  log.push_back("Printable area is X =" + std::to_string(metrics.PageWidth) +
                " Y =" + std::to_string(metrics.PageHeight));
  log.push_back("dpi =" + std::to_string(metrics.DpiX));
  const auto [Wd, Ld] = ConvertTagSize(settings.widthPosition, settings.lengthPosition, metrics);
  // The count texts are copied as the window shows them, not worked out again here.
  log.push_back("# of " + settings.acrossText + " " + settings.downText);
  log.push_back("Tag size in inches is W =" + settings.widthText + " L =" + settings.lengthText);
  log.push_back("Tag size in dots is W =" + std::to_string(Wd) + " L =" + std::to_string(Ld));

  // A printer reporting under 2 dots per inch gives a tag with no dots, and the walk below
  // would never leave its first column. Refuse it before anything goes to the printer.
  if (Wd < 1 || Ld < 1) {
    throw std::runtime_error("The printer reports " + std::to_string(metrics.DpiX) + " by " +
                             std::to_string(metrics.DpiY) +
                             " dots per inch, too few to draw a tag. Choose another printer "
                             "in Printer Setup.");
  }

  RefuseOversizedPage(metrics);

  const auto outline = kind.makeOutline(Wd, Ld);  // the kind's per-sheet values

  Canvas& canvas = device.GetCanvas();
  device.BeginDoc();
  device.SetPenWidth(2);

  const int32_t firstRow = kind.firstRow == FirstRow::AboveTop ? -Wd : 0;
  // The bounds are compared in 64 bits so that a page near the 32-bit limit cannot wrap
  // the comparison. The cells themselves stay within the page, so x0, y0, x1 and y1 fit.
  const int64_t pageWidth = metrics.PageWidth;
  const int64_t pageHeight = metrics.PageHeight;
  int32_t x0 = 0;
  int32_t y0 = firstRow;
  while (int64_t{x0} + Ld <= pageWidth) {
    while (int64_t{y0} + Wd <= pageHeight) {
      const int32_t x1 = x0 + Ld;
      const int32_t y1 = y0 + Wd;
      outline->Draw(canvas, x0, y0, x1, y1);
      hole = DrawPunchHole(canvas, x1, y0, Wd, Ld, settings.holeTicked());
      canvas.EndCell();
      y0 += Wd;
    }
    x0 += Ld;
    y0 = firstRow;
    log.push_back("Finished drawing a column to printer.");
  }

  device.EndDoc();
  log.push_back("Printing done.");
  return log;
}

}  // namespace tagprint
