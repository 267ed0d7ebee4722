// Print and cut, end to end through `tagprint --print`: registration marks where a cutting
// machine's software looks for them (the PDF's drawing operations, its pixels at 600 dpi and
// the SVG's elements, to a twentieth of a millimetre), nothing else inked near a mark or outside
// the marks, and cut files whose every path lies on the printed outline to a hundredth of a
// millimetre, holes before outlines. Refusals leave nothing written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <map>

#include "print/outline_forms.h"
#include "sheet/kinds.h"
#include "sheet/layout.h"

namespace tagprint {
namespace {

using test::Polyline;

constexpr int kDpi = 600;
constexpr double kDotsPerMm = kDpi / 25.4;
// A hundredth of a millimetre, in dots at 600 dpi.
constexpr double kCutReach = 0.01 * kDotsPerMm;

struct PaperCase {
  const char* name;
  double widthPt;  // the paper as the PDF's MediaBox gives it
  double heightPt;
};
constexpr PaperCase kA4{"A4", 595, 842};
constexpr PaperCase kLetter{"Letter", 612, 792};

struct MarksCase {
  PaperCase paper;
  int layout;          // 3 or 4
  double insetMm;      // 0: the default, 10 mm
  double thicknessMm;  // 0: the default, 0.5 mm
};

std::string Name(const MarksCase& c) {
  return std::string(c.paper.name) + " " + std::to_string(c.layout) + " marks" +
         (c.insetMm ? " inset " + std::to_string(c.insetMm) : "");
}

// A path of the PDF as mutool traces it, in dots of 600 dpi from the paper's top-left corner.
struct TracedPath {
  bool filled = false;
  QString color;
  QPainterPath path;
};

// What the SVG holds: marks by id, and the cut layer's paths in order (in dots of the paper).
struct SvgSheet {
  double widthIn = 0, heightIn = 0, viewWidth = 0, viewHeight = 0;
  std::map<QString, Polyline> marks;
  std::vector<QString> cutPaths;
  QPointF cutOffset;
};

// A DXF polyline: its layer and vertices in dots of the paper from its top-left corner.
struct DxfPolyline {
  std::string layer;
  bool closed = false;
  Polyline points;
};

class Marks : public ::testing::Test {
 protected:
  QTemporaryDir dir;

  void SetUp() override {
    for (const char* tool : {"mutool", "pdftoppm", "rsvg-convert"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_SKIP() << tool << " is not installed";
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(dir.filePath("c/Temp")));
  }

  // Runs the program; its exit code, with its error text in `error`.
  int Run(const QStringList& args, QString* error = nullptr) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TAGPRINT_DRIVE_C", dir.filePath("c"));
    p.setProcessEnvironment(env);
    p.start(TAGPRINT_BINARY, QStringList{"--print"} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    if (error) *error = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return p.exitCode();
  }

  static QStringList MarkArgs(const MarksCase& c) {
    QStringList args{"--paper", c.paper.name, "--marks", QString::number(c.layout)};
    if (c.insetMm) args << "--marks-inset" << QString::number(c.insetMm) + "mm";
    if (c.thicknessMm) args << "--marks-thickness" << QString::number(c.thicknessMm) + "mm";
    return args;
  }

  static QByteArray Output(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
  }

  // The page's MediaBox and every filled or stroked path, placed by its transform.
  static std::vector<TracedPath> Trace(const QString& pdf, QRectF* mediaBox) {
    QXmlStreamReader xml(Output("mutool", {"trace", pdf}));
    std::vector<TracedPath> paths;
    QTransform toDots;
    bool inPath = false;
    const auto number = [&](const char* name) {
      return xml.attributes().value(QLatin1String(name)).toDouble();
    };
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isEndElement() && (xml.name() == u"fill_path" || xml.name() == u"stroke_path"))
        inPath = false;
      if (!xml.isStartElement()) continue;
      const auto name = xml.name();
      if (name == u"page") {
        const QStringList box = xml.attributes().value("mediabox").toString().split(' ');
        *mediaBox =
            QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble() - box[0].toDouble(),
                   box[3].toDouble() - box[1].toDouble());
      } else if (name == u"fill_path" || name == u"stroke_path") {
        // mutool's device space: points from the page's top-left corner, y down.
        const QStringList m = xml.attributes().value("transform").toString().split(' ');
        const QTransform ctm(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble(),
                             m[4].toDouble(), m[5].toDouble());
        toDots = ctm * QTransform::fromScale(kDpi / 72.0, kDpi / 72.0);
        paths.push_back({name == u"fill_path", xml.attributes().value("color").toString(), {}});
        inPath = true;
      } else if (inPath && name == u"moveto") {
        paths.back().path.moveTo(toDots.map(QPointF(number("x"), number("y"))));
      } else if (inPath && name == u"lineto") {
        paths.back().path.lineTo(toDots.map(QPointF(number("x"), number("y"))));
      } else if (inPath && name == u"curveto") {
        paths.back().path.cubicTo(toDots.map(QPointF(number("x1"), number("y1"))),
                                  toDots.map(QPointF(number("x2"), number("y2"))),
                                  toDots.map(QPointF(number("x3"), number("y3"))));
      }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return paths;
  }

  static SvgSheet ReadSvg(const QString& file) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    SvgSheet sheet;
    QString group;
    QPointF offset;
    while (!xml.atEnd()) {
      xml.readNext();
      if (!xml.isStartElement()) continue;
      const auto a = xml.attributes();
      if (xml.name() == u"svg") {
        sheet.widthIn = a.value("width").toString().remove("in").toDouble();
        sheet.heightIn = a.value("height").toString().remove("in").toDouble();
        const QStringList view = a.value("viewBox").toString().split(' ');
        sheet.viewWidth = view[2].toDouble();
        sheet.viewHeight = view[3].toDouble();
      } else if (xml.name() == u"g") {
        group = a.value("id").toString();
        const auto t = QRegularExpression(R"(translate\(([-0-9.]+),([-0-9.]+)\))")
                           .match(a.value("transform").toString());
        offset =
            t.hasMatch() ? QPointF(t.captured(1).toDouble(), t.captured(2).toDouble()) : QPointF();
      } else if (xml.name() == u"path" && group == u"regmark") {
        Polyline outline;
        const QStringList numbers =
            a.value("d").toString().split(QRegularExpression("[^-0-9.]+"), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
          outline.push_back(
              {numbers[i].toDouble() + offset.x(), numbers[i + 1].toDouble() + offset.y()});
        sheet.marks[a.value("id").toString()] = outline;
      } else if (xml.name() == u"path" && group == u"cut") {
        sheet.cutPaths.push_back(a.value("d").toString());
        sheet.cutOffset = offset;
      }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return sheet;
  }

  // The DXF's polylines in the order written, read from its group codes.
  static std::vector<DxfPolyline> ReadDxf(const QString& file, double paperHeightIn) {
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    std::vector<DxfPolyline> polylines;
    bool inPolyline = false;
    double x = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
      const int code = lines[i].trimmed().toInt();
      const QString value = lines[i + 1].trimmed();
      if (code == 0) {
        inPolyline = value == u"LWPOLYLINE";
        if (inPolyline) polylines.emplace_back();
      } else if (inPolyline && code == 8) {
        polylines.back().layer = value.toStdString();
      } else if (inPolyline && code == 70) {
        polylines.back().closed = value.toInt() & 1;
      } else if (inPolyline && code == 10) {
        x = value.toDouble();
      } else if (inPolyline && code == 20) {
        polylines.back().points.push_back({x * kDpi, (paperHeightIn - value.toDouble()) * kDpi});
      }
    }
    return polylines;
  }

  // Where each mark should be, in dots of the paper: the outlines a cutting program's
  // three- or four-mark layout describes.
  static std::map<QString, Polyline> ExpectedMarks(const MarksCase& c) {
    const double W = c.paper.widthPt / 72 * 25.4, H = c.paper.heightPt / 72 * 25.4;
    const double i = c.insetMm ? c.insetMm : 10, a = 20, t = c.thicknessMm ? c.thicknessMm : 0.5;
    const auto corner = [&](double cx, double cy, int sx, int sy) {
      Polyline mm{{cx, cy},
                  {cx + sx * a, cy},
                  {cx + sx * a, cy + sy * t},
                  {cx + sx * t, cy + sy * t},
                  {cx + sx * t, cy + sy * a},
                  {cx, cy + sy * a}};
      for (PointF& p : mm) p = {p.x * kDotsPerMm, p.y * kDotsPerMm};
      return mm;
    };
    std::map<QString, Polyline> marks;
    if (c.layout == 3) {
      marks["regmark-tl"] = {{i * kDotsPerMm, i * kDotsPerMm},
                             {(i + 5) * kDotsPerMm, i * kDotsPerMm},
                             {(i + 5) * kDotsPerMm, (i + 5) * kDotsPerMm},
                             {i * kDotsPerMm, (i + 5) * kDotsPerMm}};
    } else {
      marks["regmark-tl"] = corner(i, i, 1, 1);
      marks["regmark-br"] = corner(W - i, H - i, -1, -1);
    }
    marks["regmark-tr"] = corner(W - i, i, -1, 1);
    marks["regmark-bl"] = corner(i, H - i, 1, -1);
    return marks;
  }
};

// The vertices of `got` against `expected` in order, to `tolerance` dots.
void ExpectOutline(const Polyline& got, const Polyline& expected, double tolerance,
                   const std::string& what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_NEAR(got[k].x, expected[k].x, tolerance) << what << " vertex " << k;
    EXPECT_NEAR(got[k].y, expected[k].y, tolerance) << what << " vertex " << k;
  }
}

// A filled path's outline as a polygon (the closing vertex dropped).
Polyline PolygonOf(const QPainterPath& path) {
  Polyline points;
  for (int i = 0; i < path.elementCount(); ++i)
    points.push_back({path.elementAt(i).x, path.elementAt(i).y});
  if (points.size() > 1 &&
      std::hypot(points.front().x - points.back().x, points.front().y - points.back().y) < 1e-6)
    points.pop_back();
  return points;
}

TEST_F(Marks, LieWhereCuttingProgramsLookForThem) {
  const MarksCase cases[] = {
      {kA4, 3, 0, 0},     {kLetter, 3, 0, 0},      {kA4, 4, 0, 0},
      {kLetter, 4, 0, 0}, {kLetter, 3, 15.9, 0.3}, {kA4, 4, 15.9, 0.3},
  };
  const double tolerance = 0.05 * kDotsPerMm;
  for (const MarksCase& c : cases) {
    const std::string what = Name(c);
    const QString pdf = dir.filePath("sheet.pdf"), svg = dir.filePath("sheet.svg");
    QString error;
    ASSERT_EQ(Run(MarkArgs(c) + QStringList{"--pdf", pdf}, &error), 0)
        << what << ": " << error.toStdString();
    ASSERT_EQ(Run(MarkArgs(c) + QStringList{"--svg", svg}, &error), 0)
        << what << ": " << error.toStdString();
    const std::map<QString, Polyline> expected = ExpectedMarks(c);

    // The PDF: the paper exactly, viewers asked not to scale, the marks filled pure black.
    QRectF mediaBox;
    const std::vector<TracedPath> paths = Trace(pdf, &mediaBox);
    EXPECT_EQ(mediaBox, QRectF(0, 0, c.paper.widthPt, c.paper.heightPt)) << what;
    EXPECT_TRUE(Output("mutool", {"show", pdf, "trailer/Root/ViewerPreferences"})
                    .contains("/PrintScaling /None"))
        << what;
    std::vector<Polyline> filled;
    for (const TracedPath& p : paths)
      if (p.filled) {
        EXPECT_EQ(p.color, "0 0 0") << what;
        filled.push_back(PolygonOf(p.path));
      }
    ASSERT_EQ(filled.size(), expected.size()) << what;
    // In the order the layouts list them: top-left, top-right, bottom-left, bottom-right.
    const QString order[] = {"regmark-tl", "regmark-tr", "regmark-bl", "regmark-br"};
    for (size_t m = 0; m < filled.size(); ++m)
      ExpectOutline(filled[m], expected.at(order[m]), tolerance,
                    what + " PDF " + order[m].toStdString());

    // The SVG: the marks by their ids, in the viewBox's dots.
    const SvgSheet sheet = ReadSvg(svg);
    ASSERT_EQ(sheet.marks.size(), expected.size()) << what;
    for (const auto& [id, outline] : expected) {
      ASSERT_TRUE(sheet.marks.count(id)) << what << ": no " << id.toStdString();
      ExpectOutline(sheet.marks.at(id), outline, tolerance, what + " SVG " + id.toStdString());
    }

    // Pixels, as the machine's eye sees them: the three-mark square 5 mm (118 px at 600 dpi),
    // 10 mm (236 px) from the paper's top and left edges.
    if (c.layout == 3 && c.insetMm == 0) {
      Output("pdftoppm", {"-r", "600", "-gray", "-x", "0", "-y", "0", "-W", "600", "-H", "600",
                          "-png", "-singlefile", pdf, dir.filePath("corner")});
      const QImage corner =
          QImage(dir.filePath("corner.png")).convertToFormat(QImage::Format_Grayscale8);
      ASSERT_FALSE(corner.isNull());
      int left = corner.width(), top = corner.height(), right = -1, bottom = -1;
      for (int y = 0; y < corner.height(); ++y)
        for (int x = 0; x < corner.width(); ++x)
          if (qGray(corner.pixel(x, y)) < 128) {
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
          }
      EXPECT_NEAR(left, 236, 1) << what;
      EXPECT_NEAR(top, 236, 1) << what;
      EXPECT_NEAR(right - left + 1, 118, 1) << what;
      EXPECT_NEAR(bottom - top + 1, 118, 1) << what;
    }
  }
}

// Every cut path of the SVG and the DXF lies on the printed outline of the same sheet (the
// PDF's stroked paths) to a hundredth of a millimetre, and every printed outline on a cut
// path; punch holes come before every outline; everything cut lies inside the marks.
TEST_F(Marks, CutFilesLieOnThePrintedOutlinesHolesFirst) {
  struct Size {
    int w, l;
  };
  for (const MarksCase c : {MarksCase{kLetter, 3, 0, 0}, MarksCase{kA4, 4, 0, 0}})
    for (const TagKindInfo& kind : TagKinds())
      for (const Size s : {Size{32, 64}, Size{12, 20}}) {
        const std::string what =
            Name(c) + " " + kind.name + " " + std::to_string(s.w) + "x" + std::to_string(s.l);
        const QStringList sheet = MarkArgs(c) + QStringList{"--kind",   QString::number(kind.index),
                                                            "--width",  QString::number(s.w),
                                                            "--length", QString::number(s.l)};
        const QString pdf = dir.filePath("sheet.pdf"), svg = dir.filePath("sheet.svg"),
                      dxf = dir.filePath("sheet.dxf");
        ASSERT_EQ(Run(sheet + QStringList{"--pdf", pdf}), 0) << what;
        ASSERT_EQ(Run(sheet + QStringList{"--svg", svg}), 0) << what;
        ASSERT_EQ(Run(sheet + QStringList{"--dxf", dxf}), 0) << what;

        QRectF mediaBox;
        std::vector<Polyline> printed;
        for (const TracedPath& p : Trace(pdf, &mediaBox))
          if (!p.filled)
            for (const Polyline& line : test::PathPolylines(p.path)) printed.push_back(line);
        ASSERT_FALSE(printed.empty()) << what;

        // The marks' rectangle, a hair wider for the numbers' rounding.
        const double i = 10 * kDotsPerMm;
        const BoxF inside{i - 1, i - 1, mediaBox.width() * kDpi / 72 - i + 1,
                          mediaBox.height() * kDpi / 72 - i + 1};
        const auto within = [&](const Polyline& line) {
          return std::all_of(line.begin(), line.end(), [&](PointF p) {
            return p.x >= inside.left && p.x <= inside.right && p.y >= inside.top &&
                   p.y <= inside.bottom;
          });
        };

        // A path is a punch hole when it is small: a hole's box is at most 125 dots.
        const auto isHole = [](const Polyline& line) {
          double l = INFINITY, r = -INFINITY, t = INFINITY, b = -INFINITY;
          for (PointF p : line)
            l = std::min(l, p.x), r = std::max(r, p.x), t = std::min(t, p.y), b = std::max(b, p.y);
          return r - l <= 126 && b - t <= 126;
        };
        const auto holesFirst = [&](const std::vector<Polyline>& cut, const std::string& form) {
          bool outlineSeen = false;
          for (const Polyline& line : cut) {
            if (isHole(line))
              EXPECT_FALSE(outlineSeen) << what << ": " << form << " cuts a hole after an outline";
            else
              outlineSeen = true;
          }
        };

        // The SVG's cut layer.
        const SvgSheet svgSheet = ReadSvg(svg);
        std::vector<Polyline> svgCut;
        for (const QString& data : svgSheet.cutPaths) {
          bool understood = false;
          for (Polyline line : test::SvgPolylines(data, &understood)) {
            for (PointF& p : line) p = {p.x + svgSheet.cutOffset.x(), p.y + svgSheet.cutOffset.y()};
            svgCut.push_back(line);
          }
          EXPECT_TRUE(understood) << what;
        }
        // The DXF's: the marks on their layer first, then the cut.
        std::vector<Polyline> dxfCut, dxfVertices;
        size_t marks = 0;
        for (const DxfPolyline& p : ReadDxf(dxf, mediaBox.height() / 72)) {
          if (p.layer == "REGMARKS") {
            EXPECT_TRUE(dxfCut.empty()) << what << ": a mark after the cut";
            ++marks;
            continue;
          }
          EXPECT_EQ(p.layer, "CUT") << what;
          Polyline line = p.points;
          if (p.closed) line.push_back(line.front());
          dxfCut.push_back(line);
          for (PointF v : p.points) dxfVertices.push_back({v});
        }
        EXPECT_EQ(marks, size_t(c.layout)) << what;
        holesFirst(svgCut, "the SVG");
        holesFirst(dxfCut, "the DXF");

        // Both ways: cut on print, print on cut. The DXF's arcs are chords within a quarter
        // of a dot of the arc, whose vertices lie on it.
        const test::SegmentIndex onPrint(printed, kCutReach);
        const auto covered = [&](const std::vector<Polyline>& lines, const test::SegmentIndex& by,
                                 const std::string& form) {
          for (const Polyline& l : lines) {
            EXPECT_TRUE(within(l)) << what << ": " << form << " outside the marks";
            for (size_t k = 0; k + 1 < l.size() || k == 0; ++k) {
              const auto u = by.Uncovered(l[k], l[std::min(k + 1, l.size() - 1)]);
              if (u) {
                ADD_FAILURE() << what << ": " << form << " at (" << u->x << ", " << u->y << ")";
                return;
              }
              if (l.size() == 1) break;
            }
          }
        };
        covered(svgCut, onPrint, "SVG path off the print");
        covered(dxfVertices, onPrint, "DXF vertex off the print");
        covered(printed, test::SegmentIndex(svgCut, kCutReach), "print off the SVG");
        covered(printed, test::SegmentIndex(dxfCut, kCutReach + 0.25), "print off the DXF");
      }
}

// Nothing but the marks is inked within a mark's 20 mm square or outside the rectangle the
// marks span: every kind at two sizes, with a list of names in a coloured pen.
TEST_F(Marks, NothingElseIsInkedNearAMarkOrOutsideThem) {
  QFile list(dir.filePath("names.txt"));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  for (int n = 0; n < 60; ++n)
    list.write(QStringLiteral("Guest %1|Table %2\n").arg(n).arg(n % 9).toUtf8());
  list.close();
  constexpr int kRasterDpi = 100;
  const double mm = kRasterDpi / 25.4;
  for (const int layout : {3, 4})
    for (const TagKindInfo& kind : TagKinds())
      for (const auto& [w, l] : {std::pair{24, 40}, std::pair{40, 72}}) {
        const std::string what = std::to_string(layout) + " marks " + kind.name + " " +
                                 std::to_string(w) + "x" + std::to_string(l);
        const QString pdf = dir.filePath("sheet.pdf");
        QString error;
        ASSERT_EQ(Run({"--paper", "Letter", "--marks", QString::number(layout), "--kind",
                       QString::number(kind.index), "--width", QString::number(w), "--length",
                       QString::number(l), "--color", "#ff0000", "--words-from", list.fileName(),
                       "--pdf", pdf},
                      &error),
                  0)
            << what << ": " << error.toStdString();
        // The first page, unsmoothed: a pixel is ink or paper.
        Output("pdftoppm", {"-r", QString::number(kRasterDpi), "-aa", "no", "-aaVector", "no", "-f",
                            "1", "-l", "1", "-png", "-singlefile", pdf, dir.filePath("page")});
        const QImage page = QImage(dir.filePath("page.png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull());
        const double inset = 10 * mm, square = 20 * mm;
        const QRectF marksArea(inset, inset, page.width() - 2 * inset, page.height() - 2 * inset);
        std::vector<QRectF> squares = {
            QRectF(inset, inset, square, square),
            QRectF(page.width() - inset - square, inset, square, square),
            QRectF(inset, page.height() - inset - square, square, square)};
        if (layout == 4)
          squares.push_back(QRectF(page.width() - inset - square, page.height() - inset - square,
                                   square, square));
        int strays = 0;
        for (int y = 0; y < page.height(); ++y)
          for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            const bool tagInk = qRed(c) > 128 && qGreen(c) < 128;  // the red pen
            const bool markInk = qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128;
            if (!tagInk && !markInk) continue;
            // A pixel's centre, and one pixel's slack for where the raster puts an edge.
            const QPointF p(x + 0.5, y + 0.5);
            const bool inside = marksArea.adjusted(-1, -1, 1, 1).contains(p);
            bool nearMark = false;
            for (const QRectF& s : squares) nearMark |= s.adjusted(1, 1, -1, -1).contains(p);
            if ((tagInk && (!inside || nearMark)) || (markInk && !inside)) ++strays;
          }
        EXPECT_EQ(strays, 0) << what;
      }
}

TEST_F(Marks, SameSheetSameBytes) {
  for (const QString format : {"svg", "dxf"}) {
    const QStringList sheet{"--marks", "4", "--kind", "6", "--" + format};
    ASSERT_EQ(Run(sheet + QStringList{dir.filePath("a." + format)}), 0);
    ASSERT_EQ(Run(sheet + QStringList{dir.filePath("b." + format)}), 0);
    QFile a(dir.filePath("a." + format)), b(dir.filePath("b." + format));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll()) << format.toStdString();
  }
}

// What cannot be printed with marks is refused with a message that says why, and nothing is
// written: neither the file nor the log.
TEST_F(Marks, RefusalsWriteNothing) {
  struct Case {
    QStringList args;
    int exit;
    QString message;
  };
  const Case cases[] = {
      {{"--marks", "5"}, 2, "--marks must be none, 3 or 4, not \"5\"."},
      {{"--marks", "3", "--marks-inset", "4mm"},
       2,
       "The marks' inset must be from 5 mm to 30 mm; 4 mm was asked for."},
      {{"--marks", "3", "--marks-inset", "31mm"},
       2,
       "The marks' inset must be from 5 mm to 30 mm; 31 mm was asked for."},
      {{"--marks", "4", "--marks-length", "1.6in"},
       2,
       "The marks' arm length must be from 5 mm to 40 mm; 40.64 mm was asked for."},
      {{"--marks", "4", "--marks-thickness", "0.05mm"},
       2,
       "The marks' thickness must be from 0.1 mm to 2 mm; 0.05 mm was asked for."},
      {{"--marks", "4", "--marks-thickness", "3"},
       2,
       "--marks-thickness must be a length such as 10mm or 0.625in, not \"3\"."},
      {{"--marks-inset", "12mm"}, 2, "--marks-inset goes with --marks 3 or --marks 4."},
      // A page whose printable area starts half an inch in: the marks would be cut off.
      {{"--marks", "3", "--margin", "0.5"},
       1,
       "The marks for a cutting machine are 10 mm in from the paper's edges, but "
       "prints no closer than 12.7 mm to them on this paper. Set the marks' inset to 12.7 mm "
       "or more."},
      // 5 by 8 inches: no cell inside Letter's marks.
      {{"--marks", "4", "--width", "80", "--length", "128"},
       1,
       "No tag of 5.000 by 8.000 in fits inside the marks for a cutting machine on "},
  };
  for (const Case& c : cases)
    for (const QString format : {"pdf", "svg"}) {
      const QString target = dir.filePath("refused." + format);
      QString error;
      EXPECT_EQ(Run(c.args + QStringList{"--" + format, target}, &error), c.exit)
          << c.args.join(' ').toStdString();
      // The device is named where the message has a gap for it: "PDF file", "SVG file".
      const QString device = format.toUpper() + " file";
      QString message = c.message;
      if (message.endsWith("but ") || message.endsWith(" on "))
        message += device;
      else
        message.replace("but prints", "but " + device + " prints");
      EXPECT_TRUE(error.startsWith(message))
          << c.args.join(' ').toStdString() << ": " << error.toStdString();
      EXPECT_FALSE(QFile::exists(target)) << c.args.join(' ').toStdString();
      EXPECT_FALSE(QFile::exists(dir.filePath("c/_~Quorvel.Txt")));
    }
}

}  // namespace
}  // namespace tagprint
