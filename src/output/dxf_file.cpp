#include "output/dxf_file.h"

#include <dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace tagprint {

std::vector<CutPolyline> DxfFileDevice::CellPolylines(const std::vector<Contour>& cell,
                                                      const QRectF& area, int dpi) {
  return CutPolylines(cell, AreaBox(area), dpi);
}

// Keeps what the DXF holds of every cell.
class ContourCollector : public ShapeCanvas {
 public:
  QRectF area;
  int dpi = 0;
  std::vector<CutPolyline> polylines;

  void Reset() {
    Discard();
    polylines.clear();
    marks.clear();
  }
  void Finish() { Flush(); }
  void Mark(const RegistrationMark& mark) override { marks.push_back(mark); }
  std::vector<RegistrationMark> marks;

 protected:
  void DrawCell(const std::vector<Contour>& contours) override {
    for (CutPolyline& p : DxfFileDevice::CellPolylines(contours, area, dpi))
      polylines.push_back(std::move(p));
  }
};

DxfFileDevice::DxfFileDevice(const QString& target, const QPageLayout& layout, int dpi,
                             const QColor& pen)
    : SheetFileDevice(target, layout, dpi, pen), collector_(std::make_unique<ContourCollector>()) {}

DxfFileDevice::~DxfFileDevice() = default;

Canvas& DxfFileDevice::GetCanvas() {
  return *collector_;
}

void DxfFileDevice::Open() {
  collector_->Reset();
  collector_->area = QRectF(0, 0, PageWidth(), PageHeight());
  collector_->dpi = dpi_;
}

namespace {

// The lineweights a drawing may give (group 370), in hundredths of a millimetre.
constexpr int kLineweights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// A pen `dots` wide at `dpi` as the nearest lineweight a drawing may give.
int Lineweight(int32_t dots, int dpi) {
  const double hundredths = dpi > 0 ? dots * 2540.0 / dpi : 0.0;
  int best = kLineweights[0];
  for (const int w : kLineweights)
    if (std::abs(w - hundredths) < std::abs(best - hundredths)) best = w;
  return best;
}

// dxflib's writer with its output in memory: the library writes only through these calls, and
// its own writer would need a file. Each group is the code right-aligned in three columns, then
// the value, a line each, as the library's file writer puts them.
//
// dxflib writes the objects section's dictionaries and objects without their owners (group
// 330), which a reader's audit takes for broken ownership. Every object there is listed by the
// dictionary that owns it (group 350 or 360) before it is written, so the writer notes each
// listed handle's dictionary and gives the object its owner right after its own handle; the
// root dictionary, which nothing lists, is owned by no object ("0").
class BufferDxfWriter : public DL_WriterA {
 public:
  // An empty name opens no file; nothing of the base's file is used.
  BufferDxfWriter() : DL_WriterA("", DL_VERSION_2000) {}
  const std::string& Text() const { return text_; }

  void dxfReal(int gc, double value) const override {
    char digits[512];
    std::snprintf(digits, sizeof digits, "%.16f", value);
    std::string number(digits);
    // Whatever the locale's decimal sign, a drawing has a point.
    std::replace(number.begin(), number.end(), ',', '.');
    // Trailing zeros go, but one digit stays after the point: "1.0", "0.25".
    const size_t point = number.find('.');
    if (point != std::string::npos) {
      size_t end = number.find_last_not_of('0');
      end = std::max(end, point + 1);
      number.erase(end + 1);
    }
    dxfString(gc, number);
  }
  void dxfInt(int gc, int value) const override { dxfString(gc, std::to_string(value)); }
  void dxfHex(int gc, int value) const override {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(value));
    dxfString(gc, digits);
  }
  void dxfString(int gc, const char* value) const override {
    if (value != nullptr) dxfString(gc, std::string(value));
  }
  void dxfString(int gc, const std::string& value) const override {
    Put(gc, value);
    if (gc == 0) {
      if (value == "ENDSEC") inObjects_ = false;
      sectionStarts_ = value == "SECTION";
      return;
    }
    if (gc == 2 && sectionStarts_) inObjects_ = value == "OBJECTS";
    sectionStarts_ = false;
    if (!inObjects_) return;
    if (gc == 5) {
      object_ = value;
      const auto owner = owners_.find(value);
      Put(330, owner != owners_.end() ? owner->second : "0");
    } else if (gc == 350 || gc == 360) {
      owners_.emplace(value, object_);
    }
  }

 private:
  void Put(int gc, const std::string& value) const {
    const std::string code = std::to_string(gc);
    text_.append(code.size() < 3 ? 3 - code.size() : 0, ' ');
    text_ += code;
    text_ += '\n';
    text_ += value;
    text_ += '\n';
  }

  mutable std::string text_;
  // The objects section: whether the writer is in it, the handle of the object being
  // written, and the dictionary that lists each handle.
  mutable bool sectionStarts_ = false;
  mutable bool inObjects_ = false;
  mutable std::string object_;
  mutable std::map<std::string, std::string> owners_;
};

}  // namespace

FileContents DxfFileDevice::Close() {
  collector_->Finish();
  BufferDxfWriter writer;
  {
    DL_Dxf dxf;
    BufferDxfWriter* dw = &writer;
    dxf.writeHeader(*dw);
    dw->dxfString(9, "$INSUNITS");
    dw->dxfInt(70, 1);  // inches
    dw->dxfString(9, "$MEASUREMENT");
    dw->dxfInt(70, 0);  // imperial
    dw->sectionEnd();

    dw->sectionTables();
    dxf.writeVPort(*dw);
    dw->tableLinetypes(3);
    dxf.writeLinetype(*dw, DL_LinetypeData("BYBLOCK", "BYBLOCK", 0, 0, 0.0));
    dxf.writeLinetype(*dw, DL_LinetypeData("BYLAYER", "BYLAYER", 0, 0, 0.0));
    dxf.writeLinetype(*dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
    dw->tableEnd();
    dw->tableLayers(3);
    const auto layer = [&](const char* name, int color) {
      dxf.writeLayer(*dw, DL_LayerData(name, 0),
                     DL_Attributes(std::string(), color, 100, "CONTINUOUS", 1.0));
    };
    // A sheet with registration marks has them on a layer of their own, which the cutting
    // program aligns to and does not cut, and everything it cuts on one layer.
    const bool marked = !collector_->marks.empty();
    layer("0", DL_Codes::black);
    if (marked) {
      layer("REGMARKS", DL_Codes::black);
      layer("CUT", DL_Codes::black);
    } else {
      layer("TAGS", DL_Codes::black);
      layer("HOLES", DL_Codes::black);
    }
    dw->tableEnd();
    dw->tableStyle(1);
    // Spelt as dxflib spells it: the dimension style below refers to the text style by
    // handle, which the library notes only for "Standard".
    dxf.writeStyle(*dw, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 0.1, "txt", ""));
    dw->tableEnd();
    dxf.writeView(*dw);
    dxf.writeUcs(*dw);
    dw->tableAppid(1);
    dxf.writeAppid(*dw, "ACAD");
    dw->tableEnd();
    dxf.writeDimStyle(*dw, 0.1, 0.1, 0.1, 0.1, 0.1);
    dxf.writeBlockRecord(*dw);
    dw->tableEnd();
    dw->sectionEnd();

    dw->sectionBlocks();
    for (const char* block : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
      dxf.writeBlock(*dw, DL_BlockData(block, 0, 0.0, 0.0, 0.0));
      dxf.writeEndBlock(*dw, block);
    }
    dw->sectionEnd();

    dw->sectionEntities();
    // Dots on the page to inches on the paper, y up as a drawing has it.
    const QPoint offset = AreaDots().topLeft() - PaperDots().topLeft();
    // The paper's height from its size in points, as the PDF of the same sheet has it: Qt's
    // size in inches is rounded to a hundredth (A4's 11.69 in is 11.694 in), which would move
    // every point of the drawing by a tenth of a millimetre.
    const double paperHeight = layout_.fullRect(QPageLayout::Point).height() / 72.0;
    const int lineweight = Lineweight(penWidth_, dpi_);
    const auto write = [&](bool holes, const char* layerName) {
      for (const CutPolyline& c : collector_->polylines) {
        if (c.hole != holes) continue;
        const std::vector<PointF>& points = c.points;
        dxf.writePolyline(*dw,
                          DL_PolylineData(static_cast<int>(points.size()), 0, 0, c.closed ? 1 : 0),
                          DL_Attributes(layerName, 256, -1, lineweight, "BYLAYER"));
        for (const PointF p : points)
          dxf.writeVertex(*dw, DL_VertexData((offset.x() + p.x) / dpi_,
                                             paperHeight - (offset.y() + p.y) / dpi_, 0.0, 0.0));
        dxf.writePolylineEnd(*dw);
      }
    };
    if (marked) {
      // The marks as closed outlines; then every punch hole before every outline, so that a
      // machine cutting in the drawing's order never cuts a tag free before its hole.
      for (const RegistrationMark& mark : collector_->marks) {
        dxf.writePolyline(*dw, DL_PolylineData(static_cast<int>(mark.outline.size()), 0, 0, 1),
                          DL_Attributes("REGMARKS", 256, -1, -1, "BYLAYER"));
        for (const DotPoint& p : mark.outline)
          dxf.writeVertex(*dw,
                          DL_VertexData(double(offset.x() + p.x) / dpi_,
                                        paperHeight - double(offset.y() + p.y) / dpi_, 0.0, 0.0));
        dxf.writePolylineEnd(*dw);
      }
      write(true, "CUT");
      write(false, "CUT");
    } else {
      write(false, "TAGS");
      write(true, "HOLES");
    }
    dw->sectionEnd();
    dxf.writeObjects(*dw);
    dxf.writeObjectsEnd(*dw);
    dw->dxfEOF();
  }
  return QByteArray::fromStdString(writer.Text());
}

}  // namespace tagprint
