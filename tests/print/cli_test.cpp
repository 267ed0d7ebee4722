// `tagprint --print --pdf`, end to end: the PDF's raster against the sheet's geometry, and
// the log file beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "image_device.h"
#include "sheet/job.h"

namespace tagprint {
namespace {

constexpr int kDpi = 300;
constexpr int kMargin = 75;                  // 0.25 in at 300 dpi
constexpr int kPageW = 2550, kPageH = 3300;  // Letter
constexpr int kAreaW = kPageW - 2 * kMargin, kAreaH = kPageH - 2 * kMargin;

struct Outcome {
  int exitCode;
  QString out, err;
};

class PrintToPdf : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString driveC;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    driveC = dir.filePath("c");
    ASSERT_TRUE(QDir().mkpath(driveC + "/Temp"));
  }

  Outcome Print(const QStringList& args, const QProcessEnvironment& extra = {}) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    env.insert("TAGPRINT_DRIVE_C", driveC);
    env.remove("QT_QPA_PLATFORM");  // the program must find its own way without a display
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(TAGPRINT_BINARY, QStringList{"--print"} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
  }

  QImage Rasterise(const QString& pdf) {
    const QString base = dir.filePath("page");
    const int rc = QProcess::execute(
        "pdftoppm", {"-r", QString::number(kDpi), "-gray", "-singlefile", pdf, base});
    EXPECT_EQ(rc, 0);
    QImage image(base + ".pgm");
    EXPECT_FALSE(image.isNull());
    return image.convertToFormat(QImage::Format_Grayscale8);
  }

  QByteArray ReadLog(const QString& relative) {
    QFile f(driveC + "/" + relative);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

// The sheet the job should draw, through the same job, with a pen `pen` dots wide.
// The image has the page's size, with the printable area where the page has it.
QImage Expected(int kind, int16_t w, int16_t l, bool hole, int pen) {
  test::ImageDevice device(kAreaW, kAreaH, kDpi, pen, kMargin);
  PrinterMetrics metrics;
  HoleBox box;
  SheetSettings s;
  s.kindIndex = kind;
  s.widthPosition = w;
  s.lengthPosition = l;
  s.holeTicked = [hole] { return hole; };
  RunSheetJob(device, metrics, DefaultKindNames(), s, box);
  return device.image;
}

bool Dark(const QImage& img, int x, int y) {
  return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 128;
}

// Every dark pixel of the page lies inside the printable area and near a stroke the job
// drew; every stroke the job drew inside the printable area is printed.
void ExpectSheetMatches(const QImage& page, int kind, int16_t w, int16_t l, bool hole) {
  ASSERT_EQ(page.size(), QSize(kPageW, kPageH));
  const QImage band = Expected(kind, w, l, hole, 9);  // the strokes, 4 dots either side
  const QImage thin = Expected(kind, w, l, hole, 1);
  int strays = 0, outside = 0, missing = 0, drawn = 0;
  const QRect area(kMargin, kMargin, kAreaW, kAreaH);
  for (int y = 0; y < kPageH; ++y) {
    for (int x = 0; x < kPageW; ++x) {
      if (Dark(page, x, y)) {
        if (!area.adjusted(-1, -1, 1, 1).contains(x, y))
          ++outside;
        else if (!Dark(band, x, y))
          ++strays;
      }
      // Strokes outside the area are clipped; the pen's outer half on its border may be too.
      if (Dark(thin, x, y) && area.adjusted(1, 1, -1, -1).contains(x, y)) {
        ++drawn;
        bool near = false;
        for (int dy = -2; dy <= 2 && !near; ++dy)
          for (int dx = -2; dx <= 2 && !near; ++dx) near = Dark(page, x + dx, y + dy);
        if (!near) ++missing;
      }
    }
  }
  EXPECT_GT(drawn, 1000) << "kind " << kind;
  EXPECT_EQ(outside, 0) << "kind " << kind << ": ink outside the printable area";
  EXPECT_EQ(strays, 0) << "kind " << kind << ": ink away from every stroke";
  EXPECT_EQ(missing, 0) << "kind " << kind << ": strokes that did not print";
}

TEST_F(PrintToPdf, StandardSheetAt300DpiIsWhereTheGeometrySays) {
  const QString pdf = dir.filePath("standard.pdf");
  const Outcome run = Print({"--pdf", pdf, "--dpi", "300"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(pdf)) << "says where the sheet went";
  const QImage page = Rasterise(pdf);
  ExpectSheetMatches(page, 0, 32, 64, true);

  // The cut corners of the first cell, at the printable area's offset.
  for (auto [x, y] : {std::pair{1110, 0}, {1200, 90}, {1155, 45}, {1200, 510}, {1110, 600}})
    EXPECT_TRUE(Dark(page, x + kMargin, y + kMargin)) << x << "," << y;
  EXPECT_FALSE(Dark(page, 1190 + kMargin, 5 + kMargin)) << "the corner is cut off";

  EXPECT_EQ(ReadLog("_~Quorvel.Txt"),
            "PDF file\r\nStandard\r\nPrintable area is X =2400 Y =3150\r\ndpi =300\r\n"
            "# of Tags Across = 2 Tags Down = 5\r\nTag size in inches is W =2.000 L =4.000\r\n"
            "Tag size in dots is W =600 L =1200\r\nFinished drawing a column to printer.\r\n"
            "Finished drawing a column to printer.\r\nPrinting done.\r\n");
}

TEST_F(PrintToPdf, EveryKindPrintsItsGeometry) {
  struct Case {
    int kind;
    int16_t w, l;
    bool hole;
  };
  const Case cases[] = {
      {0, 32, 64, true},  {1, 32, 64, true}, {2, 32, 64, true}, {3, 32, 64, true},
      {4, 32, 64, true},  {5, 32, 64, true}, {6, 32, 64, true}, {7, 32, 64, true},
      {8, 32, 64, true},  {9, 32, 64, true}, {6, 13, 20, true}, {3, 8, 12, false},
      {1, 80, 128, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " " + std::to_string(c.w) + "x" +
                 std::to_string(c.l));
    const QString pdf = dir.filePath(QString("kind%1.pdf").arg(c.kind));
    QStringList args{"--pdf",    pdf,
                     "--dpi",    "300",
                     "--kind",   QString::number(c.kind),
                     "--width",  QString::number(c.w),
                     "--length", QString::number(c.l)};
    if (!c.hole) args << "--no-hole";
    const Outcome run = Print(args);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ExpectSheetMatches(Rasterise(pdf), c.kind, c.w, c.l, c.hole);
  }
}

TEST_F(PrintToPdf, SecondSheetReplacesTheLog) {
  ASSERT_EQ(Print({"--pdf", dir.filePath("a.pdf"), "--dpi", "300"}).exitCode, 0);
  ASSERT_EQ(
      Print({"--pdf", dir.filePath("b.pdf"), "--dpi", "300", "--kind", "Triangle", "--width", "8"})
          .exitCode,
      0);
  const QByteArray log = ReadLog("_~Quorvel.Txt");
  EXPECT_TRUE(log.startsWith("PDF file\r\nTriangle\r\n")) << log.toStdString();
  EXPECT_TRUE(log.contains("Tag size in inches is W =.500 L =4.000\r\n"));
  EXPECT_EQ(log.count("Finished drawing a column to printer."), 2);
}

TEST_F(PrintToPdf, MissingLogFolderFailsAfterTheSheetAndKeepsTheEarlierLog) {
  // Curved Ends logs into Temp, which the program does not create.
  ASSERT_TRUE(QDir(driveC + "/Temp").removeRecursively());
  ASSERT_EQ(Print({"--pdf", dir.filePath("first.pdf"), "--dpi", "300"}).exitCode, 0);
  const QByteArray earlier = ReadLog("_~Quorvel.Txt");

  const QString pdf = dir.filePath("curved.pdf");
  const Outcome run = Print({"--pdf", pdf, "--dpi", "300", "--kind", "Curved Ends"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(run.err.contains("Cannot create file")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QDir::toNativeSeparators(driveC + "/Temp/_~Quorvel.Txt")))
      << run.err.toStdString();
  EXPECT_TRUE(QFile::exists(pdf)) << "the sheet printed before the log failed";
  EXPECT_EQ(ReadLog("_~Quorvel.Txt"), earlier);
  EXPECT_FALSE(QFile::exists(driveC + "/Temp"));
}

TEST_F(PrintToPdf, WithNoPrinterAtAllTheSheetGoesToAPdfAndSaysWhere) {
  QProcessEnvironment env;
  env.insert("CUPS_SERVER", dir.filePath("no-spooler.sock"));  // a spooler that is not there
  env.insert("HOME", dir.filePath("home"));
  env.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
  const Outcome run = Print({}, env);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString pdf = dir.filePath("home/Documents/tagprint-sheet.pdf");
  EXPECT_TRUE(run.out.contains("Sheet written to " + QDir::toNativeSeparators(pdf)))
      << run.out.toStdString();
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_TRUE(ReadLog("_~Quorvel.Txt")
                  .contains("Printable area is X =4800 Y =6300\r\ndpi =600\r\n"
                            "# of Tags Across = 2 Tags Down = 5\r\n"))
      << ReadLog("_~Quorvel.Txt").toStdString();
}

TEST_F(PrintToPdf, RefusesOutOfRangeSizesAndUnknownKinds) {
  const std::pair<QStringList, const char*> cases[] = {
      {{"--width", "7"}, "--width must be a whole number from 8 to 80"},
      {{"--width", "81"}, "--width must be a whole number from 8 to 80"},
      {{"--length", "129"}, "--length must be a whole number from 12 to 128"},
      {{"--length", "x"}, "--length must be a whole number from 12 to 128"},
      {{"--kind", "Hexagon"}, "Unknown kind \"Hexagon\""},
      {{"--kind", "10"}, "Unknown kind \"10\""},
      {{"--color", "red"}, "--color must be #RRGGBB"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome run = Print(QStringList{"--pdf", dir.filePath("x.pdf")} << args);
    EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
  EXPECT_TRUE(ReadLog("_~Quorvel.Txt").isEmpty());
}

TEST_F(PrintToPdf, PaperAndMarginSetThePrintableArea) {
  const QString pdf = dir.filePath("a4.pdf");
  ASSERT_EQ(Print({"--pdf", pdf, "--dpi", "600", "--paper", "A4", "--margin", "0.5"}).exitCode, 0);
  // A4 is 595 x 842 points; less half an inch each side that is 4358 x 6417 dots at 600 dpi.
  EXPECT_TRUE(
      ReadLog("_~Quorvel.Txt").contains("Printable area is X =4358 Y =6417\r\ndpi =600\r\n"))
      << ReadLog("_~Quorvel.Txt").toStdString();
}

}  // namespace
}  // namespace tagprint
