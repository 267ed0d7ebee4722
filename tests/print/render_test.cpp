// Sheets and single arcs drawn through the Qt canvas into images. A sheet of every kind is
// compared with a saved render under reference/; TAGPRINT_UPDATE_REFERENCES=1 in the
// environment writes the renders anew instead (look at them before committing them).
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "image_device.h"
#include "output/qt_canvas.h"
#include "sheet/job.h"
#include "sheet/kinds.h"

#ifndef TAGPRINT_REFERENCE_DIR
#error "TAGPRINT_REFERENCE_DIR names the folder of the saved renders"
#endif

namespace tagprint {
namespace {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "render_tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  }
};
[[maybe_unused]] const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

QImage BlankImage(int width, int height) {
  QImage image(width, height, QImage::Format_Grayscale8);
  image.fill(Qt::white);
  return image;
}

bool IsBlack(const QImage& image, int x, int y) {
  return qGray(image.pixel(x, y)) < 128;
}

// "Oval/Circle" -> "oval_circle": the kind's name as a file name.
std::string Slug(const char* name) {
  std::string slug;
  for (const char* p = name; *p != '\0'; ++p)
    slug += std::isalnum(static_cast<unsigned char>(*p))
                ? static_cast<char>(std::tolower(static_cast<unsigned char>(*p)))
                : '_';
  return slug;
}

class SheetRender : public ::testing::TestWithParam<int> {};

// The default size (width 32, length 64 sixteenths) at 300 dots per inch on a 2400 x 3180 dot
// printable area, holes ticked.
TEST_P(SheetRender, MatchesTheSavedRender) {
  const TagKindInfo& kind = TagKinds()[static_cast<size_t>(GetParam())];
  test::ImageDevice printer(2400, 3180, 300);
  PrinterMetrics metrics;
  HoleBox hole;
  SheetSettings settings;
  settings.kindIndex = kind.index;
  RunSheetJob(printer, metrics, settings, hole);
  const QImage& actual = printer.image;

  size_t black = 0, grey = 0;
  for (int y = 0; y < actual.height(); ++y) {
    const uchar* row = actual.constScanLine(y);
    for (int x = 0; x < actual.width(); ++x) {
      black += row[x] == 0;
      grey += row[x] != 0 && row[x] != 255;
    }
  }
  ASSERT_EQ(grey, 0u) << "the render is antialiased";
  ASSERT_GT(black, 10000u) << "nothing was drawn";

  const QString path =
      QDir(TAGPRINT_REFERENCE_DIR).filePath(QString::fromStdString(Slug(kind.name) + ".png"));
  if (qEnvironmentVariable("TAGPRINT_UPDATE_REFERENCES") == "1") {
    QDir().mkpath(TAGPRINT_REFERENCE_DIR);
    ASSERT_TRUE(actual.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).save(path));
    GTEST_SKIP() << "wrote " << path.toStdString();
  }

  const QImage reference = QImage(path).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_FALSE(reference.isNull()) << "no saved render " << path.toStdString()
                                   << "; run with TAGPRINT_UPDATE_REFERENCES=1 to make it";
  ASSERT_EQ(reference.size(), actual.size());
  QImage diff = BlankImage(actual.width(), actual.height());
  size_t differing = 0;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x)
      if (IsBlack(actual, x, y) != IsBlack(reference, x, y)) {
        ++differing;
        diff.setPixel(x, y, 0);
      }
  // A different Qt may round a few pixels of a stroke the other way; more than a handful is
  // a different drawing.
  constexpr size_t kTolerance = 16;
  if (differing > kTolerance) {
    const QString out = QDir::temp().filePath("tagprint-render");
    QDir().mkpath(out);
    const QString stem = QString::fromStdString(Slug(kind.name));
    actual.save(QDir(out).filePath(stem + "-actual.png"));
    diff.save(QDir(out).filePath(stem + "-diff.png"));
    ADD_FAILURE() << differing << " pixels differ from " << path.toStdString() << "; see "
                  << out.toStdString() << "/" << stem.toStdString() << "-{actual,diff}.png";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SheetRender, ::testing::Range(0, kKindCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return Slug(TagKinds()[static_cast<size_t>(info.param)].name);
                         });

struct PointF {
  double x, y;
};

// The arc as the canvas promises it, worked out geometrically: each ray meets the ellipse
// inscribed in the box where the ray's direction, scaled, satisfies the ellipse's equation; the
// arc is the part of the ellipse whose direction from the centre lies counterclockwise on the
// page from the start ray to the end ray. Equal rays give the whole ellipse.
std::vector<PointF> ExpectedArc(double x1, double y1, double x2, double y2, double x3, double y3,
                                double x4, double y4) {
  constexpr double kTurn = 2 * std::numbers::pi;
  const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  const double a = (x2 - x1) / 2, b = (y2 - y1) / 2;
  // Directions with y up, so that counterclockwise on the page is the growing angle.
  const double from = std::atan2(-(y3 - cy), x3 - cx);
  double span = std::atan2(-(y4 - cy), x4 - cx) - from;
  if (span <= 0) span += kTurn;
  std::vector<PointF> points;
  for (int i = 0; i < 4000; ++i) {
    const double t = kTurn * i / 4000;
    const PointF p{cx + a * std::cos(t), cy - b * std::sin(t)};
    double along = std::atan2(-(p.y - cy), p.x - cx) - from;
    while (along < 0) along += kTurn;
    if (along <= span + 1e-9) points.push_back(p);
  }
  return points;
}

// Each piece of a wide ellipse (box 0, 0, 400, 100) drawn alone through the canvas lands on
// the pixels of that piece and on no others. The pieces between the rays through the box's
// corners are the ones the outlines draw; there the ray's angle and the angle Qt takes differ
// most (the corner ray is 14 degrees above the axis, its point 45 degrees round the ellipse).
TEST(ArcRaster, EachPieceOfAWideEllipseLandsOnItsOwnPixels) {
  struct ArcCase {
    const char* what;
    int x3, y3, x4, y4;
  };
  const ArcCase cases[] = {
      {"top quarter, from the top-right corner's ray to the top-left's", 400, 0, 0, 0},
      {"left quarter", 0, 0, 0, 100},
      {"bottom quarter", 0, 100, 400, 100},
      {"right quarter", 400, 100, 400, 0},
      {"upper-right quadrant, from the right point to the top point", 400, 50, 200, 0},
      {"upper-left quadrant", 200, 0, 0, 50},
      {"lower-left quadrant", 0, 50, 200, 100},
      {"lower-right quadrant", 200, 100, 400, 50},
      {"lower-left half, as the punch hole's first arc", 0, 0, 400, 100},
      {"from a ray at 45 degrees to the left point", 300, -50, 0, 50},
      {"equal rays: the whole ellipse", 400, 50, 400, 50},
      {"two points on one ray: the whole ellipse", 300, 50, 400, 50},
  };
  constexpr int kMargin = 10;  // the image reaches this far beyond the box on every side
  for (const auto& c : cases) {
    QImage image = BlankImage(400 + 2 * kMargin, 100 + 2 * kMargin);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setPen(test::ImageDevice::SheetPen(2));
      painter.translate(kMargin, kMargin);
      QtCanvas canvas;
      canvas.Attach(&painter);
      canvas.Arc(0, 0, 400, 100, c.x3, c.y3, c.x4, c.y4);
    }
    const auto expected = ExpectedArc(0, 0, 400, 100, c.x3, c.y3, c.x4, c.y4);
    ASSERT_FALSE(expected.empty()) << c.what;

    // Every point of the arc is inked: a black pixel within two of it.
    size_t missed = 0;
    for (const PointF p : expected) {
      bool inked = false;
      const int px = static_cast<int>(std::floor(p.x)) + kMargin;
      const int py = static_cast<int>(std::floor(p.y)) + kMargin;
      for (int y = py - 2; y <= py + 2 && !inked; ++y)
        for (int x = px - 2; x <= px + 2 && !inked; ++x)
          inked = std::hypot(x + 0.5 - kMargin - p.x, y + 0.5 - kMargin - p.y) <= 2.0 &&
                  IsBlack(image, x, y);
      missed += !inked;
    }
    EXPECT_EQ(missed, 0u) << c.what << ": points of the arc left blank";

    // And every black pixel belongs to the arc: within two and a half of one of its points.
    size_t stray = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        if (!IsBlack(image, x, y)) continue;
        double nearest = INFINITY;
        for (const PointF p : expected)
          nearest = std::min(nearest, std::hypot(x + 0.5 - kMargin - p.x, y + 0.5 - kMargin - p.y));
        stray += nearest > 2.5;
      }
    EXPECT_EQ(stray, 0u) << c.what << ": pixels inked off the arc";
  }
}

}  // namespace
}  // namespace tagprint
