// The job of one sheet: the log lines, the document, the grid walk and the punch holes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "fill.h"
#include "kinds.h"
#include "layout.h"
#include "printer_metrics.h"
#include "words.h"

namespace tagprint {

struct HoleBox {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// What the job reads of the window's controls, as they stand when Print is clicked.
struct SheetSettings {
  int kindIndex = 0;  // the kind selector's ItemIndex
  int16_t widthPosition = kWidthStart;
  int16_t lengthPosition = kLengthStart;
  std::string widthText = "2.000";  // the texts the window shows, copied into the log as shown
  std::string lengthText = "4.000";
  std::string acrossText;
  std::string downText;
  // Read anew for every cell, as the check box would be.
  std::function<bool()> holeTicked = [] { return true; };
  // None unless asked for.
  SheetWords words;
  // Registration marks for a cutting machine; none unless asked for. With marks the grid lies
  // inside them (LayOutSheet) and the count texts above are the grid's.
  MarkSettings marks;
  // What lies under each tag and how the outline is printed; nothing and as drawn unless asked
  // for. A fill's bleed sets the cells apart (LayOutSheet), and the count texts are then the
  // grid's.
  FillSettings fill;
};

// The settings of a sheet of the kind `kindIndex` at these arrow positions on this printer,
// with the size texts and counts the window shows for them. The window, the command line and
// the tests all start from these.
SheetSettings MakeSheetSettings(int kindIndex, int16_t widthPosition, int16_t lengthPosition,
                                const PrinterMetrics& metrics, std::function<bool()> holeTicked);

// The same for a sheet with registration marks on a page placed on its paper as `page` says:
// the count texts are those of the grid inside the marks. Throws where the marks cannot be
// printed on this page (see LayOutSheet).
SheetSettings MakeSheetSettings(int kindIndex, int16_t widthPosition, int16_t lengthPosition,
                                const PrinterMetrics& metrics, const PagePlacement& page,
                                const MarkSettings& marks, std::function<bool()> holeTicked);

// Sets the settings' fill, and the count texts to those of the grid it gives on `metrics'`
// page placed on its paper as `page` says (a bleed sets the cells apart). Throws what
// CheckFillSettings refuses.
void SetFill(SheetSettings& settings, const FillSettings& fill, const PrinterMetrics& metrics,
             const PagePlacement& page);

// The grid of a sheet of these settings on `metrics`' page, placed on its paper as `page`
// says (read only where the settings need the paper: marks).
SheetLayout LayOutSheet(const TagKindInfo& kind, const SheetSettings& settings,
                        const PrinterMetrics& metrics, const PagePlacement& page);

// Why not one tag of this size fits on the printable area: "No tag fits on <printer>: " and
// which of the length (across the page) and the width (down it) is more than the page allows,
// ending in a full stop. Empty when a tag fits, and also when the tag or the page has no dots
// at all, which the job refuses with its own words. Every output refuses such a sheet before
// anything is sent or written: it would be a blank page reported as done.
std::string NoTagFits(int16_t widthPosition, int16_t lengthPosition, const PrinterMetrics& metrics);

// Why a sheet whose fill's bleed sets the cells apart holds no tag of this size on the
// printable area ("No tag of 2.000 by 8.000 in fits on P with a bleed of 1.588 mm round every
// tag: ..."); empty when one fits, without a bleed, and with marks (NoTagFitsInsideMarks says).
std::string NoTagFitsWithBleed(const SheetLayout& layout, int16_t widthPosition,
                               int16_t lengthPosition, const TagDots& tag, const FillSettings& fill,
                               const PrinterMetrics& metrics);

// The punch-hole box of the cell whose right edge is x1 and top y0.
HoleBox PunchHoleBox(int32_t x1, int32_t y0, int32_t Wd, int32_t Ld);

// Works out the cell's punch-hole box and, when ticked, draws the hole as two half ellipses.
// Returns the box, drawn or not.
HoleBox DrawPunchHole(Canvas& canvas, int32_t x1, int32_t y0, int32_t Wd, int32_t Ld, bool ticked);

// The longest side of a page that is drawn at all, in micrometres: 5 m, more than the largest
// paper a printer driver declares in practice. A page past it (a driver's bogus size) would
// take minutes and gigabytes to draw, and is refused instead.
inline constexpr int32_t kPageLimitMicrometres = 5'000'000;

// Throws, naming the page's size, when the printable area is longer than kPageLimitMicrometres
// either way. The resolutions must be at least 1.
void RefuseOversizedPage(const PrinterMetrics& metrics);

// How many tags of a sheet are whole on the page and take words: the grid walk's cells but
// those of a row that begins above the page, on a sheet without marks.
int32_t TagsWithWords(const TagKindInfo& kind, int32_t Wd, int32_t Ld,
                      const PrinterMetrics& metrics);

// The pages a sheet of `words` takes with `perPage` tags for words on each: one, or as many as
// a list needs.
int32_t PagesFor(const SheetWords& words, int32_t perPage);

// Every tag's lines of settings.words fitted to the kind's writing area at this size and
// resolution, measured on `measure`, as the sheet job fits them before it opens a document:
// one entry per tag of the list (one for every tag's words), none without words. Throws what
// the fitting refuses, naming the tag (a line too long even at the least size says how long it
// is and how long it may be), and a list past kMaxListTags.
std::vector<std::vector<FittedLine>> FitSheetWords(Canvas& measure, const TagKindInfo& kind,
                                                   const SheetSettings& settings,
                                                   const PrinterMetrics& metrics, int32_t Wd,
                                                   int32_t Ld);

// Prints one sheet of the kind settings.kindIndex names and returns its log lines for the
// caller to save. With words (settings.words), every tag's lines are fitted before the
// document is opened, so a line that does not fit is refused with nothing printed; a list
// longer than a sheet goes on as many pages of one document as it needs, each page with every
// outline, the last with words on the tags that remain. The log is the sheet's log, written
// once: for a document of more than one page, each page's column lines are followed by
// "Finished page K of N.". Errors are thrown as they come; nothing is caught here, so a failed
// sheet returns no log. A kind index outside 0..9 is refused with std::out_of_range (the window
// never calls the job for one); an oversized page before the document is opened. `hole` is the one
// box of the process, overwritten every cell.
std::vector<std::string> RunSheetJob(PrinterDevice& device, PrinterMetrics& metrics,
                                     const SheetSettings& settings, HoleBox& hole);
// The same for a kind the caller has looked up already (settings.kindIndex is `kind`'s).
std::vector<std::string> RunSheetJob(PrinterDevice& device, PrinterMetrics& metrics,
                                     const TagKindInfo& kind, const SheetSettings& settings,
                                     HoleBox& hole);

}  // namespace tagprint
