// A list of names printed through a private spooler's PDF queue: one job of as many pages as
// the list needs, every page of it printed.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "spooler_fixture.h"

namespace tagprint::test {
namespace {

TEST_F(SpoolerTest, AListOfNamesIsOneJobOfAsManyPagesAsItNeeds) {
  spooler.AddQueue("names");
  QFile list(spooler.Folder() + "/names.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  for (int i = 1; i <= 37; ++i)
    list.write(QStringLiteral("Guest %1|Table %2\n").arg(i).arg(i % 7 + 1).toUtf8());
  list.close();
  const Outcome run = Print({"--printer", "names", "--words-from", list.fileName()});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  // The log says how many pages the job took; the queue took one job of that many.
  const QByteArray log = ReadLog();
  static const QRegularExpression lastPage(QStringLiteral("Finished page (\\d+) of \\1\\."));
  const int pages = lastPage.match(QString::fromLatin1(log)).captured(1).toInt();
  EXPECT_GT(pages, 1) << log.toStdString();
  const QStringList pdfs = spooler.WaitForPdfs("names", 1);
  ASSERT_EQ(pdfs.size(), 1);
  EXPECT_EQ(spooler.Jobs("names", true).size(), 1u);

  QProcess info;
  info.start("pdfinfo", {pdfs.first()});
  ASSERT_TRUE(info.waitForFinished(30000));
  static const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
  EXPECT_EQ(pagesLine.match(QString::fromLatin1(info.readAllStandardOutput())).captured(1).toInt(),
            pages);

  // The words reach the queue's PDF as drawings of their letters: the PDF printer's driver
  // takes PostScript, and on that way the fonts lose what maps their glyphs to letters, so the
  // text itself is read back from the program's own PDF files only (words_tests).
}

}  // namespace
}  // namespace tagprint::test
