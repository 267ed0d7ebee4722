// The few entry points the page calls: what the window shows (kinds, papers, sizes, counts,
// refusals) and the sheet itself, run by the core's own job on a WebDevice. Errors never leave
// here as exceptions: an entry point that fails returns -1 and LastError() says why, as the
// window's message box would.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "paper.h"
#include "sheet/job.h"
#include "sheet/kinds.h"
#include "sheet/layout.h"
#include "sheet/printer_metrics.h"
#include "sheet/words.h"
#include "sheet/words_list.h"
#include "web_device.h"

namespace tagprint::web {
namespace {

std::string lastError;
std::string text;  // the last text an entry point returned
SheetWords words;  // the words of every later sheet
MarkSettings marks;  // the registration marks of every later sheet

const char* Returned(std::string value) {
  text = std::move(value);
  return text.c_str();
}

// Runs `work`, turning what it throws into -1 and LastError.
template <class Work>
int32_t Guarded(Work work) {
  try {
    lastError.clear();
    return work();
  } catch (const std::bad_alloc&) {
    lastError = "Not enough memory for this sheet.";
  } catch (const std::exception& e) {
    lastError = e.what();
  }
  return -1;
}

const WebPaper* PaperAt(int32_t index) {
  const auto papers = WebPapers();
  return index >= 0 && static_cast<size_t>(index) < papers.size() ? &papers[index] : nullptr;
}

// The printer's values for a page: the area's dots, one resolution both ways.
PrinterMetrics MetricsOf(const WebPage& page, int32_t dpi, std::string name) {
  return {dpi, dpi, page.areaWidth, page.areaHeight, std::move(name)};
}

// What a device throws where the sheet's words have all been fitted: the job goes no further.
struct WordsFitted {};

// The device of a sheet whose words are only fitted, never drawn.
class FittingDevice : public WebDevice {
 public:
  using WebDevice::WebDevice;
  void BeginDoc() override { throw WordsFitted{}; }
};

// Where a sheet of `kind` at this size lies on `page` with the marks set: the grid inside
// them. Throws where the marks cannot be printed on this page.
SheetLayout MarkedLayout(const TagKindInfo& kind, int16_t width, int16_t length,
                         const PrinterMetrics& metrics, const WebPage& page) {
  SheetSettings settings = MakeSheetSettings(kind.index, width, length, metrics, [] { return true; });
  settings.marks = marks;
  return LayOutSheet(kind, settings, metrics,
                     {page.paperWidth, page.paperHeight, page.areaLeft, page.areaTop});
}

bool InRange(int32_t width, int32_t length) {
  return width >= kWidthMin && width <= kWidthMax && length >= kLengthMin && length <= kLengthMax;
}

}  // namespace
}  // namespace tagprint::web

using namespace tagprint;
using namespace tagprint::web;

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* tagprint_last_error() {
  return lastError.c_str();
}

EMSCRIPTEN_KEEPALIVE int32_t tagprint_kind_count() {
  return kKindCount;
}

EMSCRIPTEN_KEEPALIVE const char* tagprint_kind_name(int32_t index) {
  const TagKindInfo* kind = FindKind(index);
  return kind != nullptr ? kind->name : "";
}

EMSCRIPTEN_KEEPALIVE int32_t tagprint_paper_count() {
  return static_cast<int32_t>(WebPapers().size());
}

EMSCRIPTEN_KEEPALIVE const char* tagprint_paper_name(int32_t index) {
  const WebPaper* paper = PaperAt(index);
  return paper != nullptr ? paper->name : "";
}

// The page in `out`: paper width and height, area left, top, width and height (dots), the
// paper's width and height in points; and its width and height in inches in `inches`.
EMSCRIPTEN_KEEPALIVE int32_t tagprint_lay_page(int32_t paper, int32_t landscape, double margin,
                                               int32_t dpi, int32_t* out, double* inches) {
  const WebPaper* found = PaperAt(paper);
  if (found == nullptr || dpi < 2 || dpi > kDpiMax) return -1;
  const WebPage page = LayPage(*found, landscape != 0, margin, dpi);
  const int32_t values[] = {page.paperWidth, page.paperHeight, page.areaLeft,    page.areaTop,
                            page.areaWidth,  page.areaHeight,  page.widthPoints, page.heightPoints};
  for (int i = 0; i < 8; ++i) out[i] = values[i];
  inches[0] = page.widthInches;
  inches[1] = page.heightInches;
  return 0;
}

// ".500", "2.000": a size in sixteenths as the window shows it.
EMSCRIPTEN_KEEPALIVE const char* tagprint_size_text(int32_t position) {
  return Returned(SizeText(static_cast<int16_t>(position)));
}

// The counts across and down into `out`, and the window's refusal where no tag fits ("" where
// one does), for a tag of `kind` on a page named `name`. With marks, the grid inside them, and
// the refusal where the marks cannot be printed or no cell is clear of them.
EMSCRIPTEN_KEEPALIVE const char* tagprint_counts(int32_t kind, int32_t width, int32_t length,
                                                 int32_t paper, int32_t landscape, double margin,
                                                 int32_t dpi, const char* name, int32_t* out) {
  out[0] = out[1] = 0;
  const WebPaper* found = PaperAt(paper);
  const TagKindInfo* info = FindKind(kind);
  if (found == nullptr || info == nullptr || !InRange(width, length) || dpi < 2 || dpi > kDpiMax)
    return "";
  const WebPage page = LayPage(*found, landscape != 0, margin, dpi);
  const PrinterMetrics metrics = MetricsOf(page, dpi, name);
  const auto w = static_cast<int16_t>(width);
  const auto l = static_cast<int16_t>(length);
  const TagDots tag = ConvertTagSize(w, l, metrics);
  const TagCounts counts = CountTags(tag, metrics);
  out[0] = counts.Across;
  out[1] = counts.Down;
  std::string noFit = NoTagFits(w, l, metrics);
  if (marks.On()) {
    out[0] = out[1] = 0;
    try {
      const SheetLayout layout = MarkedLayout(*info, w, l, metrics, page);
      out[0] = layout.Across();
      out[1] = layout.Down();
      if (noFit.empty()) noFit = NoTagFitsInsideMarks(layout, w, l, tag, metrics);
    } catch (const std::runtime_error& e) {
      if (noFit.empty()) noFit = e.what();
    }
  }
  return Returned(noFit);
}

// The words of later sheets. None: no words. The same lines on every tag: `lines`, one line
// of text per line ("\n" between). A list: the bytes of a list file, read by the core's own
// reader with its refusals. Returns the number of tags the words are for, or -1.
EMSCRIPTEN_KEEPALIVE int32_t tagprint_set_no_words() {
  words = SheetWords();
  return 0;
}

EMSCRIPTEN_KEEPALIVE int32_t tagprint_set_words_lines(const char* lines, int32_t sizePt) {
  return Guarded([&] {
    SheetWords next;
    next.sizePt = sizePt;
    TagWords tag;
    std::string all(lines);
    size_t from = 0;
    for (;;) {
      const size_t end = all.find('\n', from);
      tag.lines.push_back(
          all.substr(from, end == std::string::npos ? std::string::npos : end - from));
      if (end == std::string::npos) break;
      from = end + 1;
    }
    // Blank lines below the last one with words are no lines at all.
    while (!tag.lines.empty() && tag.lines.back().empty()) tag.lines.pop_back();
    if (tag.lines.size() > static_cast<size_t>(kMaxWordLines))
      throw std::runtime_error("A tag takes " + std::to_string(kMaxWordLines) + " lines at most.");
    if (!tag.lines.empty()) {
      next.tags = {tag};
      next.everyTag = true;
    }
    words = std::move(next);
    return static_cast<int32_t>(words.tags.size());
  });
}

EMSCRIPTEN_KEEPALIVE int32_t tagprint_set_words_list(const char* bytes, int32_t size,
                                                     int32_t sizePt) {
  return Guarded([&] {
    SheetWords next;
    next.sizePt = sizePt;
    next.tags = ParseWordsList(std::string_view(bytes, static_cast<size_t>(size)));
    words = std::move(next);
    return static_cast<int32_t>(words.tags.size());
  });
}

// The registration marks of later sheets: `layout` 0 for none, 3 or 4; the inset, the arms'
// length and their thickness in micrometres. Returns 0, or -1 where the lengths are out of
// their ranges (LastError says which), leaving the marks as they were.
EMSCRIPTEN_KEEPALIVE int32_t tagprint_set_marks(int32_t layout, int32_t inset, int32_t length,
                                                int32_t thickness) {
  return Guarded([&] {
    MarkSettings next;
    if (layout == 3) next.layout = MarksLayout::Three;
    else if (layout == 4) next.layout = MarksLayout::Four;
    else if (layout != 0) throw std::runtime_error("The marks are none, 3 or 4.");
    next.inset = inset;
    next.length = length;
    next.thickness = thickness;
    if (const std::string why = CheckMarkSettings(next); !why.empty())
      throw std::runtime_error(why);
    marks = next;
    return 0;
  });
}

// The tags of a list that one sheet takes words on, at this size on this page (with marks, the
// cells clear of them; none where the marks cannot be printed).
EMSCRIPTEN_KEEPALIVE int32_t tagprint_tags_per_sheet(int32_t kind, int32_t width, int32_t length,
                                                     int32_t paper, int32_t landscape,
                                                     double margin, int32_t dpi) {
  const WebPaper* found = PaperAt(paper);
  const TagKindInfo* info = FindKind(kind);
  if (found == nullptr || info == nullptr || !InRange(width, length)) return 0;
  const WebPage page = LayPage(*found, landscape != 0, margin, dpi);
  const PrinterMetrics metrics = MetricsOf(page, dpi, "");
  const auto w = static_cast<int16_t>(width);
  const auto l = static_cast<int16_t>(length);
  const TagDots tag = ConvertTagSize(w, l, metrics);
  if (!marks.On()) return TagsWithWords(*info, tag.Wd, tag.Ld, metrics);
  try {
    return MarkedLayout(*info, w, l, metrics, page).Tags(tag.Wd, tag.Ld);
  } catch (const std::runtime_error&) {
    return 0;
  }
}

// A length as a person types it, in micrometres ("10 mm", "0.4 in", "1,5 cm"; a bare number
// in millimetres); -1 for anything else.
EMSCRIPTEN_KEEPALIVE int32_t tagprint_parse_length(const char* text) {
  return ParseLength(text, true).value_or(-1);
}

// The sheets a list of words fills at this size on this page (1 without a list).
EMSCRIPTEN_KEEPALIVE int32_t tagprint_sheets_for_words(int32_t kind, int32_t width, int32_t length,
                                                       int32_t paper, int32_t landscape,
                                                       double margin, int32_t dpi) {
  const WebPaper* found = PaperAt(paper);
  const TagKindInfo* info = FindKind(kind);
  if (found == nullptr || info == nullptr || !InRange(width, length)) return 1;
  return PagesFor(words, std::max(0, tagprint_tags_per_sheet(kind, width, length, paper, landscape,
                                                            margin, dpi)));
}

// Runs the sheet job for these choices on a page of `form` (SheetForm) named `name`, handing
// every call to the page. With `withWords` 0 the words are left out (a cut file); with a list,
// `entryCount` entries from `firstEntry` on stand for the whole list where `entryCount` is above
// 0 (one sheet of a long list). Refuses, as every output does, a sheet where no tag fits. With
// `fitOnly` the job stops once the words are fitted, before anything is drawn: a line that does
// not fit is refused as the whole sheet would refuse it. Returns 0, or -1.
EMSCRIPTEN_KEEPALIVE int32_t tagprint_run_sheet(int32_t form, const char* name, int32_t kind,
                                                int32_t width, int32_t length, int32_t hole,
                                                int32_t paper, int32_t landscape, double margin,
                                                int32_t dpi, int32_t withWords, int32_t firstEntry,
                                                int32_t entryCount, int32_t fitOnly) {
  return Guarded([&] {
    const WebPaper* found = PaperAt(paper);
    if (found == nullptr) throw std::runtime_error("No paper is chosen.");
    if (!InRange(width, length)) throw std::runtime_error("The tag's size is out of range.");
    if (dpi < 2 || dpi > kDpiMax) throw std::runtime_error("The resolution is out of range.");
    if (form < 0 || form > 2) throw std::runtime_error("No such output.");
    const WebPage page = LayPage(*found, landscape != 0, margin, dpi);
    PrinterMetrics metrics = MetricsOf(page, dpi, name);
    const auto w = static_cast<int16_t>(width);
    const auto l = static_cast<int16_t>(length);
    if (const std::string noFit = NoTagFits(w, l, metrics); !noFit.empty())
      throw std::runtime_error(noFit);
    const bool ticked = hole != 0;
    SheetSettings settings =
        MakeSheetSettings(kind, w, l, metrics,
                          {page.paperWidth, page.paperHeight, page.areaLeft, page.areaTop}, marks,
                          [ticked] { return ticked; });
    if (withWords != 0) {
      settings.words = words;
      const auto& tags = words.tags;
      if (!words.everyTag && entryCount > 0 && firstEntry >= 0 &&
          static_cast<size_t>(firstEntry) < tags.size()) {
        const auto from = tags.begin() + firstEntry;
        const auto to = tags.size() - firstEntry > static_cast<size_t>(entryCount)
                            ? from + entryCount
                            : tags.end();
        settings.words.tags.assign(from, to);
      }
    }
    HoleBox box;
    if (fitOnly != 0) {
      FittingDevice device(name, page, dpi, static_cast<SheetForm>(form));
      try {
        RunSheetJob(device, metrics, settings, box);
      } catch (const WordsFitted&) {
      }
      return 0;
    }
    WebDevice device(name, page, dpi, static_cast<SheetForm>(form));
    RunSheetJob(device, metrics, settings, box);
    return 0;
  });
}

// One tag of `kind` at this size, with its hole, drawn on a page of its own at `dpi` (the
// kind's picture beside its name); the page's width and height in dots go into `out`.
EMSCRIPTEN_KEEPALIVE int32_t tagprint_run_icon(int32_t kind, int32_t width, int32_t length,
                                               int32_t dpi, int32_t* out) {
  return Guarded([&] {
    if (!InRange(width, length)) throw std::runtime_error("The tag's size is out of range.");
    PrinterMetrics metrics{dpi, dpi, 0, 0, "tag"};
    const auto w = static_cast<int16_t>(width);
    const auto l = static_cast<int16_t>(length);
    const TagDots tag = ConvertTagSize(w, l, metrics);
    WebPage page;
    page.areaWidth = page.paperWidth = tag.Ld;
    page.areaHeight = page.paperHeight = tag.Wd;
    metrics.PageWidth = tag.Ld;
    metrics.PageHeight = tag.Wd;
    out[0] = tag.Ld;
    out[1] = tag.Wd;
    SheetSettings settings = MakeSheetSettings(kind, w, l, metrics, [] { return true; });
    WebDevice device("tag", page, dpi, SheetForm::Printed);
    HoleBox box;
    RunSheetJob(device, metrics, settings, box);
    return 0;
  });
}

}  // extern "C"
