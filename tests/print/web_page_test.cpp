// What the web page's build of the core takes from the desktop without Qt, held to Qt: the
// papers and their pages in dots, and the numbers of the cut files.
#include <gtest/gtest.h>

#include <QMarginsF>
#include <QPageLayout>
#include <QRandomGenerator>
#include <QRect>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <cmath>

#include "output/papers.h"
#include "sheet/cell_forms.h"
#include "web/paper.h"

namespace tagprint {
namespace {

TEST(WebPapers, AreTheDesktopsPapersLaidOutOnTheSameDots) {
  const auto desktop = Papers();
  const auto web = web::WebPapers();
  ASSERT_EQ(web.size(), desktop.size());
  for (size_t i = 0; i < desktop.size(); ++i) {
    EXPECT_STREQ(web[i].name, desktop[i].name);
    const QPageSize size(desktop[i].id);
    for (const int dpi : {2, 72, 300, 600, 1234, 2400, 9600})
      for (const double margin : {0.0, 0.123, 0.25, 0.3, 1.0, 2.0})
        for (const bool landscape : {false, true}) {
          const double points = margin * 72.0;
          const QPageLayout layout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                   QMarginsF(points, points, points, points));
          const web::WebPage page = web::LayPage(web[i], landscape, margin, dpi);
          const QRect paper = layout.fullRectPixels(dpi);
          const QRect area = layout.paintRectPixels(dpi);
          // A cut file declares the paper to the thousandth of an inch, the desktop's from
          // the paper's size in millimetres.
          const QRectF millimetres = layout.fullRect(QPageLayout::Millimeter);
          const auto thousandths = [](double inches) { return std::llround(inches * 1000); };
          const QRect pointsRect = layout.fullRectPoints();
          const auto what = testing::Message() << web[i].name << " at " << dpi << " dpi, margin "
                                               << margin << (landscape ? ", landscape" : "");
          EXPECT_EQ(page.paperWidth, paper.width()) << what;
          EXPECT_EQ(page.paperHeight, paper.height()) << what;
          EXPECT_EQ(page.areaLeft, area.left()) << what;
          EXPECT_EQ(page.areaTop, area.top()) << what;
          EXPECT_EQ(page.areaWidth, std::max(0, area.width())) << what;
          EXPECT_EQ(page.areaHeight, std::max(0, area.height())) << what;
          EXPECT_EQ(page.widthPoints, pointsRect.width()) << what;
          EXPECT_EQ(page.heightPoints, pointsRect.height()) << what;
          EXPECT_EQ(thousandths(page.widthInches), thousandths(millimetres.width() / 25.4)) << what;
          EXPECT_EQ(thousandths(page.heightInches), thousandths(millimetres.height() / 25.4))
              << what;
        }
  }
}

TEST(FixedText, WritesWhatQtWritesToAThousandth) {
  // The desktop's SVG files wrote Qt's numbers before the core wrote them.
  QRandomGenerator random(37);
  for (int i = 0; i < 200000; ++i) {
    const double scale = std::pow(10.0, random.bounded(8));
    const double value = (random.generateDouble() - 0.5) * scale;
    const double tie = std::round(value * 16) / 16;  // exact halves of a thousandth
    for (const double v : {value, tie}) {
      QString qt = QString::number(v, 'f', 3);
      while (qt.endsWith('0')) qt.chop(1);
      if (qt.endsWith('.')) qt.chop(1);
      if (qt == QStringLiteral("-0")) qt = QStringLiteral("0");
      ASSERT_EQ(FixedText(v, 3), qt.toStdString()) << v;
    }
  }
}

}  // namespace
}  // namespace tagprint
