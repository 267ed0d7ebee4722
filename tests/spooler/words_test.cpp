// A list of names printed through a private spooler's PDF queue: one job of as many pages as
// the list needs, the names in order on their pages, and every page of it printed.
//
// The PDF printer's driver takes PostScript: on the way there the fonts become drawings of
// their letters with nothing that maps them back to letters, so text cannot be read from the
// queue's PDF. The names are read from the document the program sent, which the spooler keeps,
// and each page the queue made is compared, as a picture, with that document's page.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include "spooler_fixture.h"

namespace tagprint::test {
namespace {

QString Output(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    ADD_FAILURE() << program.toStdString() << " did not finish";
  }
  EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().data();
  return QString::fromUtf8(p.readAllStandardOutput());
}

int PageCount(const QString& pdf) {
  static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
  return pages.match(Output("pdfinfo", {pdf})).captured(1).toInt();
}

// The words of one page in the order they were drawn, a line each.
QStringList TextLines(const QString& pdf, int page) {
  QStringList lines;
  const QString p = QString::number(page);
  for (QString line :
       Output("pdftotext", {"-raw", "-enc", "UTF-8", "-f", p, "-l", p, pdf, "-"}).split('\n')) {
    line.remove('\f');
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
  }
  return lines;
}

// One page, inked or not per pixel.
QImage PageImage(const QString& pdf, int page, int dpi, const QString& base) {
  QFile::remove(base + ".pgm");
  const QString p = QString::number(page);
  const int rc = QProcess::execute(
      "pdftoppm", {"-r", QString::number(dpi), "-q", "-gray", "-aa", "no", "-aaVector", "no", "-f",
                   p, "-l", p, "-singlefile", pdf, base});
  EXPECT_EQ(rc, 0) << "pdftoppm " << pdf.toStdString();
  return QImage(base + ".pgm").convertToFormat(QImage::Format_Grayscale8);
}

bool Inked(const QImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
         image.constScanLine(y)[x] < 128;
}

// The inked pixels of `a` with no inked pixel of `b` within one pixel: the two ways a page
// travels draw the same letters a pixel apart at most, while another name differs in whole
// strokes.
int InkMissingFrom(const QImage& a, const QImage& b) {
  int missing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (!Inked(a, x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = Inked(b, x + dx, y + dy);
      if (!near) ++missing;
    }
  }
  return missing;
}

int Difference(const QImage& a, const QImage& b) {
  return InkMissingFrom(a, b) + InkMissingFrom(b, a);
}

TEST_F(SpoolerTest, AListOfNamesIsOneJobOfAsManyPagesAsItNeeds) {
  // 2 x 4 in tags on Letter inside 0.25 in: 2 across, 5 down, 10 a page; 37 names take 4.
  spooler.AddQueue("names", spooler.PpdVariant("names", LetterPpdLines("\"18 18 594 774\"")));
  QFile list(spooler.Folder() + "/names.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  std::vector<QStringList> tags;
  for (int i = 1; i <= 37; ++i) {
    tags.push_back({QStringLiteral("Guest %1").arg(i), QStringLiteral("Table %1").arg(i % 7 + 1)});
    list.write(tags.back().join('|').toUtf8() + '\n');
  }
  list.close();
  const Outcome run =
      Print(PrintArguments("names", {}) + QStringList{"--words-from", list.fileName()});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  // The log says how many pages the job took; the queue took one job of that many.
  const QByteArray log = ReadLog();
  static const QRegularExpression lastPage(QStringLiteral("Finished page (\\d+) of \\1\\."));
  EXPECT_EQ(lastPage.match(QString::fromLatin1(log)).captured(1).toInt(), 4) << log.toStdString();
  const QStringList pdfs = spooler.WaitForPdfs("names", 1);
  ASSERT_EQ(pdfs.size(), 1);
  const auto jobs = spooler.Jobs("names", true);
  ASSERT_EQ(jobs.size(), 1u);
  const QString sent = spooler.Folder() +
                       QStringLiteral("/spool/d%1-001").arg(jobs.front().first, 5, 10, QChar('0'));
  ASSERT_TRUE(QFile::exists(sent)) << sent.toStdString();

  ASSERT_EQ(PageCount(sent), 4);
  ASSERT_EQ(PageCount(pdfs.first()), 4);
  const QString base = spooler.Folder() + "/page";
  std::vector<QImage> sentPages, printedPages;
  for (int page = 1; page <= 4; ++page) {
    // The names of this page, in reading order, as the program sent them.
    QStringList expected;
    for (size_t i = (page - 1) * 10; i < tags.size() && i < size_t(page) * 10; ++i)
      expected << tags[i];
    EXPECT_EQ(TextLines(sent, page).join('\n').toStdString(), expected.join('\n').toStdString())
        << "page " << page;
    sentPages.push_back(PageImage(sent, page, 100, base + "-sent"));
    printedPages.push_back(PageImage(pdfs.first(), page, 100, base + "-printed"));
    ASSERT_FALSE(sentPages.back().isNull() || printedPages.back().isNull());
    ASSERT_EQ(sentPages.back().size(), printedPages.back().size()) << "page " << page;
  }
  // Where the spooler is asked through Qt's printer support, the page goes out in Qt's
  // geometry, not the one the queue declares, and the queue's filters place it a fraction of a
  // pixel off: some letters then land two pixels from where the sent page has them. The names
  // and pages above hold there too; the pictures are compared where the program asks the spooler.
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "the printable area the queue declares, so the printed pages "
      "are not compared with the sent ones as pictures");
  // Each page the queue made is the page sent, to within a few pixels, and no other page
  // sent is: the pages differ by their names alone (the outlines are the same), and two
  // neighbouring names swapped already differ by about a hundred pixels at this resolution.
  constexpr int kSamePage = 10;
  for (int page = 0; page < 4; ++page) {
    EXPECT_LE(Difference(printedPages[page], sentPages[page]), kSamePage) << "page " << page + 1;
    for (int other = 0; other < 4; ++other) {
      if (other != page) {
        EXPECT_GT(Difference(printedPages[page], sentPages[other]), kSamePage)
            << "page " << page + 1 << " against page " << other + 1 << " sent";
      }
    }
  }
}

}  // namespace
}  // namespace tagprint::test
