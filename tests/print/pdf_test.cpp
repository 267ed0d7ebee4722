// The sheet's own PDF writer against Qt's PDF engine: the same sheet through both, rasterised
// by an independent renderer at the sheet's resolution, lies on the same pixels to within a
// dot, on the same paper, for every kind and size corner and on a turned page with uneven
// margins. And the file is a whole PDF that the renderer reads.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "device/filedevices.h"
#include "device/outputfile.h"
#include "device/pdfcanvas.h"
#include "device/qtcanvas.h"
#include "print/strays.h"
#include "sheet/job.h"
#include "sheet/kinds.h"
#include "sheet/prt.h"

namespace tagprint {
namespace {

// The sheet through Qt's PDF engine, set up as a PDF device of the program paints it: the
// printable area clipped, the pen solid with round ends and joins, one path per cell.
class QtEnginePdf : public PrinterDevice {
 public:
  QtEnginePdf(const QPageLayout& layout, int dpi, QColor pen)
      : layout_(layout), dpi_(dpi), pen_(pen) {}
  QByteArray bytes;

  std::string PrinterName() override { return "Qt PDF"; }
  int32_t PageWidth() override { return layout_.paintRectPixels(dpi_).width(); }
  int32_t PageHeight() override { return layout_.paintRectPixels(dpi_).height(); }
  int32_t DeviceCaps(Cap) override { return dpi_; }
  void BeginDoc() override {
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setPageLayout(layout_);
    writer_->setResolution(dpi_);
    ASSERT_TRUE(painter_.begin(writer_.get()));
    painter_.setClipRect(QRect(0, 0, PageWidth(), PageHeight()));
    canvas_.SetPrintableArea(QRectF(0, 0, PageWidth(), PageHeight()));
    canvas_.Attach(&painter_);
  }
  void SetPenWidth(int32_t dots) override {
    painter_.setPen(QPen(pen_, dots, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
  Canvas& GetCanvas() override { return canvas_; }
  void EndDoc() override {
    canvas_.Attach(nullptr);
    painter_.end();
    writer_.reset();
    bytes = buffer_.data();
  }

 private:
  QPageLayout layout_;
  int dpi_;
  QColor pen_;
  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  QtCanvas canvas_;
};

class OwnPdf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "pdf_tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  }
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // Without anti-aliasing, so that every inked pixel has the pen's colour exactly.
  QImage Rasterise(const QString& pdf, int dpi, const char* stem, bool colour = false) {
    const QString base = dir.filePath(stem);
    QStringList args = {"-r", QString::number(dpi), "-singlefile", "-aa", "no", "-aaVector", "no"};
    if (!colour) args << "-gray";
    EXPECT_EQ(QProcess::execute("pdftoppm", args + QStringList{pdf, base}), 0);
    const QImage image(base + (colour ? ".ppm" : ".pgm"));
    EXPECT_FALSE(image.isNull()) << pdf.toStdString() << " was not rendered";
    return colour ? image.convertToFormat(QImage::Format_RGB32) : image;
  }

  QTemporaryDir dir;
};

TEST_F(OwnPdf, LiesOnQtsPdfOfTheSameSheet) {
  struct Page {
    const char* what;
    QPageLayout layout;
    int dpi;
  };
  const Page pages[] = {
      {"Letter, quarter inch, 300 dpi",
       QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                   QPageLayout::Point),
       300},
      {"A4 landscape, uneven margins, 150 dpi",
       QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(9, 4.5, 27, 36),
                   QPageLayout::Point),
       150},
  };
  struct Size {
    int w, l;
  };
  const Size sizes[] = {{32, 64}, {kWidthMin, kLengthMin}, {kWidthMax, kLengthMax}};
  const QColor pen(0x80, 0x20, 0x10);
  for (const Page& page : pages)
    for (const auto& kind : TagKinds())
      for (const Size s : sizes) {
        if (page.dpi != 300 && s.w != 32) continue;  // the turned page at the default size
        const std::string what = std::string(page.what) + ", " + kind.name + " " +
                                 std::to_string(s.w) + "x" + std::to_string(s.l);
        SheetSettings settings;
        settings.kindIndex = kind.index;
        settings.widthPosition = s.w;
        settings.lengthPosition = s.l;
        const auto names = DefaultKindNames();

        QtEnginePdf qt(page.layout, page.dpi, pen);
        PrinterMetrics qtMetrics;
        HoleBox qtHole;
        const auto qtLog = RunSheetJob(qt, qtMetrics, names, settings, qtHole);
        QFile qtFile(dir.filePath("qt.pdf"));
        ASSERT_TRUE(qtFile.open(QIODevice::WriteOnly));
        ASSERT_EQ(qtFile.write(qt.bytes), qt.bytes.size());
        qtFile.close();

        const QString own = dir.filePath("own.pdf");
        auto device = MakeSheetFileDevice(SheetFileKind::Pdf, own, page.layout, page.dpi, pen);
        PrinterMetrics metrics;
        HoleBox hole;
        const auto log = RunSheetJob(*device, metrics, names, settings, hole);
        // Same counts, same cells: the job saw the same page.
        ASSERT_EQ(log.size(), qtLog.size()) << what;
        for (size_t i = 1; i < log.size(); ++i) EXPECT_EQ(log[i], qtLog[i]) << what;

        QFile ownFile(own);
        ASSERT_TRUE(ownFile.open(QIODevice::ReadOnly));
        const QByteArray ownBytes = ownFile.readAll();
        EXPECT_TRUE(IsCompletePdf(ownBytes)) << what;
        EXPECT_LT(ownBytes.size(), qt.bytes.size()) << what;

        const QImage expected = Rasterise(dir.filePath("qt.pdf"), page.dpi, "qt");
        const QImage actual = Rasterise(own, page.dpi, "own");
        ASSERT_EQ(actual.size(), expected.size()) << what << ": not the same paper";
        EXPECT_LE(Strays(actual, expected), 4u) << what << ": ink off Qt's page";
        EXPECT_LE(Strays(expected, actual), 4u) << what << ": Qt's ink missing";
        if (kind.index != 0 || s.w != 32) continue;
        // The pen's colour, exactly, wherever there is ink.
        const QImage coloured = Rasterise(own, page.dpi, "colour", true);
        size_t inked = 0, otherColour = 0;
        for (int y = 0; y < coloured.height(); ++y)
          for (int x = 0; x < coloured.width(); ++x) {
            const QRgb p = reinterpret_cast<const QRgb*>(coloured.constScanLine(y))[x];
            if (p == qRgb(255, 255, 255)) continue;
            ++inked;
            otherColour += p != pen.rgb();
          }
        EXPECT_GT(inked, 1000u) << what;
        EXPECT_EQ(otherColour, 0u) << what;
      }
}

TEST(PdfNumber, WritesPlainShortNumbers) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {2400, 2, "2400"},
      {2087.5, 2, "2087.5"},
      {2043.30582, 2, "2043.31"},
      {-0.001, 2, "0"},
      {-12.345, 2, "-12.35"},
      {0.12, 9, "0.12"},
      {72.0 / 7, 9, "10.285714286"},
      {1e-12, 9, "0"},
      {128 / 255.0, 3, "0.502"},
      {2147483647, 0, "2147483647"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PdfCanvas::Number(c.value, c.decimals), QByteArray(c.text))
        << c.value << " to " << c.decimals;
}

}  // namespace
}  // namespace tagprint
