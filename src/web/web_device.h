// The sheet job's printer in the browser: a page of dots whose every call goes to the page's
// script, in the form the output being made draws.
#pragma once
#include <string>

#include "paper.h"
#include "sheet/cell_forms.h"
#include "sheet/printer_device.h"

namespace tagprint::web {

// What the page makes of a sheet. A printed sheet (the preview, the PDF, the browser's own
// printing) gets each cell as one stroked path and its words; an SVG cut file each cell's path
// data, a DXF one its polylines; cut files hold no words.
enum class SheetForm { Printed = 0, SvgCut = 1, DxfCut = 2 };

// A cell's calls chained into contours and handed on whole, as the desktop's outputs do: a
// printed sheet leaves out a cell that reaches no more than a dot into the printable area (the
// kinds whose columns begin a row above the page draw such cells) and the page clips the rest.
class WebCanvas : public ShapeCanvas {
 public:
  WebCanvas(SheetForm form, const BoxF& area, int32_t dpi) : form_(form), area_(area), dpi_(dpi) {}
  void Finish() { Flush(); }

  // A registration mark, before a page's cells: drawn filled on a printed sheet, kept in a layer
  // of its own in a cut file. A cut file with marks gets each cell's holes and outline apart,
  // so that it can cut every hole before every outline.
  void Mark(const RegistrationMark& mark) override;

  TextExtent MeasureText(const TextFont& font, std::string_view line) override;
  void Text(int32_t x, int32_t y, const TextFont& font, std::string_view line) override;

 protected:
  void DrawCell(const std::vector<Contour>& contours) override;

 private:
  SheetForm form_;
  BoxF area_;
  int32_t dpi_;
  bool marked_ = false;
};

class WebDevice : public PrinterDevice {
 public:
  // `name` is what the sheet's messages call the device ("PDF file").
  WebDevice(std::string name, const WebPage& page, int32_t dpi, SheetForm form);

  std::string PrinterName() override { return name_; }
  int32_t PageWidth() override { return page_.areaWidth; }
  int32_t PageHeight() override { return page_.areaHeight; }
  int32_t DeviceCaps(Cap) override { return dpi_; }
  void BeginDoc() override;
  void SetPenWidth(int32_t dots) override;
  Canvas& GetCanvas() override { return canvas_; }
  void NewPage() override;
  void EndDoc() override;
  PagePlacement Placement() override {
    return {page_.paperWidth, page_.paperHeight, page_.areaLeft, page_.areaTop};
  }

 private:
  std::string name_;
  WebPage page_;
  int32_t dpi_;
  WebCanvas canvas_;
  bool open_ = false;
};

}  // namespace tagprint::web
