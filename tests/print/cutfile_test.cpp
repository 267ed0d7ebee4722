// `tagprint --print --svg` end to end: the SVG, rendered by an independent renderer at the
// sheet's resolution, lies on the PDF of the same sheet to within a dot, and its page is the
// paper in inches. Every kind at the default size and at the two corners of the size range.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <map>

#include "output/papers.h"

#include "print/strays.h"
#include "sheet/kinds.h"
#include "sheet/printer_metrics.h"

namespace tagprint {
namespace {

constexpr int kDpi = 300;
constexpr double kPaperW = 8.5, kPaperH = 11;  // Letter

class CutFile : public ::testing::Test {
 protected:
  QTemporaryDir dir;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(dir.filePath("c/Temp")));
  }

  // Runs the program; true when it wrote its file and its log.
  bool Print(const QStringList& args) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TAGPRINT_DRIVE_C", dir.filePath("c"));
    p.setProcessEnvironment(env);
    p.start(TAGPRINT_BINARY, QStringList{"--print", "--dpi", QString::number(kDpi)} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.exitCode() == 0;
  }

  QImage Load(const QString& file) {
    QImage image(file);
    EXPECT_FALSE(image.isNull()) << file.toStdString();
    return image.convertToFormat(QImage::Format_Grayscale8);
  }
};

TEST_F(CutFile, SvgMatchesThePdfWithinADotOnPaperOfTheRightSize) {
  if (QStandardPaths::findExecutable("rsvg-convert").isEmpty())
    GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  struct Size {
    int w, l;
  };
  const Size sizes[] = {{32, 64}, {kWidthMin, kLengthMin}, {kWidthMax, kLengthMax}};
  for (const auto& kind : TagKinds())
    for (const Size s : sizes) {
      const std::string what =
          std::string(kind.name) + " " + std::to_string(s.w) + "x" + std::to_string(s.l);
      const QStringList sheet = {"--kind",   QString::number(kind.index),
                                 "--width",  QString::number(s.w),
                                 "--length", QString::number(s.l)};
      const QString pdf = dir.filePath("sheet.pdf"), svg = dir.filePath("sheet.svg");
      ASSERT_TRUE(Print(sheet + QStringList{"--pdf", pdf})) << what;
      ASSERT_TRUE(Print(sheet + QStringList{"--svg", svg})) << what;

      // The page in inches, as the file says and as the renderer takes it.
      QFile file(svg);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(file.readAll());
      const auto size =
          QRegularExpression(R"re(<svg width="([0-9.]+)in" height="([0-9.]+)in")re").match(text);
      ASSERT_TRUE(size.hasMatch()) << what << ": no size in inches";
      EXPECT_NEAR(size.captured(1).toDouble(), kPaperW, 0.01) << what;
      EXPECT_NEAR(size.captured(2).toDouble(), kPaperH, 0.01) << what;

      ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", QString::number(kDpi), "-gray", "-singlefile",
                                               pdf, dir.filePath("pdf")}),
                0);
      ASSERT_EQ(QProcess::execute("rsvg-convert", {"--dpi-x", QString::number(kDpi), "--dpi-y",
                                                   QString::number(kDpi), "--background-color",
                                                   "white", "-o", dir.filePath("svg.png"), svg}),
                0);
      const QImage printed = Load(dir.filePath("pdf.pgm"));
      const QImage drawn = Load(dir.filePath("svg.png"));
      EXPECT_NEAR(drawn.width(), kPaperW * kDpi, 1) << what;
      EXPECT_NEAR(drawn.height(), kPaperH * kDpi, 1) << what;
      ASSERT_EQ(drawn.size(), printed.size()) << what;
      // Two renderers round an edge's half-covered pixels their own ways; beyond a pixel of
      // each other is a different drawing.
      EXPECT_LE(Strays(drawn, printed), 8u) << what << ": SVG ink off the printed sheet";
      EXPECT_LE(Strays(printed, drawn), 8u) << what << ": printed ink missing from the SVG";
    }
}

// A decimal as a whole number of thousandths, exactly; -1 for what is not one.
qint64 Thousandths(const QString& text) {
  static const QRegularExpression decimal(R"(^(\d+)(?:\.(\d{1,3}))?$)");
  const auto m = decimal.match(text);
  if (!m.hasMatch()) return -1;
  return m.captured(1).toLongLong() * 1000 + m.captured(2).leftJustified(3, '0').toLongLong();
}

// A cutting program scales the drawing by the declared size over the viewBox: on every paper
// at every resolution they agree exactly, and the declared size is the paper's.
TEST_F(CutFile, SvgSizeAndViewBoxAgreeExactlyOnEveryPaper) {
  for (const Paper& paper : Papers()) {
    const QSizeF inches = QPageSize(paper.id).size(QPageSize::Millimeter) / 25.4;
    for (const int dpi : {7, 72, 96, 300, 600, 1200, 2400}) {
      const std::string what = std::string(paper.name) + " at " + std::to_string(dpi) + " dpi";
      const QString svg = dir.filePath("paper.svg");
      QProcess p;
      auto env = QProcessEnvironment::systemEnvironment();
      env.insert("TAGPRINT_DRIVE_C", dir.filePath("c"));
      p.setProcessEnvironment(env);
      p.start(TAGPRINT_BINARY, {"--print", "--paper", paper.name, "--dpi", QString::number(dpi),
                                "--width", "8", "--length", "12", "--svg", svg});
      ASSERT_TRUE(p.waitForFinished(60000)) << what;
      ASSERT_EQ(p.exitCode(), 0) << what << ": " << p.readAllStandardError().toStdString();
      QFile file(svg);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const auto root = QRegularExpression(
                            R"re(<svg width="([0-9.]+)in" height="([0-9.]+)in" viewBox="0 0 ([0-9.]+) ([0-9.]+)")re")
                            .match(QString::fromUtf8(file.readAll()));
      ASSERT_TRUE(root.hasMatch()) << what;
      const qint64 wide = Thousandths(root.captured(1)), high = Thousandths(root.captured(2));
      ASSERT_GT(wide, 0) << what;
      ASSERT_GT(high, 0) << what;
      EXPECT_EQ(Thousandths(root.captured(3)), wide * dpi) << what << ": " << root.captured(0).toStdString();
      EXPECT_EQ(Thousandths(root.captured(4)), high * dpi) << what << ": " << root.captured(0).toStdString();
      EXPECT_NEAR(wide / 1000.0, inches.width(), 0.0005) << what;
      EXPECT_NEAR(high / 1000.0, inches.height(), 0.0005) << what;
    }
  }
}

// The entities on each of the DXF's layers, by their group codes: (0, type) opens one and
// (8, layer) names its layer.
std::map<QString, int> DxfEntitiesByLayer(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLatin1(file.readAll()).split('\n');
  std::map<QString, int> count;
  bool inEntity = false;
  for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
    const int code = lines[i].trimmed().toInt();
    const QString value = lines[i + 1].trimmed();
    if (code == 0) inEntity = value == "LWPOLYLINE" || value == "POLYLINE";
    if (code == 8 && inEntity) {
      ++count[value];
      inEntity = false;
    }
  }
  return count;
}

// Every tag of a DXF is one polyline on TAGS and its punch hole one on HOLES; without holes,
// HOLES is empty. Letter at 600 dpi takes 2 by 5 tags of the default size.
TEST_F(CutFile, DxfHoldsATagAndAHoleForEveryCell) {
  const struct {
    QStringList args;
    int tags, holes;
  } cases[] = {
      {{}, 10, 10},
      {{"--no-hole"}, 10, 0},
      {{"--kind", "Rounded Corners"}, 10, 10},
      {{"--width", "16", "--length", "32"}, 40, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const QString dxf = dir.filePath("sheet.dxf");
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TAGPRINT_DRIVE_C", dir.filePath("c"));
    p.setProcessEnvironment(env);
    p.start(TAGPRINT_BINARY, QStringList{"--print", "--dxf", dxf} + c.args);
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::map<QString, int> layers = DxfEntitiesByLayer(dxf);
    EXPECT_EQ(layers["TAGS"], c.tags);
    EXPECT_EQ(layers["HOLES"], c.holes);
    EXPECT_EQ(layers.size(), 2u) << "entities on another layer";
  }
}

}  // namespace
}  // namespace tagprint
