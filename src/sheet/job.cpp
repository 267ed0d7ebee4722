#include "job.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "shapes.h"
#include "writing_area.h"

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

SheetSettings MakeSheetSettings(int kindIndex, int16_t widthPosition, int16_t lengthPosition,
                                const PrinterMetrics& metrics, const PagePlacement& page,
                                const MarkSettings& marks, std::function<bool()> holeTicked) {
  SheetSettings settings =
      MakeSheetSettings(kindIndex, widthPosition, lengthPosition, metrics, std::move(holeTicked));
  settings.marks = marks;
  if (!marks.On()) return settings;
  const SheetLayout layout = LayOutSheet(SelectedKind(kindIndex), settings, metrics, page);
  settings.acrossText = TagsAcrossText(layout.Across());
  settings.downText = TagsDownText(layout.Down());
  return settings;
}

void SetFill(SheetSettings& settings, const FillSettings& fill, const PrinterMetrics& metrics,
             const PagePlacement& page) {
  if (const std::string why = CheckFillSettings(fill); !why.empty()) throw std::runtime_error(why);
  settings.fill = fill;
  const SheetLayout layout = LayOutSheet(SelectedKind(settings.kindIndex), settings, metrics, page);
  if (layout.plain) return;
  settings.acrossText = TagsAcrossText(layout.Across());
  settings.downText = TagsDownText(layout.Down());
}

SheetLayout LayOutSheet(const TagKindInfo& kind, const SheetSettings& settings,
                        const PrinterMetrics& metrics, const PagePlacement& page) {
  if (const std::string why = CheckMarkSettings(settings.marks); !why.empty())
    throw std::runtime_error(why);
  if (const std::string why = CheckFillSettings(settings.fill); !why.empty())
    throw std::runtime_error(why);
  return LayOutSheet(kind.firstRow,
                     ConvertTagSize(settings.widthPosition, settings.lengthPosition, metrics),
                     metrics, page, settings.marks, settings.fill.BleedDots(metrics.DpiX));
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

std::string NoTagFitsWithBleed(const SheetLayout& layout, int16_t widthPosition,
                               int16_t lengthPosition, const TagDots& tag, const FillSettings& fill,
                               const PrinterMetrics& metrics) {
  if (!layout.marks.empty() || fill.BleedDots(metrics.DpiX) == 0 || layout.Tags(tag.Wd, tag.Ld) > 0)
    return {};
  return "No tag of " + SizeText(widthPosition) + " by " + SizeText(lengthPosition) +
         " in fits on " + metrics.PrinterName + " with a bleed of " + MillimetreText(fill.bleed) +
         " round every tag: the tag and its bleed are larger than the printable area. Choose a "
         "smaller tag or bleed.";
}

HoleBox PunchHoleBox(int32_t x1, int32_t y0, int32_t Wd, int32_t Ld) {
  const int32_t mid = y0 + Wd / 2;
  // Fixed offsets in dots, not scaled by the resolution.
  return Ld <= 2000 ? HoleBox{x1 - 125, mid - 31, x1 - 63, mid + 31}
                    : HoleBox{x1 - 375, mid - 62, x1 - 250, mid + 62};
}

HoleBox DrawPunchHole(Canvas& canvas, int32_t x1, int32_t y0, int32_t Wd, int32_t Ld, bool ticked) {
  const HoleBox hole = PunchHoleBox(x1, y0, Wd, Ld);
  if (ticked) {
    const auto [L, T, R, B] = hole;
    canvas.Arc(L, T, R, B, L, T, R, B);  // lower-left half
    canvas.Arc(L, T, R, B, R, B, L, T);  // upper-right half
  }
  return hole;
}

namespace {

// Keeps the contours of the one cell drawn on it: a tag's outline, for its fill.
class OutlineRecorder : public ShapeCanvas {
 public:
  const std::vector<Contour>& Record(const Outline& outline, int32_t x0, int32_t y0, int32_t x1,
                                     int32_t y1) {
    contours_.clear();
    outline.Draw(*this, x0, y0, x1, y1);
    EndCell();
    return contours_;
  }

 protected:
  void DrawCell(const std::vector<Contour>& contours) override { contours_ = contours; }

 private:
  std::vector<Contour> contours_;
};

// A length in dots as inches with three decimals, truncated.
std::string Inches(int32_t dots, int32_t dpi) {
  const int64_t thousandths = int64_t{dots} * 1000 / dpi;
  std::string fraction = std::to_string(thousandths % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return std::to_string(thousandths / 1000) + "." + fraction;
}

}  // namespace

int32_t TagsWithWords(const TagKindInfo& kind, int32_t Wd, int32_t Ld,
                      const PrinterMetrics& metrics) {
  if (Wd < 1 || Ld < 1) return 0;
  return LayOutSheet(kind.firstRow, {Wd, Ld}, metrics, {}, MarkSettings{}, 0).Tags(Wd, Ld);
}

int32_t PagesFor(const SheetWords& words, int32_t perPage) {
  if (words.everyTag || words.tags.empty() || perPage < 1) return 1;
  const int64_t entries = static_cast<int64_t>(words.tags.size());
  return static_cast<int32_t>(std::max<int64_t>(1, (entries + perPage - 1) / perPage));
}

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

std::vector<std::vector<FittedLine>> FitSheetWords(Canvas& measure, const TagKindInfo& kind,
                                                   const SheetSettings& settings,
                                                   const PrinterMetrics& metrics, int32_t Wd,
                                                   int32_t Ld) {
  const SheetWords& words = settings.words;
  std::vector<std::vector<FittedLine>> fitted;
  if (words.tags.size() > static_cast<size_t>(kMaxListTags))
    throw std::runtime_error(TooManyTagsText());
  if (!words.Any()) return fitted;
  // The area is worked out for a cell at the page's corner with the hole as it stands now.
  const int32_t margin = metrics.DpiX / 16;
  const bool ticked = settings.holeTicked();
  const HoleBox cornerHole = PunchHoleBox(Ld, 0, Wd, Ld);
  const WritingArea area = TagWritingArea(kind, Wd, Ld, 0, 0, ticked ? &cornerHole : nullptr, margin);
  // A tag too small for one line of the least size says so by its kind and size, before
  // any line is tried against it.
  const bool anyLine = std::any_of(words.tags.begin(), words.tags.end(),
                                   [](const TagWords& tag) { return !tag.lines.empty(); });
  if (const std::string noRoom = NoRoomForWords(kind, settings.widthPosition,
                                                settings.lengthPosition, area, metrics.DpiY);
      anyLine && !noRoom.empty())
    throw std::runtime_error(noRoom + " Choose a larger tag.");
  const int32_t largest = LargestSizeDots(words.sizePt, metrics.DpiY);
  const int32_t least = LeastSizeDots(kLeastWordsSize, metrics.DpiY);
  const int32_t areaWidth = area.Empty() ? 0 : area.Right - area.Left;
  const int32_t areaHeight = area.Empty() ? 0 : area.Bottom - area.Top;
  fitted.reserve(words.tags.size());
  for (size_t i = 0; i < words.tags.size(); ++i) {
    const std::string tagName =
        words.everyTag ? "every tag" : "tag " + std::to_string(i + 1) + " of the list";
    // A character no font can draw would print as an empty box, with the sheet said to be done.
    for (const std::string& line : words.tags[i].lines)
      if (const std::string missing = measure.UndrawableCharacter(words.family, line);
          !missing.empty())
        throw std::runtime_error("The line \"" + line + "\" (" + tagName + ") has a character " +
                                 "no installed font can draw: " + missing + "; the font tried " +
                                 "is " + words.family + ". Leave it out, or install a font " +
                                 "that has it.");
    fitted.push_back(FitTagWords(measure, words.tags[i], words.family, largest, least, areaWidth,
                                 areaHeight, tagName, metrics.DpiX));
  }
  return fitted;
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

  // Where the cells lie. The paper is asked for only where something is placed from its
  // edges.
  const SheetLayout layout = LayOutSheet(
      kind, settings, metrics, settings.marks.On() ? device.Placement() : PagePlacement{});
  if (const std::string noFit = NoTagFitsInsideMarks(layout, settings.widthPosition,
                                                     settings.lengthPosition, {Wd, Ld}, metrics);
      !noFit.empty())
    throw std::runtime_error(noFit);
  if (const std::string noFit =
          NoTagFitsWithBleed(layout, settings.widthPosition, settings.lengthPosition, {Wd, Ld},
                             settings.fill, metrics);
      !noFit.empty())
    throw std::runtime_error(noFit);

  const auto outline = kind.makeOutline(Wd, Ld);  // the kind's per-sheet values

  Canvas& canvas = device.GetCanvas();

  // The words are fitted, every entry, before the document opens: a line that cannot fit is
  // refused with nothing printed. Each cell's own area places its words.
  const SheetWords& words = settings.words;
  const int32_t margin = metrics.DpiX / 16;
  const int32_t perPage = words.Any() ? layout.Tags(Wd, Ld) : 0;
  const int32_t pages = PagesFor(words, perPage);
  const std::vector<std::vector<FittedLine>> fitted =
      FitSheetWords(canvas, kind, settings, metrics, Wd, Ld);

  // A picture is read once for the sheet, before the document opens: one that cannot be had
  // is refused with nothing printed.
  const FillSettings& fill = settings.fill;
  if (fill.kind == FillKind::Picture) canvas.TakePicture(fill.picture);
  // A list's own pictures, each distinct one once.
  {
    std::vector<std::string> pictures;
    for (const TagWords& tag : words.tags)
      if (!tag.picture.empty()) pictures.push_back(tag.picture);
    std::sort(pictures.begin(), pictures.end());
    pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
    for (const std::string& picture : pictures)
      if (picture != fill.picture || fill.kind != FillKind::Picture) canvas.TakePicture(picture);
  }
  TagFill tagFill;
  tagFill.rgb = fill.rgb;
  tagFill.cover = fill.fit == PictureFit::Cover;
  tagFill.bleed = fill.BleedDots(metrics.DpiX);
  OutlineRecorder recorder;

  device.BeginDoc();
  device.SetPenWidth(2);
  if (fill.outline != OutlineStyle::Printed || fill.wordsRgb)
    canvas.Look({fill.outline, fill.wordsRgb.has_value(), fill.wordsRgb.value_or(0)});

  // Columns from left to right, the cells of each from top to bottom. The cells lie within
  // the page (or one row above it), so x0, y0, x1 and y1 fit in 32 bits.
  const int32_t firstWholeRow = layout.rowAbove ? 1 : 0;
  size_t entry = 0;  // the list's next tag
  for (int32_t page = 1; page <= pages; ++page) {
    if (page > 1) device.NewPage();
    for (const RegistrationMark& mark : layout.marks) canvas.Mark(mark);
    for (int32_t column = 0; column < layout.columns; ++column) {
      const int32_t x0 = layout.CellX(column);
      for (int32_t row = 0; row < layout.rows; ++row) {
        // A cell that would touch a mark's square is left empty.
        if (!layout.Used(column, row, Wd, Ld)) continue;
        const int32_t y0 = layout.CellY(row);
        const int32_t x1 = x0 + Ld;
        const int32_t y1 = y0 + Wd;
        const bool ticked = settings.holeTicked();
        // A cell of a row above the page is not seen whole, and takes no words.
        const bool listed = !fitted.empty() && row >= firstWholeRow;
        const size_t tag = !listed ? SIZE_MAX : words.everyTag ? 0 : entry++;
        const std::string* ownPicture = tag < words.tags.size() && !words.tags[tag].picture.empty()
                                            ? &words.tags[tag].picture
                                            : nullptr;
        // The fill lies under everything else of the cell: the tag's own picture, else the
        // sheet's fill.
        if (fill.On() || ownPicture != nullptr) {
          tagFill.picture = ownPicture != nullptr            ? std::string_view(*ownPicture)
                            : fill.kind == FillKind::Picture ? std::string_view(fill.picture)
                                                             : std::string_view();
          const HoleBox box = PunchHoleBox(x1, y0, Wd, Ld);
          tagFill.hole = ticked;
          tagFill.holeLeft = box.Left;
          tagFill.holeTop = box.Top;
          tagFill.holeRight = box.Right;
          tagFill.holeBottom = box.Bottom;
          canvas.Fill(recorder.Record(*outline, x0, y0, x1, y1), tagFill);
        }
        outline->Draw(canvas, x0, y0, x1, y1);
        hole = DrawPunchHole(canvas, x1, y0, Wd, Ld, ticked);
        if (listed && tag < fitted.size() && !fitted[tag].empty()) {
          const WritingArea area =
              TagWritingArea(kind, Wd, Ld, x0, y0, ticked ? &hole : nullptr, margin);
          DrawTagWords(canvas, fitted[tag], words.family, area.Left, area.Top, area.Right,
                       area.Bottom);
        }
        canvas.EndCell();
      }
      log.push_back("Finished drawing a column to printer.");
    }
    if (pages > 1)
      log.push_back("Finished page " + std::to_string(page) + " of " + std::to_string(pages) + ".");
  }

  device.EndDoc();
  log.push_back("Printing done.");
  return log;
}

}  // namespace tagprint
