/*
 * Turns a sheet's drawing calls into calls of the page's script. The device keeps the order of a
 * document: BeginDoc opens it, and NewPage and EndDoc are refused while none is open. The canvas
 * gathers a cell's calls into contours and hands them on as stroke steps, path data or polylines,
 * by the form of the output. Since a cell is handed on late, a mark, a new pen width, a new page
 * and the document's end flush the canvas first.
 */
#include "web_device.h"

#include <stdexcept>
#include <vector>

#include "page_calls.h"

namespace tagprint::web {

void WebCanvas::DrawCell(const std::vector<Contour>& contours) {
  switch (form_) {
    case SheetForm::Printed: {
      if (!Reaches(contours, area_)) return;
      const PointF origin = CellOrigin(contours);
      std::vector<double> numbers;
      for (const PathStep& step : StrokeSteps(contours, kPrintBridge, origin))
        numbers.insert(numbers.end(), {double(step.verb), step.c1.x, step.c1.y, step.c2.x,
                                       step.c2.y, step.to.x, step.to.y});
      // The count is of steps, not numbers: 14 numbers are 2 steps.
      page_stroke(origin.x, origin.y, numbers.data(), static_cast<int32_t>(numbers.size() / 7));
      return;
    }
    case SheetForm::SvgCut: {
      if (marked_) {
        // Everything to cut lies inside the marks; each contour apart, holes told.
        if (!Reaches(contours, area_)) return;
        // Runs in step with the contours: holes[i] tells of contours[i].
        const std::vector<bool> holes = PunchHoleContours(contours);
        for (size_t i = 0; i < contours.size(); ++i) {
          const std::string data = CutPathData({contours[i]}, area_);
          if (!data.empty()) page_cut_path(holes[i] ? 1 : 0, data.c_str());
        }
        return;
      }
      const std::string data = CutPathData(contours, area_);
      if (!data.empty()) page_cut_path(-1, data.c_str());
      return;
    }
    case SheetForm::DxfCut:
      for (const CutPolyline& polyline : CutPolylines(contours, area_, dpi_)) {
        std::vector<double> numbers;
        for (const PointF p : polyline.points) numbers.insert(numbers.end(), {p.x, p.y});
        page_cut_polyline(polyline.hole, polyline.closed, numbers.data(),
                          static_cast<int32_t>(polyline.points.size()));
      }
      return;
  }
}

void WebCanvas::Mark(const RegistrationMark& mark) {
  // A cell still gathered belongs before the mark, and is handed on while marked_ has its old
  // value.
  Flush();
  marked_ = true;
  std::vector<int32_t> points;
  for (const DotPoint& p : mark.outline) points.insert(points.end(), {p.x, p.y});
  page_mark(mark.id, points.data(), static_cast<int32_t>(mark.outline.size()));
}

TextExtent WebCanvas::MeasureText(const TextFont& font, std::string_view line) {
  // A cut file takes no words, and measures none.
  if (form_ != SheetForm::Printed) return {};
  int32_t extent[4] = {};
  // The line goes with its length because a string_view need not end in a nul.
  if (page_measure(font.family.c_str(), font.sizeDots, line.data(),
                   static_cast<int32_t>(line.size()), extent) != 0)
    throw std::runtime_error("The font family \"" + font.family +
                             "\" is not in this page. Choose DejaVu Sans.");
  return {extent[0], extent[1], extent[2], extent[3]};
}

void WebCanvas::Text(int32_t x, int32_t y, const TextFont& font, std::string_view line) {
  if (form_ != SheetForm::Printed) return;
  page_text(x, y, font.family.c_str(), font.sizeDots, line.data(),
            static_cast<int32_t>(line.size()));
}

// The canvas area starts at (0, 0), the corner inside the margins; the margins themselves are told
// only by Placement.
WebDevice::WebDevice(std::string name, const WebPage& page, int32_t dpi, SheetForm form)
    : name_(std::move(name)),
      page_(page),
      dpi_(dpi),
      canvas_(form, BoxF{0, 0, double(page.areaWidth), double(page.areaHeight)}, dpi) {}

void WebDevice::BeginDoc() {
  if (open_) throw std::runtime_error("Printing in progress");
  // Checked before open_ is set, so a refused document leaves the device closed and the page hears
  // nothing.
  if (page_.areaWidth < 1 || page_.areaHeight < 1)
    throw std::runtime_error("The paper has no printable area inside its margins (" +
                             std::to_string(page_.areaWidth) + " by " +
                             std::to_string(page_.areaHeight) + " dots).");
  open_ = true;
  page_begin_doc();
}

void WebDevice::SetPenWidth(int32_t dots) {
  // The cell drawn so far must reach the page before the width changes, or it would be stroked
  // with the new one.
  canvas_.Finish();
  page_pen_width(dots);
}

void WebDevice::NewPage() {
  if (!open_) throw std::runtime_error("No document is open.");
  canvas_.Finish();
  page_new_page();
}

void WebDevice::EndDoc() {
  if (!open_) throw std::runtime_error("No document is open.");
  canvas_.Finish();
  open_ = false;
  page_end_doc();
}

}  // namespace tagprint::web
