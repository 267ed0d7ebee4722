// The Qt printer device and the log file, in process, on PDF output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "output/print_sheet.h"
#include "output/file_names.h"
#include "output/log_file.h"
#include "printer/sheet_printer.h"

namespace tagprint {
namespace {

// Drives SheetPrinter, FreshSheetPath, SaveLog and MapProgramPath directly, then judges them by
// what reaches the disk: file names, bytes, permissions and rasterised pages. Each test gets its
// own temporary folder, so sheet names and logs left by one test can't affect another. Drawing
// tests follow the order the device needs: choose an output, BeginDoc, draw, EndDoc, and only then
// look at the PDF. All tests share one Qt application object, made before the first of them.
class QtDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because QGuiApplication keeps a reference to argc and uses argv for as long as it
    // exists, which is beyond this function's return.
    static int argc = 1;
    static char name[] = "device_tests";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
  }

  QTemporaryDir dir;

  // Renders through r.png, which each call overwrites, so the image is loaded before returning.
  // With -singlefile, pdftoppm adds just ".png" to the base name and no page number.
  QImage Rasterise(const QString& pdf, int dpi) {
    const QString base = dir.filePath("r");
    EXPECT_EQ(QProcess::execute("pdftoppm",
                                {"-r", QString::number(dpi), "-singlefile", "-png", pdf, base}),
              0);
    return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
  }
};

TEST_F(QtDevice, PdfOutputReportsItsAreaAndResolution) {
  SheetPrinter device;
  device.UsePdfFile(
      dir.filePath("a.pdf"), 300,
      QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18)));
  EXPECT_EQ(device.PrinterName(), kPdfPrinterName);
  EXPECT_EQ(device.DeviceCaps(Cap::LOGPIXELSX), 300);
  EXPECT_EQ(device.DeviceCaps(Cap::LOGPIXELSY), 300);
  // Margins are in points: 18 pt is 1/4 in, so (8.5 - 0.5) * 300 = 2400 dots across and (11 - 0.5)
  // * 300 = 3150 down.
  EXPECT_EQ(device.PageWidth(), 2400);
  EXPECT_EQ(device.PageHeight(), 3150);
  EXPECT_TRUE(device.IsPdfOutput());
  EXPECT_EQ(device.PdfPath(), dir.filePath("a.pdf"));
}

TEST_F(QtDevice, FreshSheetNameNeverTakesAnOccupiedOne) {
  // What the folder holds before, and the name the next sheet takes.
  const std::pair<QStringList, QString> cases[] = {
      {{}, "tagprint-sheet.pdf"},
      {{"tagprint-sheet.pdf"}, "tagprint-sheet-2.pdf"},
      {{"tagprint-sheet.pdf", "tagprint-sheet-2.pdf", "tagprint-sheet-3.pdf"},
       "tagprint-sheet-4.pdf"},
      {{"tagprint-sheet-2.pdf"}, "tagprint-sheet.pdf"},  // a gap is taken first
      {{"tagprint-sheet.pdf", "tagprint-sheet-3.pdf"}, "tagprint-sheet-2.pdf"},
      {{"link:tagprint-sheet.pdf"}, "tagprint-sheet-2.pdf"},  // a dangling link counts
  };
  for (const auto& [present, expected] : cases) {
    QTemporaryDir folder;
    for (QString name : present) {
      if (name.startsWith("link:")) {
        // The target is never created, so QFile::exists on the link says false; a name search
        // relying on that alone would take the link's name. mid(5) drops the "link:" prefix.
        ASSERT_TRUE(QFile::link(folder.filePath("nowhere"), folder.filePath(name.mid(5))));
      } else {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      }
    }
    EXPECT_EQ(FreshSheetPath(folder.path(), "pdf"), folder.filePath(expected))
        << present.join(' ').toStdString();
  }
}

TEST_F(QtDevice, SheetFolderGivesEverySheetANewFile) {
  SheetPrinter device;
  device.UseSheetFolder(dir.path());
  EXPECT_EQ(device.SheetFolder(), dir.path());
  // The second round gets "-2" because the first round's file is already on disk when its document
  // begins.
  for (const char* name : {"tagprint-sheet.pdf", "tagprint-sheet-2.pdf"}) {
    device.BeginDoc();
    device.EndDoc();
    EXPECT_EQ(device.PdfPath(), dir.filePath(name));
    EXPECT_TRUE(QFile::exists(dir.filePath(name)));
  }
  // A file named on purpose is written as named, again and again.
  device.UsePdfFile(dir.filePath("mine.pdf"), 300);
  // Naming a file also ends folder mode, or the next document would become tagprint-sheet-3.pdf.
  EXPECT_EQ(device.SheetFolder(), QString());
  device.BeginDoc();
  device.EndDoc();
  EXPECT_EQ(device.PdfPath(), dir.filePath("mine.pdf"));
  EXPECT_FALSE(QFile::exists(dir.filePath("tagprint-sheet-3.pdf")));
}

TEST_F(QtDevice, SecondDocumentWhileOneIsOpenIsRefused) {
  SheetPrinter device;
  device.UsePdfFile(dir.filePath("b.pdf"), 300);
  device.BeginDoc();
  try {
    device.BeginDoc();
    FAIL() << "a second document opened";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Printing in progress");
  }
  device.EndDoc();  // the first one still finishes
  EXPECT_TRUE(QFile::exists(dir.filePath("b.pdf")));
}

TEST_F(QtDevice, PenColourHoldsFromSheetToSheet) {
  SheetPrinter device;
  // Set once, before any document is open, so the colour has to survive each change of file, each
  // BeginDoc and the SetPenWidth that follows.
  device.SetPenColor(QColor(200, 0, 0));
  for (const char* name : {"first.pdf", "second.pdf"}) {
    device.UsePdfFile(dir.filePath(name), 100);
    device.BeginDoc();
    device.SetPenWidth(2);
    device.GetCanvas().MoveTo(10, 50);
    device.GetCanvas().LineTo(300, 50);
    device.EndDoc();
    const QImage page = Rasterise(dir.filePath(name), 100);
    // Letter at 100 dpi with a quarter-inch margin; find the line by its colour.
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, y);
        red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
      }
    // The line runs 290 dots at 2 dots wide, about 580 pixels when rasterised at the same 100 dpi.
    // The lower bound leaves room for blended edge pixels, while a line in default black would
    // count 0.
    EXPECT_GT(red, 250) << name;
  }
}

TEST_F(QtDevice, UnwritablePdfIsAnErrorNotASheet) {
  SheetPrinter device;
  // Choosing the path must not throw; the error is due when the document begins.
  device.UsePdfFile(dir.filePath("no/such/folder/c.pdf"), 300);
  EXPECT_THROW(device.BeginDoc(), std::runtime_error);
  device.UsePdfFile(dir.filePath("c.pdf"), 300);
  device.BeginDoc();  // the failed attempt left no document open
  device.EndDoc();
}

TEST_F(QtDevice, UnknownQueueIsRefused) {
  SheetPrinter device;
  try {
    device.UseQueue("no-such-queue-here");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no-such-queue-here"), std::string::npos);
  }
}

TEST_F(QtDevice, LogLinesEndInCrLfInAnEightBitCodePage) {
  const QString file = dir.filePath("log.txt");
  SaveLog(file, {"Imprimante \xC3\xA9t\xC3\xA9", "\xE2\x82\xAC sign", ""});
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The two UTF-8 bytes of é become the single byte E9, and the three of the euro sign become one
  // "?". The empty last line still gets its own CR LF.
  EXPECT_EQ(f.readAll(), QByteArray("Imprimante \xE9t\xE9\r\n? sign\r\n\r\n"));
}

TEST_F(QtDevice, FailedSaveKeepsTheEarlierLogAndNamesTheFile) {
  const QString file = dir.filePath("log.txt");
  SaveLog(file, {"earlier"});
  // Only the folder loses write permission; log.txt itself stays writable. The save is expected to
  // fail all the same, so it can't simply truncate the old log in place.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
  bool writable = false;
  {
    QFile probe(dir.filePath("probe"));
    writable = probe.open(QIODevice::WriteOnly);  // root writes anyway
  }
  if (!writable) {
    try {
      SaveLog(file, {"later"});
      // Doesn't return from the test, unlike FAIL, so the folder's permissions are still restored
      // below.
      ADD_FAILURE() << "saved into a read-only folder";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(QString(e.what()).indexOf("Cannot create file \"" + QDir::toNativeSeparators(file)),
                -1)
          << e.what();
    }
  }
  // Without write permission the temporary folder's contents couldn't be removed afterwards.
  QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // A missing folder fails the same way whoever runs it.
  const QString missing = dir.filePath("gone/log.txt");
  EXPECT_THROW(SaveLog(missing, {"x"}), std::runtime_error);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("earlier\r\n"));
}

TEST_F(QtDevice, DriveCIsTheChosenFolderOrAPerUserOne) {
  qputenv("TAGPRINT_DRIVE_C", dir.filePath("drive").toLocal8Bit());
  // Only the drive prefix is replaced, in either letter case; the rest of the path keeps its
  // capitals.
  EXPECT_EQ(MapProgramPath("c:/Temp/_~Quorvel.Txt"), dir.filePath("drive/Temp/_~Quorvel.Txt"));
  EXPECT_FALSE(QFile::exists(dir.filePath("drive"))) << "a chosen folder is used as it stands";

  // The per-user folder is used only when no drive folder is chosen, so this variable has to go
  // first.
  qunsetenv("TAGPRINT_DRIVE_C");
  qputenv("XDG_STATE_HOME", dir.filePath("state").toLocal8Bit());
  EXPECT_EQ(MapProgramPath("C:/_~Quorvel.Txt"), dir.filePath("state/tagprint/_~Quorvel.Txt"));
  // Temp appears although the mapped path lies in the drive's root.
  EXPECT_TRUE(QDir(dir.filePath("state/tagprint/Temp")).exists()) << "made as a drive would be";
  for (const char* folder : {"state/tagprint", "state/tagprint/Temp"}) {
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(folder)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder << ": nobody else may plant a file there";
  }
  // The environment belongs to the whole process, so a leftover value would reach later tests.
  qunsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace tagprint
