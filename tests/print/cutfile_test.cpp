// `tagprint --print --svg` end to end: the SVG, rendered by an independent renderer at the
// sheet's resolution, lies on the PDF of the same sheet to within a dot, and its page is the
// paper in inches. Every kind at the default size and at the two corners of the size range.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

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
    if (QStandardPaths::findExecutable("rsvg-convert").isEmpty())
      GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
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

}  // namespace
}  // namespace tagprint
