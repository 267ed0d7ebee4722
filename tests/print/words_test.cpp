// Words on the tags through the real outputs: a list's PDF read back as text, the raster of a
// sheet with words against the same sheet without, cut files, a missing font, and what the
// command line refuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QMarginsF>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <vector>

#include "output/pdf_file.h"
#include "output/words_file.h"
#include "sheet/job.h"
#include "sheet/writing_area.h"

namespace tagprint {
namespace {

constexpr int kDpi = 300;
constexpr int kMargin = 75;  // 0.25 in at 300 dpi

QPageLayout Letter() {
  return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                     QPageLayout::Point);
}

struct Outcome {
  int exitCode;
  QString out, err;
};

QString Output(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().data();
  return QString::fromUtf8(p.readAllStandardOutput());
}

int PageCount(const QString& pdf) {
  static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
  return pages.match(Output("pdfinfo", {pdf})).captured(1).toInt();
}

// The words of a PDF in the order they were drawn, one line each.
QStringList TextLines(const QString& pdf) {
  QStringList lines;
  for (QString line : Output("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"}).split('\n')) {
    line.remove('\f');
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
  }
  return lines;
}

class Words : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "words_tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    driveC = dir.filePath("c");
    ASSERT_TRUE(QDir().mkpath(driveC + "/Temp"));
  }

  QTemporaryDir dir;
  QString driveC;

  // The sheet of `kind` at (w, l) sixteenths with `words` into a PDF at 300 dpi on Letter.
  void WritePdf(const QString& pdf, int kind, int16_t w, int16_t l, const SheetWords& words) {
    PdfFileDevice device(pdf, Letter(), kDpi, Qt::black);
    PrinterMetrics shown;
    RefreshPrinterMetrics(device, shown);
    SheetSettings settings = MakeSheetSettings(kind, w, l, shown, [] { return true; });
    settings.words = words;
    PrinterMetrics metrics;
    HoleBox hole;
    RunSheetJob(device, metrics, settings, hole);
  }

  QImage Rasterise(const QString& pdf, int page = 1) {
    const QString base = dir.filePath(QStringLiteral("page-%1").arg(page));
    const int rc = QProcess::execute(
        "pdftoppm", {"-r", QString::number(kDpi), "-gray", "-f", QString::number(page), "-l",
                     QString::number(page), "-singlefile", pdf, base});
    EXPECT_EQ(rc, 0);
    return QImage(base + ".pgm").convertToFormat(QImage::Format_Grayscale8);
  }

  Outcome Run(const QStringList& args) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.insert("TAGPRINT_DRIVE_C", driveC);
    p.setProcessEnvironment(env);
    p.start(TAGPRINT_BINARY, QStringList{"--print"} + args);
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "did not finish: " << args.join(' ').toStdString();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }

  QString Fifo(const QString& name) {
    const QString path = dir.filePath(name);
    EXPECT_EQ(QProcess::execute("mkfifo", {path}), 0);
    return path;
  }

  QString WriteList(const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    return f.fileName();
  }
};

TEST_F(Words, AListOf37NamesGoesOnFourLetterPagesInOrderAsEmbeddedText) {
  QByteArray list;
  QStringList expected;
  for (int i = 1; i <= 37; ++i) {
    const QString name = QStringLiteral("Guest %1 Ærøskøbing").arg(i);
    list += name.toUtf8() + "\r\n";
    expected << name;
  }
  const QString pdf = dir.filePath("names.pdf");
  const Outcome run =
      Run({"--pdf", pdf, "--dpi", "300", "--words-from", WriteList("names.txt", list)});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // 2 x 4 in on Letter inside 0.25 in: 2 across, 5 down, 10 a page.
  EXPECT_EQ(PageCount(pdf), 4);
  EXPECT_EQ(TextLines(pdf), expected);
  const QString fonts = Output("pdffonts", {pdf});
  EXPECT_TRUE(fonts.contains(QRegularExpression("DejaVuSans\\s.*\\syes\\s")))
      << fonts.toStdString();
  // The log once, its pages said.
  QFile log(driveC + "/_~Quorvel.Txt");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray lines = log.readAll();
  EXPECT_EQ(lines.count("Finished page "), 4);
  EXPECT_EQ(lines.count("Printing done."), 1);
}

// Every pixel where a sheet with words differs from the same sheet without lies in the
// writing area of a tag that has words, and every such tag has ink there: the outlines are
// untouched and no word reaches past its area. A long name shrinks to fit, a short one not.
TEST_F(Words, WordsInkStaysInTheWritingAreaAndTheOutlinesStayAsTheyAre) {
  const std::string longName = "Maximiliana Featherstone-Wolfe";
  const std::pair<int16_t, int16_t> sizes[] = {{24, 48}, {32, 64}, {64, 112}};
  for (const TagKindInfo& kind : TagKinds()) {
    for (const auto& [w, l] : sizes) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(w) + "x" + std::to_string(l));
      PrinterMetrics metrics;
      metrics.DpiX = metrics.DpiY = kDpi;
      metrics.PageWidth = 2550 - 2 * kMargin;
      metrics.PageHeight = 3300 - 2 * kMargin;
      const auto [Wd, Ld] = ConvertTagSize(w, l, metrics);
      SheetWords words;
      const int32_t perPage = TagsWithWords(kind, Wd, Ld, metrics);
      ASSERT_GT(perPage, 0);
      for (int32_t i = 0; i < perPage; ++i)
        words.tags.push_back(i % 2 ? TagWords{{"Jo", "Table 4"}} : TagWords{{longName}});
      const QString with = dir.filePath("with.pdf"), without = dir.filePath("without.pdf");
      WritePdf(with, kind.index, w, l, words);
      WritePdf(without, kind.index, w, l, SheetWords{});
      const QImage a = Rasterise(with), b = Rasterise(without);
      ASSERT_EQ(a.size(), b.size());

      // The areas of the tags seen whole, in the page's pixels.
      std::vector<QRect> areas;
      const int32_t firstRow = kind.firstRow == FirstRow::AboveTop ? -Wd : 0;
      for (int32_t x0 = 0; x0 + Ld <= metrics.PageWidth; x0 += Ld)
        for (int32_t y0 = firstRow; y0 + Wd <= metrics.PageHeight; y0 += Wd) {
          if (y0 < 0) continue;
          const HoleBox hole = PunchHoleBox(x0 + Ld, y0, Wd, Ld);
          const WritingArea area = TagWritingArea(kind, Wd, Ld, x0, y0, &hole, kDpi / 16);
          areas.push_back(QRect(QPoint(area.Left + kMargin, area.Top + kMargin),
                                QPoint(area.Right + kMargin - 1, area.Bottom + kMargin - 1)));
        }
      ASSERT_EQ(int32_t(areas.size()), perPage);
      std::vector<int> ink(areas.size(), 0);
      int outside = 0;
      QPoint firstOutside;
      for (int y = 0; y < a.height(); ++y) {
        const uchar* rowA = a.constScanLine(y);
        const uchar* rowB = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
          if (rowA[x] == rowB[x]) continue;
          const auto in = std::find_if(areas.begin(), areas.end(),
                                       [&](const QRect& r) { return r.contains(x, y); });
          if (in == areas.end()) {
            if (outside++ == 0) firstOutside = QPoint(x, y);
          } else {
            ++ink[in - areas.begin()];
          }
        }
      }
      EXPECT_EQ(outside, 0) << "first at " << firstOutside.x() << "," << firstOutside.y();
      for (size_t i = 0; i < ink.size(); ++i) EXPECT_GT(ink[i], 50) << "tag " << i + 1;
    }
  }
}

TEST_F(Words, AFamilyTheMachineLacksIsRefusedByNameAndNothingIsWritten) {
  ASSERT_TRUE(QFontDatabase::hasFamily(kDefaultFontFamily))
      << "the default family is installed by the build's package list";
  const QString pdf = dir.filePath("missing.pdf");
  SheetWords words;
  words.tags = {TagWords{{"Anna"}}};
  words.everyTag = true;
  words.family = "Tagprint Nonesuch Grotesk";
  try {
    WritePdf(pdf, 0, 32, 64, words);
    ADD_FAILURE() << "a missing family was replaced by another";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(std::string(e.what()).find("\"Tagprint Nonesuch Grotesk\"") != std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Words, CutFilesHoldTheOutlinesAloneAndSaySo) {
  for (const QString format : {"svg", "dxf"}) {
    const QString plain = dir.filePath("plain." + format),
                  worded = dir.filePath("worded." + format);
    ASSERT_EQ(Run({"--" + format, plain}).exitCode, 0);
    const Outcome run = Run({"--" + format, worded, "--words", "To:", "--words", "From:"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.count('\n'), 3) << run.out.toStdString();  // the note, the file, the log
    EXPECT_TRUE(run.out.startsWith(format.toUpper() + " files carry no words"))
        << run.out.toStdString();
    QFile a(plain), b(worded);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll()) << format.toStdString();
  }
}

// A spreadsheet's list as spreadsheets write it: its first row names the columns, cells are
// quoted with commas, quotes and line breaks inside, commas or semicolons between cells, with
// or without a byte order mark; the columns chosen become a tag's lines, in the order chosen.
TEST(CsvList, RowsBecomeTagsFromTheColumnsChosen) {
  struct Case {
    const char* what;
    std::string bytes;
    QString columns;
    std::vector<std::vector<std::string>> tags;
  };
  const Case cases[] = {
      {"the first column by default", "Name,Table\nAnna,4\nBen,5\n", "", {{"Anna"}, {"Ben"}}},
      {"two columns by name, in the order named", "Name,Table\nAnna,4\n", "Table,Name",
       {{"4", "Anna"}}},
      {"names in any case, spaces round them", "Name,Table\nAnna,4\n", " name , TABLE",
       {{"Anna", "4"}}},
      {"a quoted comma and quote", "Name,Note\n\"Lindqvist, Anna\",\"\"\"VIP\"\"\"\n", "Name,Note",
       {{"Lindqvist, Anna", "\"VIP\""}}},
      {"a line break inside quotes is the tag's next line", "Name\n\"Anna\nLindqvist\"\n", "",
       {{"Anna", "Lindqvist"}}},
      {"CR LF and a byte order mark", "\xEF\xBB\xBFName;Table\r\nZo\xC3\xAB;4\r\n", "Name,Table",
       {{"Zo\xC3\xAB", "4"}}},
      {"semicolons, with commas in a cell", "Name;Table\nAnna, Ben;4\n", "Name",
       {{"Anna, Ben"}}},
      {"a padding row is left out; an empty chosen cell is a tag without words",
       "Name,Table\nAnna,4\n,,\n,5\n", "Name", {{"Anna"}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WordsTable table = ParseCsvList(c.bytes);
    const std::vector<TagWords> tags =
        TagsFromColumns(table, c.columns.isEmpty() ? std::vector<int>{0} : ColumnsNamed(table, c.columns));
    ASSERT_EQ(tags.size(), c.tags.size());
    for (size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(tags[i].lines, c.tags[i]) << i;
  }

  const std::pair<std::string, const char*> refused[] = {
      {"Name\n\"Anna\n", "is not CSV as a spreadsheet writes it"},
      {"Name\nAn\"na\"x\n", "is not CSV as a spreadsheet writes it"},
      {"Name\nZo\xEB\n", "Row 2 of the list, column 1, is not UTF-8 text"},
      {"Name\nAnna\x07\n", "Row 2 of the list, column 1, has a control character (U+0007)"},
      {"Name\n", "The list has no tags"},
      {"", "The list has no column names"},
  };
  for (const auto& [bytes, says] : refused) {
    SCOPED_TRACE(bytes);
    try {
      ParseCsvList(bytes);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
  const WordsTable table = ParseCsvList("Name,Table\nAnna,4\n");
  try {
    ColumnsNamed(table, "Name,Seat");
    ADD_FAILURE() << "a column the list lacks was taken";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The list has no column \"Seat\"; its columns are \"Name\", \"Table\".");
  }
}

// A spreadsheet's list from the command line: the header is no tag, the commas are not printed,
// the columns named are the lines; a list of one tag a line reads as before.
TEST_F(Words, ACsvListPrintsTheColumnsNamed) {
  const QString csv = WriteList("guests.csv", "Name,Table,Diet\n\"Lindqvist, Anna\",4,vegan\nBen,5,\n");
  const QString pdf = dir.filePath("csv.pdf");
  const Outcome run = Run({"--pdf", pdf, "--words-from", csv, "--words-columns", "Name,Table"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(TextLines(pdf), (QStringList{"Lindqvist, Anna", "4", "Ben", "5"}));
  ASSERT_EQ(Run({"--pdf", pdf, "--words-from", csv}).exitCode, 0);
  EXPECT_EQ(TextLines(pdf), (QStringList{"Lindqvist, Anna", "Ben"}));
  const QString bars = WriteList("guests.txt", "Lindqvist, Anna|4\n");
  ASSERT_EQ(Run({"--pdf", pdf, "--words-from", bars}).exitCode, 0);
  EXPECT_EQ(TextLines(pdf), (QStringList{"Lindqvist, Anna", "4"}));

  const struct {
    QStringList args;
    const char* says;
  } refused[] = {
      {{"--words-from", csv, "--words-columns", "Seat"}, "no column \"Seat\""},
      {{"--words-from", bars, "--words-columns", "Name"}, "goes with a list saved as CSV"},
      {{"--words", "Anna", "--words-columns", "Name"}, "goes with --words-from"},
      {{"--words-from", csv, "--words-columns", ""}, "needs the names of columns"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QFile::remove(pdf);
    const Outcome no = Run(QStringList{"--pdf", pdf} + c.args);
    EXPECT_EQ(no.exitCode, 2);
    EXPECT_TRUE(no.err.contains(c.says)) << no.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
  }
}

// A character the family lacks but another installed face has is drawn in that face, and the
// run says so once on the error stream; the sheet is written.
TEST_F(Words, ACharacterFromAnotherFaceIsDrawnAndSaidOnce) {
  // A character DejaVu Sans lacks that some other face installed here has.
  QString character, face;
  for (const char32_t c : {U'\uAC00', U'\u4E00', U'\u0F40', U'\u10D0', U'\u0E01'}) {
    const QString hex = QString::number(uint(c), 16);
    const QString has = Output("fc-list", {":charset=" + hex, "family"});
    if (has.isEmpty() || has.contains("DejaVu Sans")) continue;
    character = QString::fromUcs4(&c, 1);
    face = has.section('\n', 0, 0).section(',', 0, 0);
    break;
  }
  if (character.isEmpty()) GTEST_SKIP() << "no installed face has a character DejaVu Sans lacks";
  const QString pdf = dir.filePath("fallback.pdf");
  const Outcome run = Run({"--pdf", pdf, "--words", "Anna " + character, "--words", character});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.err.count(" is not in DejaVu Sans: it is drawn in "), 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("\"" + character + "\"")) << run.err.toStdString();
  EXPECT_TRUE(QFile::exists(pdf));
  EXPECT_TRUE(Output("pdffonts", {pdf}).contains(QString(face).remove(' ')))
      << "the face put in is embedded: " << face.toStdString();
}

// An output that is an input of the run, or the log every sheet writes, is refused before
// anything is written: the list and the log stay as they were.
TEST_F(Words, AnOutputOverAnInputOrTheLogIsRefused) {
  const QByteArray names = "Anna\nBen\n";
  const QString list = WriteList("guests.txt", names);
  const QString log = driveC + "/_~Quorvel.Txt";
  const QString tempLog = driveC + "/Temp/_~Quorvel.Txt";
  const QByteArray earlierLog = "an earlier log\r\n";
  for (const QString& path : {log, tempLog}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(earlierLog) == earlierLog.size());
  }
  ASSERT_TRUE(QFile::link(list, dir.filePath("link-to-guests.txt")));
  struct Case {
    QStringList args;
    QString says;
  } cases[] = {
      {{"--pdf", list, "--words-from", list}, "is the list the words are read from"},
      {{"--svg", list, "--words-from", list}, "is the list the words are read from"},
      {{"--pdf", dir.path() + "/./sub/../guests.txt", "--words-from", list},
       "is the list the words are read from"},
      {{"--pdf", log}, "is the log file every sheet writes"},
      {{"--dxf", tempLog, "--kind", "Bow Tie"}, "is the log file every sheet writes"},
      {{"--pdf", dir.filePath("fine.pdf"), "--words-from", log}, "the log would replace the list"},
  };
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    QFile a(list), b(log), t(tempLog);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) &&
                t.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), names);
    EXPECT_EQ(b.readAll(), earlierLog);
    EXPECT_EQ(t.readAll(), earlierLog);
    EXPECT_FALSE(QFile::exists(dir.filePath("fine.pdf")));
  }
  // A link at the sheet's name is replaced, not written through: the list it points at stays.
  const QString link = dir.filePath("link-to-guests.txt");
  const Outcome run = Run({"--pdf", link, "--words-from", list});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  QFile a(list);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), names);
  EXPECT_FALSE(QFileInfo(link).isSymLink());
}

// The value of one of the program's options is that value, whatever it looks like: a word that
// is also the name of one of Qt's options ("-name", "-style") takes neither itself nor the file
// option after it away, at the end of the arguments too.
TEST_F(Words, AWordLikeOneOfQtsOptionsIsAWord) {
  const QStringList words = {"-name", "-style", "-platform", "--display", "-reverse", "-session"};
  for (const QString& word : words) {
    for (const bool last : {false, true}) {
      SCOPED_TRACE(word.toStdString() + (last ? " last" : " before the file"));
      const QString pdf = dir.filePath("word.pdf");
      QFile::remove(pdf);
      const QStringList args = last ? QStringList{"--pdf", pdf, "--words", word}
                                    : QStringList{"--words", word, "--pdf", pdf};
      const Outcome run = Run(args);
      ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
      EXPECT_TRUE(run.out.startsWith("Sheet written to " + QDir::toNativeSeparators(pdf)))
          << run.out.toStdString();
      const QStringList text = TextLines(pdf);
      EXPECT_EQ(text.size(), 10) << text.join('|').toStdString();
      EXPECT_EQ(text.value(0), word);
    }
  }
}

TEST_F(Words, WhatTheCommandLineRefusesWritesNothing) {
  const QString list = WriteList("ok.txt", "Anna\nBen\n");
  const QString tooLong(120, 'W');
  struct Case {
    QStringList args;
    int exitCode;
    QString says;
  } cases[] = {
      {{"--words-from", dir.filePath("absent.txt")}, 2, "absent.txt"},
      {{"--words-from", dir.path()}, 2, "cannot be used"},
      {{"--words-from", WriteList("empty.txt", "")}, 2, "empty.txt"},
      {{"--words-from", list, "--words", "Anna"}, 2, "not both"},
      {{"--words", "1", "--words", "2", "--words", "3", "--words", "4", "--words", "5"},
       2,
       "4 lines"},
      {{"--font", "DejaVu Sans"}, 2, "--font"},
      {{"--words", "Anna", "--words-size", "5"}, 2, "--words-size"},
      {{"--words", "Anna", "--font", "Tagprint Nonesuch Grotesk"},
       1,
       "\"Tagprint Nonesuch Grotesk\""},
      {{"--words", tooLong}, 1, "6 pt"},
      {{"--words-from", WriteList("long.txt", "Anna\n" + tooLong.toUtf8() + "\n")}, 1, "tag 2"},
      // A list past the size limit, and a device that never ends, are refused unread.
      {{"--words-from", WriteList("large.txt", QByteArray(16 * 1024 * 1024 + 1, '\n'))},
       2,
       "larger than 16 MiB"},
      {{"--words-from", "/dev/zero"}, 2, "larger than 16 MiB"},
      // A pipe that no program writes into, at once rather than waiting for a writer.
      {{"--words-from", Fifo("nobody-writes")}, 2, "no program is writing into it"},
      // --words is checked as a list's lines are.
      {{"--words", "Anna\aBob"}, 2, "--words has a control character (U+0007)"},
      {{"--words", "Anna\bBob"}, 2, "(U+0008)"},
      {{"--words", "To:", "--words", "Anna\nBob"}, 2, "--words line 2 has a control character (U+000A)"},
      {{"--words", "\x1b[31mAnna"}, 2, "(U+001B)"},
      {{"--words", QString::fromUtf8("Anna\xc2\x85")}, 2, "(U+0085)"},
      {{"--words", "Anna\tLindqvist"}, 2, "--words has a tab between words"},
      // A character no installed font draws (U+0378 is none at all), never an empty box.
      {{"--words", QString::fromUtf8("Anna \xcd\xb8")},
       1,
       "has a character no installed font can draw: \"\xcd\xb8\" (U+0378); the font tried is "
       "DejaVu Sans."},
      {{"--words-from", WriteList("unknown.txt", "Anna\nBen \xcd\xb8|Table 2\n")},
       1,
       "(tag 2 of the list) has a character no installed font can draw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').left(80).toStdString());
    const QString pdf = dir.filePath("refused.pdf");
    const Outcome run = Run(QStringList{"--pdf", pdf} + c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(QDir(driveC).entryList(QDir::Files).isEmpty()) << "a log was written";
  }
}

}  // namespace
}  // namespace tagprint
