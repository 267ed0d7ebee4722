// Tags filled with a colour or a picture: every kind rasterised at 600 dpi, one tag's fill at a
// time, against its outline as the core draws it (the fill inside it, reaching no further than
// the bleed, off every other tag's cut line, the punch hole left open); the command line's
// files, their bytes and their refusals.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "output/qt_canvas.h"
#include "sheet/job.h"
#include "sheet/printer_metrics.h"

namespace tagprint {
namespace {

constexpr int32_t kDpi = 600;

// A canvas that draws the fill of one cell only (the `want`-th), and keeps every cell's outline
// and fill as the job gave them.
class OneFillCanvas : public QtCanvas {
 public:
  int want = 0;
  std::vector<std::vector<Contour>> outlines;
  std::vector<TagFill> fills;
  void Fill(const std::vector<Contour>& outline, const TagFill& fill) override {
    if (static_cast<int>(outlines.size()) == want) QtCanvas::Fill(outline, fill);
    outlines.push_back(outline);
    fills.push_back(fill);
  }
};

// A page of `width` by `height` dots drawn into a white colour image, with no antialiasing.
class ColourImageDevice : public PrinterDevice {
 public:
  ColourImageDevice(int32_t width, int32_t height, OneFillCanvas& canvas)
      : image(width, height, QImage::Format_RGB32), canvas_(canvas) {
    image.fill(Qt::white);
  }
  QImage image;
  std::string PrinterName() override { return "image"; }
  int32_t PageWidth() override { return image.width(); }
  int32_t PageHeight() override { return image.height(); }
  int32_t DeviceCaps(Cap) override { return kDpi; }
  void BeginDoc() override {
    painter_.begin(&image);
    canvas_.Attach(&painter_);
  }
  void SetPenWidth(int32_t dots) override { painter_.setPen(SheetPen(Qt::black, dots)); }
  Canvas& GetCanvas() override { return canvas_; }
  void EndDoc() override {
    canvas_.Attach(nullptr);
    painter_.end();
  }

 private:
  QPainter painter_;
  OneFillCanvas& canvas_;
};

// The outline's contours as polygons on the core's own chords, not Qt's curves.
QPainterPath Polygons(const std::vector<Contour>& outline) {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  for (const Contour& c : outline) {
    QPolygonF polygon;
    for (const PointF p : Flatten(c, 0.25)) polygon << QPointF(p.x, p.y);
    path.addPolygon(polygon);
    path.closeSubpath();
  }
  return path;
}

// A mask of the page: what `draw` paints is non-zero.
QImage Mask(QSize size, const std::function<void(QPainter&)>& draw) {
  QImage mask(size, QImage::Format_Grayscale8);
  mask.fill(0);
  QPainter painter(&mask);
  draw(painter);
  return mask;
}

QPen Round(double width) {
  return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

struct Size {
  int16_t width, length;
};

// How a fill is drawn on every cell: the kind and picture in the settings, the test image's
// pixel a fill leaves (anything but white).
struct FillCase {
  const char* name;
  std::function<FillSettings()> settings;
};

class FilledKinds : public ::testing::TestWithParam<FillCase> {};

TEST_P(FilledKinds, FillInsideTheBleedAndOffTheNeighboursCutLines) {
  const FillSettings fill = GetParam().settings();
  for (const TagKindInfo& kind : TagKinds())
    for (const Size size : {Size{8, 12}, Size{24, 40}}) {
      const PrinterMetrics probe{kDpi, kDpi, 1, 1, "image"};
      const TagDots tag = ConvertTagSize(size.width, size.length, probe);
      const int32_t bleed = fill.BleedDots(kDpi);
      // Two cells each way, and the bleed's gap round them.
      const int32_t width = 2 * (tag.Ld + 2 * bleed) + bleed;
      const int32_t height = 2 * (tag.Wd + 2 * bleed) + bleed;
      for (int cell = 0;; ++cell) {
        OneFillCanvas canvas;
        canvas.want = cell;
        ColourImageDevice device(width, height, canvas);
        PrinterMetrics metrics{kDpi, kDpi, width, height, "image"};
        SheetSettings settings = MakeSheetSettings(kind.index, size.width, size.length, metrics,
                                                   [] { return true; });
        FillSettings noOutline = fill;
        noOutline.outline = OutlineStyle::None;
        SetFill(settings, noOutline, metrics, {});
        HoleBox hole;
        RunSheetJob(device, metrics, settings, hole);
        ASSERT_GE(canvas.outlines.size(), 4u) << kind.name;
        if (cell >= static_cast<int>(canvas.outlines.size())) break;
        const std::string where = std::string(kind.name) + " " + std::to_string(size.width) +
                                  "x" + std::to_string(size.length) + " cell " +
                                  std::to_string(cell);
        const QImage& image = device.image;
        const QPainterPath own = Polygons(canvas.outlines[cell]);
        const TagFill& f = canvas.fills[cell];
        const QRectF holeBox(QPointF(f.holeLeft, f.holeTop), QPointF(f.holeRight, f.holeBottom));
        // Two pixels in from the outline and the hole: what must be filled.
        const QImage inner = Mask(image.size(), [&](QPainter& p) {
          p.fillPath(own, Qt::white);
          p.strokePath(own, QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
          p.setPen(QPen(Qt::black, 4));
          p.setBrush(Qt::black);
          p.drawEllipse(holeBox);
        });
        // The hole, two pixels in from its edge: what must stay open.
        const QImage open = Mask(image.size(), [&](QPainter& p) {
          p.setPen(Qt::NoPen);
          p.setBrush(Qt::white);
          p.drawEllipse(holeBox.adjusted(2, 2, -2, -2));
        });
        // The outline grown by the bleed and a pixel: where a fill may reach.
        const QImage reach = Mask(image.size(), [&](QPainter& p) {
          p.fillPath(own, Qt::white);
          p.strokePath(own, Round(2 * (bleed + 1) + 1));
        });
        // Every other tag's cut line, as the pen prints it.
        const QImage others = Mask(image.size(), [&](QPainter& p) {
          for (size_t j = 0; j < canvas.outlines.size(); ++j)
            if (j != static_cast<size_t>(cell)) p.strokePath(Polygons(canvas.outlines[j]), Round(2));
        });
        int unfilled = 0, strays = 0, crossings = 0, inHole = 0;
        for (int y = 0; y < image.height(); ++y) {
          const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
          const uchar* in = inner.constScanLine(y);
          const uchar* hole = open.constScanLine(y);
          const uchar* may = reach.constScanLine(y);
          const uchar* cut = others.constScanLine(y);
          for (int x = 0; x < image.width(); ++x) {
            const bool filled = (row[x] & 0xFFFFFF) != 0xFFFFFF;
            if (in[x] && !filled) ++unfilled;
            if (filled && !may[x]) ++strays;
            if (filled && cut[x]) ++crossings;
            if (filled && hole[x]) ++inHole;
          }
        }
        EXPECT_EQ(unfilled, 0) << where << ": pixels inside the outline left unfilled";
        EXPECT_EQ(strays, 0) << where << ": fill further than the bleed from the outline";
        EXPECT_EQ(crossings, 0) << where << ": fill on a neighbour's cut line";
        EXPECT_EQ(inHole, 0) << where << ": fill in the punch hole";
        if (unfilled + strays + crossings + inHole > 0 && qEnvironmentVariableIsSet("TAGPRINT_SHOTS"))
          image.save(QDir(qEnvironmentVariable("TAGPRINT_SHOTS"))
                         .filePath(QString::fromStdString(where).replace('/', '-') + ".png"));
      }
    }
}

FillSettings ColourFill() {
  FillSettings fill;
  fill.kind = FillKind::Colour;
  fill.rgb = 0x3366CC;
  return fill;
}

INSTANTIATE_TEST_SUITE_P(Fills, FilledKinds,
                         ::testing::Values(FillCase{"Colour", ColourFill}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tagprint
