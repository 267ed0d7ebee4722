// Tags filled with a colour or a picture: every kind rasterised at 600 dpi, one tag's fill at a
// time, against its outline as the core draws it (the fill inside it, reaching no further than
// the bleed, off every other tag's cut line, the punch hole left open); the command line's
// files, their bytes and their refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        SheetSettings settings =
            MakeSheetSettings(kind.index, size.width, size.length, metrics, [] { return true; });
        FillSettings noOutline = fill;
        noOutline.outline = OutlineStyle::None;
        SetFill(settings, noOutline, metrics, {});
        HoleBox hole;
        RunSheetJob(device, metrics, settings, hole);
        ASSERT_GE(canvas.outlines.size(), 4u) << kind.name;
        if (cell >= static_cast<int>(canvas.outlines.size())) break;
        const std::string where = std::string(kind.name) + " " + std::to_string(size.width) + "x" +
                                  std::to_string(size.length) + " cell " + std::to_string(cell);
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
            if (j != static_cast<size_t>(cell))
              p.strokePath(Polygons(canvas.outlines[j]), Round(2));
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
        if (unfilled + strays + crossings + inHole > 0 &&
            qEnvironmentVariableIsSet("TAGPRINT_SHOTS"))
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

FillSettings PictureFill() {
  // A picture with no white in it, wider than any tag, so that covering crops it.
  static QTemporaryDir dir;
  const QString file = dir.filePath("paper.png");
  if (!QFile::exists(file)) {
    QImage image(300, 120, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 200, 40, 100 + y));
    image.save(file);
  }
  FillSettings fill;
  fill.kind = FillKind::Picture;
  fill.picture = file.toStdString();
  return fill;
}

INSTANTIATE_TEST_SUITE_P(Fills, FilledKinds,
                         ::testing::Values(FillCase{"Colour", ColourFill},
                                           FillCase{"Picture", PictureFill}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the command line ----

struct Outcome {
  int exitCode;
  QString out, err;
};

class FillFiles : public ::testing::Test {
 protected:
  QTemporaryDir dir;

  Outcome Print(const QStringList& args) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TAGPRINT_DRIVE_C", dir.filePath("c"));
    env.insert("SOURCE_DATE_EPOCH", "1700000000");
    p.setProcessEnvironment(env);
    p.start(TAGPRINT_BINARY, QStringList{"--print"} + args);
    if (!p.waitForFinished(120000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "did not finish: " << args.join(' ').toStdString();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
  }
  QByteArray Read(const QString& name) {
    QFile file(dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  QString Picture(const QString& name, int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 3 % 256, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, 90));
    return Write(name, bytes);
  }
  // The number of image objects in a PDF, as qpdf lays its objects out one by one.
  int ImagesIn(const QString& pdf) {
    QProcess qpdf;
    qpdf.start("qpdf", {"--qdf", "--object-streams=disable", pdf, "-"});
    qpdf.waitForFinished(60000);
    return static_cast<int>(qpdf.readAllStandardOutput().count("/Subtype /Image"));
  }
  QDir dirOf() const { return QDir(dir.path()); }
  void SetUp() override { ASSERT_TRUE(QDir().mkpath(dir.filePath("c/Temp"))); }
};

// Same input, same bytes, in every format; the cut files hold the outlines and holes laid out
// as the printed sheet (a fill's bleed sets the cells apart) and nothing of the fill.
TEST_F(FillFiles, SameInputSameBytesAndCutFilesWithoutTheFill) {
  const QString picture = Picture("photo.jpg", 200, 150, "jpeg");
  const QStringList sheet{"--kind",    "Scalloped", "--width", "24",   "--length",      "40",
                          "--dpi",     "150",       "--words", "Anna", "--words-color", "#FFFFFF",
                          "--outline", "faint"};
  for (const char* format : {"pdf", "svg", "dxf", "png"}) {
    QByteArray first;
    for (int run = 0; run < 2; ++run) {
      const QString name = QStringLiteral("sheet%1.%2").arg(run).arg(format);
      const Outcome o =
          Print(sheet + QStringList{"--fill", "#3366CC", QStringLiteral("--%1").arg(format),
                                    dir.filePath(name)});
      ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
      if (run == 0)
        first = Read(name);
      else
        EXPECT_EQ(Read(name), first) << format;
    }
    if (QByteArray(format) == "svg" || QByteArray(format) == "dxf") {
      // A picture instead of a colour: the same cut file to the byte.
      const QString name = QStringLiteral("picture.%1").arg(format);
      const Outcome o =
          Print(sheet + QStringList{"--picture", picture, QStringLiteral("--%1").arg(format),
                                    dir.filePath(name)});
      ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
      EXPECT_EQ(Read(name), first) << format;
      EXPECT_FALSE(first.contains("#3366") || first.toLower().contains("image")) << format;
    }
  }
}

// A PNG is clear where nothing is printed and holds the fill where a tag is.
TEST_F(FillFiles, PngIsClearOutsideTheFills) {
  const Outcome o = Print({"--png", dir.filePath("s.png"), "--dpi", "100", "--fill", "#336699",
                           "--outline", "none", "--no-hole"});
  ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
  const QImage image(dir.filePath("s.png"));
  ASSERT_EQ(image.size(), QSize(850, 1100));  // Letter at 100 dpi
  EXPECT_EQ(qAlpha(image.pixel(5, 5)), 0);    // the margin
  EXPECT_EQ(qAlpha(image.pixel(845, 1095)), 0);
  // The first tag, 2 by 4 in, begins past the 1/4 in margin and the bleed.
  EXPECT_EQ(image.pixel(25 + 6 + 100, 25 + 6 + 50), qRgb(0x33, 0x66, 0x99));
  EXPECT_NEAR(image.dotsPerMeterX(), 100 / 0.0254, 1);
}

// A sheet of many tags with one picture, and a picture on every tag of a list, hold each
// picture once.
TEST_F(FillFiles, APdfHoldsEachPictureOnce) {
  const QString photo = Picture("photo.jpg", 1600, 1200, "jpeg");
  const Outcome o = Print(
      {"--pdf", dir.filePath("p.pdf"), "--picture", photo, "--width", "16", "--length", "24"});
  ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
  EXPECT_EQ(ImagesIn(dir.filePath("p.pdf")), 1);
  const Outcome plain =
      Print({"--pdf", dir.filePath("plain.pdf"), "--width", "16", "--length", "24"});
  ASSERT_EQ(plain.exitCode, 0);
  // About one picture more than the plain sheet, not one for each of its tags.
  EXPECT_LT(Read("p.pdf").size() - Read("plain.pdf").size(), 3 * QFileInfo(photo).size() + 20000);
}

// A list of 200 tags over ten pictures, each tag its own, holds each picture once; relative
// names are found beside the list.
TEST_F(FillFiles, AListsOwnPicturesAreHeldOnceEach) {
  QByteArray list;
  for (int i = 0; i < 10; ++i) Picture(QStringLiteral("p%1.png").arg(i), 40 + i, 30, "png");
  for (int i = 0; i < 200; ++i)
    list += QStringLiteral("Guest %1\tp%2.png\n").arg(i).arg(i % 10).toUtf8();
  Write("guests.txt", list);
  const Outcome o = Print({"--pdf", dir.filePath("list.pdf"), "--words-from",
                           dir.filePath("guests.txt"), "--width", "16", "--length", "24"});
  ASSERT_EQ(o.exitCode, 0) << o.err.toStdString();
  EXPECT_EQ(ImagesIn(dir.filePath("list.pdf")), 10);
  // A picture of the list that has gone is said by name, before anything is written.
  QFile::remove(dir.filePath("p3.png"));
  const Outcome gone =
      Print({"--pdf", dir.filePath("gone.pdf"), "--words-from", dir.filePath("guests.txt")});
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_TRUE(gone.err.contains(
      QStringLiteral("The picture \"%1\" does not exist.").arg(dir.filePath("p3.png"))))
      << gone.err.toStdString();
  EXPECT_FALSE(QFile::exists(dir.filePath("gone.pdf")));
}

// CRC-32 of PNG chunks, to make a picture whose header says what a test needs.
uint32_t Crc32(const QByteArray& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// Bad pictures are refused with their name, before anything is written.
TEST_F(FillFiles, BadPicturesAreRefusedByName) {
  const QString png = Picture("good.png", 64, 48, "png");
  const QString jpeg = Picture("good.jpg", 64, 48, "jpeg");
  QByteArray bomb = Read("good.png");
  // The header's width and height (at bytes 16 to 23) made 30,000 each, with its checksum.
  const auto be32 = [](uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
  };
  bomb.replace(16, 8, be32(30000) + be32(30000));
  bomb.replace(29, 4, be32(Crc32(bomb.mid(12, 17))));
  QDir(dir.path()).mkdir("folder");
  QFile unreadable(Write("secret.png", Read("good.png")));
  unreadable.setPermissions(QFileDevice::WriteOwner);
  struct Case {
    QString file;
    QString says;
  };
  std::vector<Case> cases = {
      {dir.filePath("missing.png"), "does not exist."},
      {dir.filePath("folder"), "is a folder, not a picture."},
      {Write("empty.png", {}), "is empty."},
      {Write("half.png", Read("good.png").left(Read("good.png").size() / 2)), "cannot be read"},
      {Write("half.jpg", Read("good.jpg").left(Read("good.jpg").size() - 40)), "is cut short"},
      {Write("words.png", "these are words, not a picture\n"), "is not a PNG, JPEG or SVG"},
      {Write("bomb.png", bomb), "is 30000 by 30000 pixels"},
      {Write("outside.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
             "width='10' height='10'><image xlink:href='/etc/hostname' width='10' "
             "height='10'/></svg>"),
       "names the file \"/etc/hostname\""},
      {Write("script.svg",
             "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><script>alert(1)"
             "</script></svg>"),
       "names a script"},
  };
  // Root reads every file, whatever its permissions.
  if (::geteuid() != 0) cases.push_back({unreadable.fileName(), "cannot be read: "});
  for (const Case& c : cases) {
    const QString out = dir.filePath("out.pdf");
    const Outcome o = Print({"--pdf", out, "--picture", c.file});
    EXPECT_EQ(o.exitCode, 1) << c.file.toStdString();
    EXPECT_TRUE(o.err.contains(QStringLiteral("The picture \"%1\" ").arg(c.file)) &&
                o.err.contains(c.says))
        << o.err.toStdString();
    EXPECT_FALSE(QFile::exists(out)) << c.file.toStdString();
  }
  // The good ones, and an SVG that keeps everything inside itself.
  const QString svg = Write("inside.svg",
                            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 10'>"
                            "<defs><linearGradient id='g'><stop offset='0' stop-color='red'/>"
                            "<stop offset='1' stop-color='blue'/></linearGradient></defs>"
                            "<rect width='20' height='10' fill='url(#g)'/></svg>");
  for (const QString& good : {png, jpeg, svg}) {
    const Outcome o = Print({"--pdf", dir.filePath("good.pdf"), "--picture", good});
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
  }
}

}  // namespace
}  // namespace tagprint
