// Sheet files as an independent renderer shows them, against the calls drawn one by one with
// QPainter on the same page: the PDF (Qt's PDF engine) for every kind at the size corners, on
// Letter and on a turned A4 page with uneven margins, in the pen's colour and on the paper to
// the hundredth of a point Qt writes; and the PDF and the SVG of a fixed-seed sample of sizes
// over the whole range, each a document qpdf finds sound.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <random>

#include "output/atomic_file.h"
#include "output/dxf_file.h"
#include "output/formats.h"
#include "output/pdf_file.h"
#include "output/svg_file.h"
#include "print/strays.h"
#include "sheet/job.h"
#include "sheet/kinds.h"
#include "sheet/printer_metrics.h"
#include "sheet/shapes.h"

namespace tagprint {
namespace {

// Every call its own stroke, straight onto the painter: a line per LineTo, a path per Arc.
class CallByCallDevice : public PrinterDevice, public Canvas {
 public:
  // The paper of `layout` at `dpi`, white, the calls drawn in the printable area and clipped
  // to it, without anti-aliasing, the pen `wider` dots wider than the job's. With `joined`,
  // the ends of a cell's pieces that lie no more than kCutJoin dots apart are also joined by a
  // line, as a cut file joins them.
  CallByCallDevice(const QPageLayout& layout, int dpi, int wider, bool joined = false)
      : area_(layout.paintRectPixels(dpi)), dpi_(dpi), wider_(wider), joined_(joined) {
    const QRect paper = layout.fullRectPixels(dpi);
    image = QImage(paper.size(), QImage::Format_Grayscale8);
    image.fill(Qt::white);
  }
  QImage image;

  std::string PrinterName() override { return "calls"; }
  int32_t PageWidth() override { return area_.width(); }
  int32_t PageHeight() override { return area_.height(); }
  int32_t DeviceCaps(Cap) override { return dpi_; }
  void BeginDoc() override {
    painter_.begin(&image);
    painter_.translate(area_.topLeft());
    painter_.setClipRect(QRect(0, 0, area_.width(), area_.height()));
  }
  void SetPenWidth(int32_t dots) override {
    painter_.setPen(QPen(Qt::black, dots + wider_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
  Canvas& GetCanvas() override { return *this; }
  void EndDoc() override { painter_.end(); }
  void MoveTo(int32_t x, int32_t y) override { at_ = QPointF(x, y); }
  void LineTo(int32_t x, int32_t y) override {
    painter_.drawLine(at_, QPointF(x, y));
    ends_.insert(ends_.end(), {at_, QPointF(x, y)});
    at_ = QPointF(x, y);
  }
  void Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
           int32_t y4) override {
    const Piece arc = ArcPiece(x1, y1, x2, y2, x3, y3, x4, y4);
    const QRectF box(QPointF(arc.left, arc.top), QPointF(arc.right, arc.bottom));
    QPainterPath path;
    path.arcMoveTo(box, arc.start);
    path.arcTo(box, arc.start, arc.sweep);
    painter_.drawPath(path);
    ends_.insert(ends_.end(), {QPointF(arc.from.x, arc.from.y), QPointF(arc.to.x, arc.to.y)});
  }
  void EndCell() override {
    if (joined_)
      for (size_t a = 0; a < ends_.size(); ++a)
        for (size_t b = a + 1; b < ends_.size(); ++b)
          if (QLineF(ends_[a], ends_[b]).length() <= kCutJoin)
            painter_.drawLine(ends_[a], ends_[b]);
    ends_.clear();
  }

  // A cut file's tag is one closed shape for the cutter: where two pieces of an outline end a
  // few dots apart (the gap of up to five dots between a Scalloped tag's third and fourth
  // scallops), the file joins them with a short line the printed page does not have. The least
  // gap the cut files join; a 150 dpi sheet's cells are small enough for the least to hold.
  static constexpr double kCutJoin = 6;

 private:
  QRect area_;
  int dpi_;
  int wider_;
  bool joined_;
  QPainter painter_;
  QPointF at_;
  std::vector<QPointF> ends_;  // of the current cell's pieces
};

struct Sheet {
  int kind, w, l;
  std::string What() const {
    return std::string(TagKinds()[kind].name) + " " + std::to_string(w) + "x" + std::to_string(l);
  }
  SheetSettings Settings() const {
    SheetSettings s;
    s.kindIndex = kind;
    s.widthPosition = static_cast<int16_t>(w);
    s.lengthPosition = static_cast<int16_t>(l);
    return s;
  }
};

QPageLayout Letter() {
  return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                     QPageLayout::Point);
}

class SheetFile : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "pdf_tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  }
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // The sheet's calls on the page, drawn one by one, on paper of `size` pixels (a renderer
  // may round the paper a pixel larger).
  static QImage Calls(const Sheet& sheet, const QPageLayout& layout, int dpi, QSize size,
                      int wider = 0, bool joined = false) {
    CallByCallDevice device(layout, dpi, wider, joined);
    EXPECT_LE(std::abs(device.image.width() - size.width()), 1);
    EXPECT_LE(std::abs(device.image.height() - size.height()), 1);
    device.image = QImage(size, QImage::Format_Grayscale8);
    device.image.fill(Qt::white);
    PrinterMetrics metrics;
    HoleBox hole;
    RunSheetJob(device, metrics, sheet.Settings(), hole);
    return device.image;
  }

  // Writes the sheet into `file` as `kind`.
  void Write(const Sheet& sheet, SheetFileKind kind, const QString& file, const QPageLayout& layout,
             int dpi, QColor pen = Qt::black) {
    auto device = FormatOf(kind).makeWriter(file, layout, dpi, pen);
    PrinterMetrics metrics;
    HoleBox hole;
    RunSheetJob(*device, metrics, sheet.Settings(), hole);
  }

  // Without anti-aliasing, so that every inked pixel has the pen's colour exactly.
  QImage RasterisePdf(const QString& pdf, int dpi, bool colour = false) {
    const QString base = dir.filePath("pdf");
    QStringList args = {"-r", QString::number(dpi), "-singlefile", "-aa", "no", "-aaVector", "no"};
    if (!colour) args << "-gray";
    EXPECT_EQ(QProcess::execute("pdftoppm", args + QStringList{pdf, base}), 0);
    const QImage image(base + (colour ? ".ppm" : ".pgm"));
    EXPECT_FALSE(image.isNull()) << pdf.toStdString() << " was not rendered";
    return colour ? image.convertToFormat(QImage::Format_RGB32) : image;
  }

  // qpdf's own check of the whole document: its syntax, cross-reference table and streams.
  static void ExpectQpdfFindsNoFault(const QString& pdf, const std::string& what) {
    QProcess qpdf;
    qpdf.start("qpdf", {"--check", pdf});
    ASSERT_TRUE(qpdf.waitForFinished(30000)) << what << ": " << qpdf.errorString().toStdString();
    EXPECT_EQ(qpdf.exitCode(), 0) << what << ": " << qpdf.readAll().toStdString()
                                  << qpdf.readAllStandardError().toStdString();
  }

  QImage RasteriseSvg(const QString& svg, int dpi) {
    const QString png = dir.filePath("svg.png");
    EXPECT_EQ(QProcess::execute("rsvg-convert",
                                {"--dpi-x", QString::number(dpi), "--dpi-y", QString::number(dpi),
                                 "--background-color", "white", "-o", png, svg}),
              0);
    const QImage image(png);
    EXPECT_FALSE(image.isNull()) << svg.toStdString() << " was not rendered";
    return image.convertToFormat(QImage::Format_Grayscale8);
  }

  QTemporaryDir dir;
};

TEST_F(SheetFile, PdfLiesOnTheCallsOnThePaperInThePensColour) {
  struct Page {
    const char* what;
    QPageLayout layout;
    int dpi;
    double width, height;  // the paper in points, as the file gives it
  };
  const Page pages[] = {
      {"Letter, quarter inch, 300 dpi", Letter(), 300, 612, 792},
      {"A4 landscape, uneven margins, 150 dpi",
       QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(9, 4.5, 27, 36),
                   QPageLayout::Point),
       150, 841.89, 595.28},
  };
  const QColor pen(0x80, 0x20, 0x10);
  for (const Page& page : pages)
    for (const auto& kind : TagKinds())
      for (const auto& [w, l] :
           {std::pair{32, 64}, {kWidthMin, kLengthMin}, {kWidthMax, kLengthMax}}) {
        if (page.dpi != 300 && w != 32) continue;  // the turned page at the default size
        const Sheet sheet{kind.index, w, l};
        const std::string what = std::string(page.what) + ", " + sheet.What();
        const QString file = dir.filePath("sheet.pdf");
        Write(sheet, SheetFileKind::Pdf, file, page.layout, page.dpi, pen);

        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << what;
        const QByteArray bytes = written.readAll();
        EXPECT_TRUE(IsCompletePdf(bytes)) << what;
        const auto box = QRegularExpression(R"(/MediaBox \[\s*0 0 ([0-9.]+) ([0-9.]+)\s*\])")
                             .match(QString::fromLatin1(bytes));
        ASSERT_TRUE(box.hasMatch()) << what;
        EXPECT_NEAR(box.captured(1).toDouble(), page.width, 0.5) << what;
        EXPECT_NEAR(box.captured(2).toDouble(), page.height, 0.5) << what;

        const QImage actual = RasterisePdf(file, page.dpi);
        // The renderers round a stroke's edges their own ways: ink is held against the calls
        // drawn with a pen a dot wider, within a pixel.
        const QImage band = Calls(sheet, page.layout, page.dpi, actual.size(), 1);
        const QImage expected = Calls(sheet, page.layout, page.dpi, actual.size());
        EXPECT_LE(Strays(actual, band), 4u) << what << ": ink off the calls";
        EXPECT_LE(Strays(expected, actual), 4u) << what << ": calls missing";
        if (kind.index != 0 || w != 32) continue;
        // The pen's colour, exactly, wherever there is ink.
        const QImage coloured = RasterisePdf(file, page.dpi, true);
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

// A fixed-seed sample over every kind, size and a spread of resolutions: the sheet file of
// each lies on its calls to within a pixel.
void SampledSizesLieOnTheCalls(SheetFile& test, SheetFileKind kind) {
  std::mt19937 random(16);
  const int dpis[] = {72, 100, 150};
  for (int n = 0; n < 100; ++n) {
    const Sheet sheet{std::uniform_int_distribution<int>(0, kKindCount - 1)(random),
                      std::uniform_int_distribution<int>(kWidthMin, kWidthMax)(random),
                      std::uniform_int_distribution<int>(kLengthMin, kLengthMax)(random)};
    const int dpi = dpis[std::uniform_int_distribution<int>(0, 2)(random)];
    const std::string what = sheet.What() + " at " + std::to_string(dpi) + " dpi";
    const QString file = test.dir.filePath(kind == SheetFileKind::Svg ? "sheet.svg" : "sheet.pdf");
    test.Write(sheet, kind, file, Letter(), dpi);
    if (kind == SheetFileKind::Pdf) SheetFile::ExpectQpdfFindsNoFault(file, what);
    const QImage image =
        kind == SheetFileKind::Svg ? test.RasteriseSvg(file, dpi) : test.RasterisePdf(file, dpi);
    // pdftoppm fills a stroke's edge pixels more generously than QPainter (Oval/Circle 15x19
    // at 100 dpi puts 22 pixels more than a pixel beyond the calls' own pen): the PDF's ink is
    // held against the calls drawn a dot wider. The SVG's ink needs no such allowance, only
    // the joins a cut file adds.
    const bool svg = kind == SheetFileKind::Svg;
    const QImage band = SheetFile::Calls(sheet, Letter(), dpi, image.size(), svg ? 0 : 1, svg);
    const QImage expected = SheetFile::Calls(sheet, Letter(), dpi, image.size());
    EXPECT_LE(Strays(image, band), 4u) << what << ": ink off the calls";
    EXPECT_LE(Strays(expected, image), 4u) << what << ": calls missing";
  }
}

TEST_F(SheetFile, PdfOfSampledSizesLiesOnTheCalls) {
  SampledSizesLieOnTheCalls(*this, SheetFileKind::Pdf);
}

TEST_F(SheetFile, SvgOfSampledSizesLiesOnTheCalls) {
  if (QStandardPaths::findExecutable("rsvg-convert").isEmpty())
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  SampledSizesLieOnTheCalls(*this, SheetFileKind::Svg);
}

}  // namespace
}  // namespace tagprint
