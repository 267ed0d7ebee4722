// Output files in process: what replaces a target of every kind, what a killed writer leaves
// and the next one clears, the check that a PDF was written whole, and the rewrite that asks
// viewers to print it at actual size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "output/atomic_file.h"
#include "output/pdf_file.h"
#include "output/document_scratch.h"
#include "printer/sheet_printer.h"

namespace tagprint {
namespace {

class OutputFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "outputfile_tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  }

  QTemporaryDir dir;

  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  // Anything of ours beside the target that is not the target.
  QStringList Temporaries() const {
    return QDir(dir.path()).entryList({"*.tagprint-*"}, QDir::Files | QDir::Hidden);
  }
  // The message of the error ReplaceFile throws, or "" when it succeeds.
  static std::string ReplaceError(const QString& target, const QByteArray& bytes) {
    try {
      ReplaceFile(target, bytes);
      return "";
    } catch (const std::runtime_error& e) {
      return e.what();
    }
  }
  // A PDF sheet as the printer device writes it.
  QByteArray SomePdf() {
    SheetPrinter device;
    device.UsePdfFile(dir.filePath("made.pdf"), 300);
    device.BeginDoc();
    device.SetPenWidth(2);
    for (int i = 0; i < 400; ++i) {
      device.GetCanvas().MoveTo(10 * i, 0);
      device.GetCanvas().Arc(0, 0, 20 * i + 20, 30 * i + 30, 0, 0, 5, 5);
    }
    device.EndDoc();
    return Read(dir.filePath("made.pdf"));
  }
};

// Whatever stands at the target, the bytes land in a regular file of that name or the call
// fails with the file and the system's reason; nothing else on the machine changes.
TEST_F(OutputFiles, EveryKindOfTargetIsReplacedOrRefusedWithTheReason) {
  const QString victim = dir.filePath("victim");
  struct Case {
    const char* what;
    std::function<QString()> plant;  // returns the target
    const char* error;               // "" when the bytes must arrive
  };
  const Case cases[] = {
      {"nothing there", [&] { return dir.filePath("new.pdf"); }, ""},
      {"an earlier file",
       [&] {
         Write(dir.filePath("old.pdf"), "earlier");
         return dir.filePath("old.pdf");
       },
       ""},
      {"a link to another file",
       [&] {
         QFile::link(victim, dir.filePath("link.pdf"));
         return dir.filePath("link.pdf");
       },
       ""},
      {"a dangling link",
       [&] {
         QFile::link(dir.filePath("made-by-link"), dir.filePath("dangling.pdf"));
         return dir.filePath("dangling.pdf");
       },
       ""},
      {"a full device", [] { return QStringLiteral("/dev/full"); }, "No space left on device"},
      {"a link to a device",
       [&] {
         QFile::link("/dev/null", dir.filePath("null.pdf"));
         return dir.filePath("null.pdf");
       },
       "is neither written through nor replaced"},
      {"a missing folder", [&] { return dir.filePath("gone/x.pdf"); }, "No such file or directory"},
      {"a folder", [&] { return dir.path(); }, "Is a directory"},
      // The system's own folders: nothing new there, whoever runs the program.
      {"a new file under /dev", [] { return QStringLiteral("/dev/tagprint-test-new"); },
       "Nothing is created or replaced under /dev or /proc"},
      {"a new file under /proc", [] { return QStringLiteral("/proc/tagprint-test-new"); },
       "Nothing is created or replaced under /dev or /proc"},
      {"a new file in a folder that is a link to /dev",
       [&] {
         QFile::link("/dev", dir.filePath("devices"));
         return dir.filePath("devices/tagprint-test-new");
       },
       "Nothing is created or replaced under /dev or /proc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(victim, "the victim's own bytes");
    const QString target = c.plant();
    const std::string error = ReplaceError(target, "new bytes");
    if (*c.error == '\0') {
      EXPECT_EQ(error, "");
      EXPECT_FALSE(QFileInfo(target).isSymLink()) << "the link itself is replaced";
      EXPECT_EQ(Read(target), "new bytes");
    } else {
      EXPECT_EQ(error.rfind("Cannot create file \"" + target.toStdString() + "\". ", 0), 0u)
          << error;
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_EQ(Read(victim), "the victim's own bytes");
    EXPECT_FALSE(QFile::exists(dir.filePath("made-by-link")));
    EXPECT_EQ(Temporaries(), QStringList());
  }
  EXPECT_EQ(QFileInfo(dir.filePath("null.pdf")).symLinkTarget(), "/dev/null") << "left alone";
  EXPECT_FALSE(QFileInfo::exists("/dev/tagprint-test-new"));
}

TEST_F(OutputFiles, AnEarlierFileKeepsItsPermissions) {
  const QString file = dir.filePath("private.pdf");
  Write(file, "earlier");
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
  ReplaceFile(file, "later");
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A pipe is written into, never renamed over: a reader gets the bytes and the pipe stays. With
// no reader it is an error at once, not a wait for one that may never come.
TEST_F(OutputFiles, APipeGetsTheBytesOrSaysNobodyReadsIt) {
  for (const bool reading : {true, false}) {
    SCOPED_TRACE(reading ? "a reader" : "no reader");
    const QString fifo = dir.filePath(reading ? "read" : "unread");
    const QByteArray path = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
    // The reader's end is open before anything is written, then read to the end in a thread.
    const int readEnd = reading ? ::open(path.constData(), O_RDONLY | O_NONBLOCK) : -1;
    if (reading) {
      ASSERT_GE(readEnd, 0);
    }
    QByteArray received;
    // A pipe that no writer has opened yet reads as ended, so the reader keeps reading until
    // the write has returned, then takes what is left.
    std::atomic<bool> written = false;
    std::thread reader([&] {
      if (readEnd < 0) return;
      char buffer[256];
      for (;;) {
        const bool last = written;
        ssize_t n;
        while ((n = ::read(readEnd, buffer, sizeof buffer)) > 0) received.append(buffer, n);
        if (last) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ::close(readEnd);
    });
    const std::string error = ReplaceError(fifo, "through the pipe");
    written = true;
    reader.join();
    if (reading) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(received, "through the pipe");
    } else {
      EXPECT_NE(error.find("no program is reading " + fifo.toStdString()), std::string::npos)
          << error;
    }
    struct stat st;
    ASSERT_EQ(::lstat(path.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
}

// Runs at the same time each get a file of their own under the first free names, written whole;
// a name that anything occupies, a dangling link included, is passed over.
TEST_F(OutputFiles, FreshFilesNeverShareAName) {
  const auto name = [](int n) { return QStringLiteral("sheet-%1.pdf").arg(n); };
  Write(dir.filePath("sheet-1.pdf"), "the user's own");
  ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("sheet-2.pdf")));
  constexpr int kRuns = 20;
  std::vector<QString> taken(kRuns);
  std::vector<std::thread> runs;
  for (int i = 0; i < kRuns; ++i)
    runs.emplace_back([&, i] {
      taken[i] = CreateFreshFile(dir.path(), name, QByteArray(100000, char('a' + i % 26)));
    });
  for (std::thread& run : runs) run.join();
  QStringList names;
  for (int i = 0; i < kRuns; ++i) {
    names << QFileInfo(taken[i]).fileName();
    EXPECT_EQ(Read(taken[i]), QByteArray(100000, char('a' + i % 26))) << taken[i].toStdString();
  }
  names.sort();
  names.removeDuplicates();
  EXPECT_EQ(names.size(), kRuns);
  EXPECT_FALSE(names.contains("sheet-1.pdf") || names.contains("sheet-2.pdf"));
  EXPECT_EQ(Read(dir.filePath("sheet-1.pdf")), "the user's own");
  EXPECT_TRUE(QFileInfo(dir.filePath("sheet-2.pdf")).isSymLink());
  EXPECT_FALSE(QFile::exists(dir.filePath("nowhere")));
  EXPECT_EQ(Temporaries(), QStringList());
}

// A file made in pieces as its writer makes them (a long PDF) is put in place whole or not
// at all: a writer that gives up midway, or a piece the disk refuses, leaves the earlier file
// and no temporary, and the writer hears of the refused piece at once.
TEST_F(OutputFiles, AFileWrittenInPiecesIsPutInPlaceWholeOrNotAtAll) {
  struct GaveUp : std::runtime_error {
    using std::runtime_error::runtime_error;
  };
  bool heardOfARefusal = false;
  const auto pieces = [&](int count, bool giveUp) {
    return FileContents([=, &heardOfARefusal](const FileContents::Piece& piece) {
      for (int i = 0; i < count; ++i) {
        const QByteArray bytes = QByteArray(70000, char('a' + i));
        try {
          piece(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        } catch (...) {
          heardOfARefusal = true;
          throw;
        }
      }
      if (giveUp) throw GaveUp("the writer gave up");
    });
  };
  const QString file = dir.filePath("list.pdf");
  Write(file, "earlier");
  ReplaceFile(file, pieces(3, false));
  EXPECT_EQ(Read(file), QByteArray(70000, 'a') + QByteArray(70000, 'b') + QByteArray(70000, 'c'));
  const QString fresh = CreateFreshFile(dir.path(), [](int n) { return QStringLiteral("f%1").arg(n); },
                                        pieces(2, false));
  EXPECT_EQ(Read(fresh).size(), 140000);

  EXPECT_THROW(ReplaceFile(file, pieces(2, true)), GaveUp);
  EXPECT_EQ(Read(file).size(), 210000) << "the earlier file is kept";
  EXPECT_THROW(CreateFreshFile(dir.path(), [](int n) { return QStringLiteral("g%1").arg(n); },
                               pieces(2, true)),
               GaveUp);
  EXPECT_FALSE(QFile::exists(dir.filePath("g1")));
  EXPECT_EQ(Temporaries(), QStringList());

  try {
    ReplaceFile("/dev/full", pieces(3, false));
    ADD_FAILURE() << "a full device took the file";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(heardOfARefusal);
}

// A process killed between writing and renaming leaves its temporary file; the next one to
// write there removes it, and leaves alone one whose process still runs.
TEST_F(OutputFiles, TemporariesOfEndedProcessesAreCleared) {
  QProcess ended;
  ended.start("true");
  const qint64 deadPid = ended.processId();
  ASSERT_TRUE(ended.waitForFinished());
  const QString dead = dir.filePath(QStringLiteral(".sheet.pdf.tagprint-%1-Ab3dEf").arg(deadPid));
  const QString alive =
      dir.filePath(QStringLiteral(".sheet.pdf.tagprint-%1-Zz9yX8").arg(::getpid()));
  const QString logOfDead = dir.filePath(".log.txt.tagprint-999999999-q1w2e3");
  for (const QString& f : {dead, alive, logOfDead}) Write(f, "half a file");

  ReplaceFile(dir.filePath("sheet.pdf"), "whole");
  EXPECT_FALSE(QFile::exists(dead));
  EXPECT_TRUE(QFile::exists(alive)) << "its process still runs";
  EXPECT_FALSE(QFile::exists(logOfDead)) << "an ended run's files go whatever their target";
}

TEST_F(OutputFiles, APdfCutShortOrWithALostWriteIsIncomplete) {
  const QByteArray whole = SomePdf();
  ASSERT_GT(whole.size(), 8192) << "too small a document to lose a block of";
  ASSERT_TRUE(IsCompletePdf(whole));
  const qsizetype middle = whole.size() / 2;
  const std::pair<const char*, QByteArray> broken[] = {
      {"empty", QByteArray()},
      {"cut after the first block", whole.left(4096)},
      {"cut before the end mark", whole.left(whole.size() - 7)},
      {"a block lost in the middle", whole.left(middle - 512) + whole.mid(middle)},
      {"a block missing at the start", whole.mid(512)},
  };
  for (const auto& [what, bytes] : broken) EXPECT_FALSE(IsCompletePdf(bytes)) << what;
}

// Asking viewers for actual size rewrites the document: the same document always gives the
// same bytes (its /ID comes from the contents, not the clock), and one that libqpdf could only read
// by repairing it, or not at all, is an exception for the device to report, never an abort.
TEST_F(OutputFiles, ActualSizeIsAskedAlikeEachTimeOrTheDocumentIsRefused) {
  const QByteArray whole = SomePdf();
  const QByteArray asked = AskViewersNotToScale(whole);
  EXPECT_TRUE(asked.contains("/PrintScaling /None"));
  // Again in the next second of the clock, which an /ID made from the time would take in.
  for (const auto second = std::time(nullptr); std::time(nullptr) == second;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(AskViewersNotToScale(whole) == asked) << "the same document gave other bytes";
  EXPECT_TRUE(IsCompletePdf(asked));

  const qsizetype middle = whole.size() / 2;
  const QByteArray noCatalog =
      QString::fromLatin1(whole)
          .replace(QRegularExpression(R"(/Root \d+ 0 R)"), "/Root 9999 0 R")
          .toLatin1();
  ASSERT_TRUE(noCatalog != whole);
  const std::pair<const char*, QByteArray> broken[] = {
      {"empty", QByteArray()},
      {"no PDF at all", "%PDF-1.4\nnot a document\n%%EOF\n"},
      {"cut short", whole.left(middle)},
      {"a block lost in the middle", whole.left(middle - 512) + whole.mid(middle)},
      {"a trailer whose catalog is not there", noCatalog},
  };
  for (const auto& [what, bytes] : broken)
    EXPECT_THROW(AskViewersNotToScale(bytes), std::exception) << what;
}

// The document of a sheet is made where no disk can fill up under it, or else in the
// temporary folder under a name that tells which process made it; the scratch of a process
// that was killed is removed when the next one is made there.
TEST_F(OutputFiles, ScratchHoldsWhatTheWriterWroteAndLeavesNothing) {
  qputenv("TMPDIR", QFile::encodeName(dir.path()));
  const QString killed = dir.filePath("tagprint-999999999-Ab3dEf");
  Write(killed, "half a document");
  for (auto place : {DocumentScratch::Place::Anywhere, DocumentScratch::Place::TemporaryFolder}) {
    DocumentScratch scratch(place);
    QFile writer(scratch.Path());
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    writer.write("document");
    writer.close();
    EXPECT_EQ(scratch.Contents(), "document");
    if (place == DocumentScratch::Place::TemporaryFolder) {
      EXPECT_EQ(scratch.Folder(), dir.path());
      EXPECT_FALSE(QFile::exists(killed));
    }
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  qunsetenv("TMPDIR");
}

}  // namespace
}  // namespace tagprint
