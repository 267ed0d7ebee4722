// `tagprint --print --pdf`, end to end: the PDF's raster against the sheet's geometry, its
// catalog as other readers find it, and the log file beside it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <map>
#include <memory>
#include <vector>

#include "app/arguments.h"
#include "cli/request.h"
#include "image_device.h"
#include "output/atomic_file.h"
#include "output/formats.h"
#include "output/pdf_file.h"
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
    return Run(QStringList{"--print"} + args, extra);
  }

  // The program with exactly these arguments; `prefix` runs it through another program first
  // (e.g. unshare), with the program and its arguments after it.
  Outcome Run(const QStringList& args, const QProcessEnvironment& extra = {},
              const QStringList& prefix = {}) {
    QProcess p;
    p.setProcessEnvironment(Environment(extra));
    const QStringList program = QStringList{TAGPRINT_BINARY} + args;
    if (prefix.isEmpty())
      p.start(program.first(), program.mid(1));
    else
      p.start(prefix.first(), prefix.mid(1) + program);
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "did not finish: " << args.join(' ').toStdString();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
  }

  QProcessEnvironment Environment(const QProcessEnvironment& extra = {}) const {
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");  // the program must find its own way without a display
    env.remove("DISPLAY");
    for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
    env.insert("TAGPRINT_DRIVE_C", driveC);
    return env;
  }

  // `env` with a font configuration that writes its cache into the test's folder: a program
  // run under a memory or file size limit can fail to read the fonts it scans, and fontconfig,
  // run as root, would then store an empty list for their folder in the machine's own cache,
  // for every later program to find no fonts there.
  QProcessEnvironment FontCacheOfItsOwn(QProcessEnvironment env = {}) const {
    const QString conf = dir.filePath("fonts.conf");
    if (!QFile::exists(conf)) {
      QFile file(conf);
      const QByteArray text =
          "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
          "<fontconfig>\n  <cachedir>" + dir.filePath("fontcache").toUtf8() +
          "</cachedir>\n  <include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n"
          "</fontconfig>\n";
      EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    }
    env.insert("FONTCONFIG_FILE", conf);
    return env;
  }

  // What the program runs in on a machine where no spooler is set up at all: none named
  // (CUPS_SERVER empty, no client.conf), no queue configured, a home of the test's own. A spooler
  // that someone named is a printer that is set up, which an unreachable one makes an error.
  QProcessEnvironment NoSpoolerSetUp() const {
    QProcessEnvironment env;
    env.insert("CUPS_SERVER", "");
    env.insert("CUPS_SERVERROOT", dir.filePath("no-spooler"));
    env.insert("HOME", dir.filePath("home"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
    return env;
  }
  // Whether the spooler's own default address answers here (its socket, or port 631 of this
  // machine): a test of a machine with no spooler would then print on the real one.
  static bool DefaultSpoolerAnswers() {
    const auto answers = [](const sockaddr* address, socklen_t length) {
      const int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const bool connected = fd >= 0 && ::connect(fd, address, length) == 0;
      if (fd >= 0) ::close(fd);
      return connected;
    };
    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    std::strcpy(local.sun_path, "/run/cups/cups.sock");
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(631);
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in6 loopback6{};
    loopback6.sin6_family = AF_INET6;
    loopback6.sin6_port = htons(631);
    loopback6.sin6_addr = in6addr_loopback;
    return answers(reinterpret_cast<sockaddr*>(&local), sizeof local) ||
           answers(reinterpret_cast<sockaddr*>(&loopback), sizeof loopback) ||
           answers(reinterpret_cast<sockaddr*>(&loopback6), sizeof loopback6);
  }

  // What the program leaves beside a file it writes, other than the file.
  QStringList Temporaries(const QString& folder) const {
    return QDir(folder).entryList({"*.tagprint-*"}, QDir::Files | QDir::Hidden);
  }

  static QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Root may mount a file system in a mount namespace of its own, which ends with the program.
  static bool CanMount() {
    return geteuid() == 0 && QProcess::execute("unshare", {"-m", "true"}) == 0;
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

  // The catalog's /ViewerPreferences of `pdf` as two readers of their own find it: qpdf (its
  // JSON, from the trailer's /Root) and mutool. A viewer that honours them prints at actual size.
  static void ExpectActualSizeAsked(const QString& pdf) {
    QProcess qpdf;
    qpdf.start("qpdf", {"--json=2", "--json-key=qpdf", pdf});
    ASSERT_TRUE(qpdf.waitForFinished(30000)) << "qpdf: " << qpdf.errorString().toStdString();
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardError().toStdString();
    const QJsonObject objects =
        QJsonDocument::fromJson(qpdf.readAllStandardOutput())["qpdf"][1].toObject();
    const QString root = objects["trailer"]["value"]["/Root"].toString();
    const QJsonValue preferences = objects["obj:" + root]["value"]["/ViewerPreferences"];
    EXPECT_EQ(QJsonDocument(preferences.toObject()).toJson(QJsonDocument::Compact).toStdString(),
              R"({"/PrintScaling":"/None"})")
        << pdf.toStdString() << " read by qpdf: catalog " << root.toStdString() << ": "
        << QJsonDocument(objects["obj:" + root].toObject()).toJson().toStdString();

    QProcess mutool;
    mutool.start("mutool", {"show", pdf, "trailer/Root/ViewerPreferences"});
    ASSERT_TRUE(mutool.waitForFinished(30000)) << "mutool: " << mutool.errorString().toStdString();
    EXPECT_EQ(mutool.exitCode(), 0) << mutool.readAllStandardError().toStdString();
    EXPECT_EQ(mutool.readAllStandardOutput().simplified().toStdString(),
              "<< /PrintScaling /None >>")
        << pdf.toStdString() << " read by mutool";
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
  RunSheetJob(device, metrics, s, box);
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
  ExpectActualSizeAsked(pdf);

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

  // Whatever the format, the message names the file the sheet went into, so that it is not
  // printed again.
  for (const SheetFormat& format : SheetFormats()) {
    const QString extension = QString::fromLatin1(format.extension);
    SCOPED_TRACE(extension.toStdString());
    const QString sheet = dir.filePath("curved." + extension);
    const Outcome run = Print({"--" + extension, sheet, "--dpi", "300", "--kind", "Curved Ends"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("Cannot create file")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QDir::toNativeSeparators(driveC + "/Temp/_~Quorvel.Txt")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("The sheet itself has been written to \"" +
                                 QDir::toNativeSeparators(sheet) + "\"; only its log is missing."))
        << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(sheet)) << "the sheet printed before the log failed";
    EXPECT_EQ(ReadLog("_~Quorvel.Txt"), earlier);
    EXPECT_FALSE(QFile::exists(driveC + "/Temp"));
  }
}

TEST_F(PrintToPdf, WithNoPrinterAtAllTheSheetGoesToAPdfAndSaysWhere) {
  if (DefaultSpoolerAnswers()) GTEST_SKIP() << "this machine has a print spooler of its own";
  const QProcessEnvironment env = NoSpoolerSetUp();
  const Outcome run = Print({}, env);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString pdf = dir.filePath("home/Documents/tagprint-sheet.pdf");
  EXPECT_TRUE(run.out.contains("Sheet written to " + QDir::toNativeSeparators(pdf)))
      << run.out.toStdString();
  EXPECT_TRUE(QFile::exists(pdf));
  ExpectActualSizeAsked(pdf);
  EXPECT_TRUE(ReadLog("_~Quorvel.Txt")
                  .contains("Printable area is X =4800 Y =6300\r\ndpi =600\r\n"
                            "# of Tags Across = 2 Tags Down = 5\r\n"))
      << ReadLog("_~Quorvel.Txt").toStdString();

  // The next sheet goes into a new file; the first one stays as it was.
  QFile first(pdf);
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  const QByteArray firstBytes = first.readAll();
  first.close();
  const Outcome second = Print({"--kind", "Triangle"}, env);
  ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
  const QString pdf2 = dir.filePath("home/Documents/tagprint-sheet-2.pdf");
  EXPECT_TRUE(second.out.contains("Sheet written to " + QDir::toNativeSeparators(pdf2)))
      << second.out.toStdString();
  EXPECT_TRUE(QFile::exists(pdf2));
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), firstBytes);
}

// The sheet the window remembers is the window's: --print makes the same sheet whatever the
// window showed last, and leaves what it remembers as it was.
TEST_F(PrintToPdf, PrintIgnoresTheWindowsRememberedSheet) {
  if (DefaultSpoolerAnswers()) GTEST_SKIP() << "this machine has a print spooler of its own";
  const QProcessEnvironment env = NoSpoolerSetUp();  // no printer: a PDF file
  ASSERT_TRUE(QDir().mkpath(dir.filePath("home/.config/tagprint")));
  ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
  const QString settings = dir.filePath("home/.config/tagprint/tagprint.ini");
  const QByteArray remembered =
      "[General]\nformat=1\nkind=Triangle\nwidth=40\nlength=80\nhole=false\n"
      "color=#ff0000\npaper=A4\norientation=landscape\nsheetFolder=" +
      dir.filePath("elsewhere").toUtf8() + "\n";
  {
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(remembered);
  }
  const Outcome run = Print({}, env);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(QFile::exists(dir.filePath("home/Documents/tagprint-sheet.pdf")));
  EXPECT_EQ(QDir(dir.filePath("elsewhere")).entryList(QDir::Files), QStringList());
  const QByteArray log = ReadLog("_~Quorvel.Txt");
  EXPECT_TRUE(log.contains("Standard\r\nPrintable area is X =4800 Y =6300\r\n"))
      << log.toStdString();
  EXPECT_TRUE(log.contains("Tag size in inches is W =2.000 L =4.000\r\n")) << log.toStdString();
  QFile file(settings);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), remembered);
}

// --reset forgets the window's remembered sheet and nothing else: the printer's scale
// corrections beside it stay. Given with anything else it is refused; a folder in the file's
// place is left there and named; a pipe there is forgotten without a wait.
TEST_F(PrintToPdf, ResetForgetsTheWindowsRememberedSheet) {
  QProcessEnvironment env;
  env.insert("HOME", dir.filePath("home"));
  env.insert("XDG_CONFIG_HOME", dir.filePath("home/.config"));
  const QString folder = dir.filePath("home/.config/tagprint");
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* name : {"tagprint.ini", "corrections.ini"}) {
    QFile file(folder + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nformat=1\nkind=Triangle\n");
  }
  const Outcome refused = Run({"--reset", "--print"}, env);
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(refused.err.contains("--reset goes alone")) << refused.err.toStdString();
  EXPECT_TRUE(QFile::exists(folder + "/tagprint.ini"));

  for (int time = 0; time < 2; ++time) {  // the second time there is nothing to forget
    const Outcome reset = Run({"--reset"}, env);
    EXPECT_EQ(reset.exitCode, 0) << reset.err.toStdString();
    EXPECT_EQ(reset.out, "The window's remembered sheet is forgotten: it opens afresh.\n");
    EXPECT_EQ(reset.err, "");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"corrections.ini"});
  }

  ASSERT_TRUE(QDir().mkpath(folder + "/tagprint.ini"));
  const Outcome folderInPlace = Run({"--reset"}, env);
  EXPECT_EQ(folderInPlace.exitCode, 1);
  EXPECT_TRUE(folderInPlace.err.contains(folder + "/tagprint.ini is a folder"))
      << folderInPlace.err.toStdString();
  EXPECT_TRUE(QFileInfo(folder + "/tagprint.ini").isDir());

  // A pipe in the file's place, which no one writes into, holds nothing up: it is no file of
  // settings, and is forgotten like one.
  ASSERT_TRUE(QDir(folder + "/tagprint.ini").removeRecursively());
  ASSERT_EQ(mkfifo(QFile::encodeName(folder + "/tagprint.ini").constData(), 0600), 0);
  const Outcome pipe = Run({"--reset"}, env);
  EXPECT_EQ(pipe.exitCode, 0) << pipe.err.toStdString();
  EXPECT_FALSE(QFileInfo(folder + "/tagprint.ini").exists());
  EXPECT_TRUE(QFileInfo(folder + "/corrections.ini").isFile());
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

// The command line takes what it documents, refuses what it cannot honour with exit code 2,
// and never opens the window or needs a display for a sheet.
TEST_F(PrintToPdf, CommandLineTakesWhatItDocumentsAndRefusesTheRest) {
  const QString pdf = dir.filePath("cli.pdf");
  struct Case {
    QStringList args;
    const char* platform;  // QT_QPA_PLATFORM, or nullptr for none
    int exitCode;
    const char* says;  // on stdout or stderr
    bool sheet;
  };
  const Case cases[] = {
      {{"--print", "--pdf", pdf, "--margin", "nan"}, nullptr, 2, "--margin must be", false},
      {{"--print", "--pdf", pdf, "--paper", "Executive"}, nullptr, 0, "Sheet written", true},
      {{"--print", "--pdf", pdf, "--paper", "executive.7.5x10in"},
       nullptr,
       0,
       "Sheet written",
       true},
      {{"--print", "--pdf", pdf, "--color", "#00ff0000"},
       nullptr,
       2,
       "--color must be #RRGGBB",
       false},
      {{"--print", "--pdf", pdf, "--color", "#00fF00"}, nullptr, 0, "Sheet written", true},
      {{"--print", "--pdf", pdf, "--help-all"}, nullptr, 0, "--pdf <FILE>", false},
      {{"--help-all"}, nullptr, 0, "--pdf <FILE>", false},
      {{"--pdf", pdf}, nullptr, 2, "--pdf goes with --print", false},
      {{"--kind", "Triangle", "--width=8"}, nullptr, 2, "goes with --print", false},
      {{"-platform"}, nullptr, 2, "-platform needs a value", false},
      {{"--print", "--pdf", pdf, "-platform"}, nullptr, 2, "-platform needs a value", false},
      {{"--print", "-platform", "nosuch", "--pdf", pdf}, nullptr, 0, "Sheet written", true},
      {{"--print", "-display", ":99", "-style", "x", "--pdf", pdf},
       nullptr,
       0,
       "Sheet written",
       true},
      {{"--print", "--pdf", pdf}, "xcb", 0, "Sheet written", true},
      {{"--print", "--pdf", pdf}, "nosuch", 0, "Sheet written", true},
      // A value given twice must be the same value.
      {{"--print", "--pdf", pdf, "--pdf", pdf + "2"},
       nullptr,
       2,
       "--pdf is given more than once with different values",
       false},
      {{"--print", "--svg", pdf, "--dxf", pdf, "--svg", pdf + "2"},
       nullptr,
       2,
       "--svg is given more than once",
       false},
      {{"--print", "--pdf", pdf, "--width", "8", "--width=9"},
       nullptr,
       2,
       "--width is given",
       false},
      {{"--print", "--pdf", pdf, "--pdf", pdf, "--kind", "2", "--kind", "2"},
       nullptr,
       0,
       "Sheet written",
       true},
      // The calibration sheet and corrections belong to a printer; a file knows none.
      {{"--print", "--calibration", "--pdf", pdf},
       nullptr,
       2,
       "--calibration goes with a printer",
       false},
      {{"--print", "--pdf", pdf, "--no-correction"},
       nullptr,
       2,
       "--no-correction goes with a printer",
       false},
      {{"--print", "--calibration", "--kind", "2"},
       nullptr,
       2,
       "--kind does not go with --calibration",
       false},
      {{"--print", "--calibration", "--words", "To:"},
       nullptr,
       2,
       "--words does not go with --calibration",
       false},
      {{"--calibration"}, nullptr, 2, "--calibration goes with --print", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString() + (c.platform ? " on " : "") +
                 (c.platform ? c.platform : ""));
    QFile::remove(pdf);
    QProcessEnvironment env;
    if (c.platform) env.insert("QT_QPA_PLATFORM", c.platform);
    const Outcome run = Run(c.args, env);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE((run.out + run.err).contains(c.says)) << (run.out + run.err).toStdString();
    EXPECT_EQ(QFile::exists(pdf), c.sheet);
    if (c.sheet) {
      EXPECT_TRUE(IsCompletePdf(ReadFile(pdf)));
    }
  }
}

// A PDF that cannot be written is an error with the system's reason, never "Sheet written";
// a link at the PDF's or the log's name is replaced, never written through.
TEST_F(PrintToPdf, OutputTargetsGetTheWholeSheetOrAnErrorWithTheReason) {
  const QString victim = dir.filePath("victim");
  const QByteArray victimBytes = "another file, not to be touched";
  struct Case {
    const char* what;
    QString target;
    QString linkTo;  // a link planted at the target first
    const char* error;
  };
  const Case cases[] = {
      {"a full device",
       "/dev/full",
       {},
       "Cannot create file \"/dev/full\". No space left on device"},
      {"a missing folder", dir.filePath("gone/x.pdf"), {}, "No such file or directory"},
      {"a link to another file", dir.filePath("link.pdf"), victim, nullptr},
      {"a dangling link", dir.filePath("dangling.pdf"), dir.filePath("made-by-link"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::WriteOnly | QIODevice::Truncate));
    v.write(victimBytes);
    v.close();
    if (!c.linkTo.isEmpty()) {
      ASSERT_TRUE(QFile::link(c.linkTo, c.target));
    }
    const QByteArray earlierLog = ReadLog("_~Quorvel.Txt");

    const Outcome run = Print({"--pdf", c.target, "--kind", "6", "--width", "8", "--length", "12"});
    if (c.error) {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
      EXPECT_FALSE(run.err.contains("QPainter")) << run.err.toStdString();
      EXPECT_FALSE(run.out.contains("Sheet written")) << run.out.toStdString();
      EXPECT_EQ(ReadLog("_~Quorvel.Txt"), earlierLog) << "a failed sheet writes no log";
    } else {
      EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
      EXPECT_FALSE(QFileInfo(c.target).isSymLink());
      EXPECT_TRUE(IsCompletePdf(ReadFile(c.target)));
    }
    EXPECT_EQ(ReadFile(victim), victimBytes);
    EXPECT_FALSE(QFile::exists(dir.filePath("made-by-link")));
    EXPECT_EQ(Temporaries(dir.path()), QStringList());
  }

  // The log's name too: both log files as links, one to a file, one dangling.
  ASSERT_TRUE(QFile::remove(driveC + "/_~Quorvel.Txt"));
  ASSERT_TRUE(QFile::link(victim, driveC + "/_~Quorvel.Txt"));
  ASSERT_TRUE(QFile::link(dir.filePath("made-by-link"), driveC + "/Temp/_~Quorvel.Txt"));
  for (const char* kind : {"Standard", "Curved Ends"}) {
    const Outcome run = Print({"--pdf", dir.filePath("log.pdf"), "--kind", kind});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  }
  EXPECT_EQ(ReadFile(victim), victimBytes);
  EXPECT_FALSE(QFile::exists(dir.filePath("made-by-link")));
  for (const char* log : {"_~Quorvel.Txt", "Temp/_~Quorvel.Txt"}) {
    EXPECT_FALSE(QFileInfo(driveC + "/" + log).isSymLink()) << log;
    EXPECT_TRUE(ReadLog(log).startsWith("PDF file\r\n")) << log;
  }
}

// A file system that fills up while the sheet is written: an error that says so, and the
// earlier PDF at that name stays whole, with nothing left beside it.
TEST_F(PrintToPdf, FullDiskKeepsTheEarlierPdf) {
  if (!CanMount()) GTEST_SKIP() << "a full file system needs root to mount one in a namespace";
  const QString earlier = dir.filePath("earlier.pdf");
  ASSERT_EQ(Print({"--pdf", earlier, "--dpi", "300"}).exitCode, 0);
  const QString saved = dir.filePath("saved"), full = dir.filePath("full");
  ASSERT_TRUE(QDir().mkpath(saved) && QDir().mkpath(full));
  // The file system lives only in the namespace: what the PDF became is copied out.
  const QStringList prefix = {
      "unshare",
      "-m",
      "sh",
      "-c",
      "d=\"$0\"; s=\"$1\"; e=\"$2\"; shift 2\n"
      "mount -t tmpfs -o size=64k tmpfs \"$d\" || exit 9\n"
      "cp \"$e\" \"$d/sheet.pdf\" || exit 9\n"
      "dd if=/dev/zero of=\"$d/filler\" bs=4096 2>/dev/null\n"
      "\"$@\"; rc=$?\n"
      "cp \"$d/sheet.pdf\" \"$s/after\"; LC_ALL=C ls -A \"$d\" > \"$s/listing\"\n"
      "exit $rc",
      full,
      saved,
      earlier};
  const Outcome run = Run({"--print", "--pdf", full + "/sheet.pdf", "--kind", "Scalloped",
                           "--width", "8", "--length", "12"},
                          {}, prefix);
  EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
  EXPECT_TRUE(run.err.contains("Cannot create file \"" + full +
                               "/sheet.pdf\". No space left on "
                               "device"))
      << run.err.toStdString();
  EXPECT_FALSE(run.out.contains("Sheet written"));
  EXPECT_EQ(ReadFile(saved + "/after"), ReadFile(earlier));
  EXPECT_EQ(ReadFile(saved + "/listing"), "filler\nsheet.pdf\n") << "no half-written file left";
}

// Two runs writing the same PDF at once, the second started a little later each time: the
// file is one run's whole sheet, never the shorter one over the start of the longer one.
TEST_F(PrintToPdf, ConcurrentRunsLeaveOneWholeSheet) {
  const QString pdf = dir.filePath("shared.pdf");
  for (int pair = 0; pair < 6; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    QProcess a, b;
    for (QProcess* p : {&a, &b}) p->setProcessEnvironment(Environment());
    a.start(TAGPRINT_BINARY, {"--print", "--pdf", pdf, "--kind", "Scalloped", "--width", "8",
                              "--length", "12", "--paper", "Ledger"});
    QThread::msleep(static_cast<unsigned long>(pair * 10));
    b.start(TAGPRINT_BINARY, {"--print", "--pdf", pdf, "--kind", "Tapered"});
    for (QProcess* p : {&a, &b}) {
      ASSERT_TRUE(p->waitForFinished(60000));
      EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    EXPECT_TRUE(IsCompletePdf(ReadFile(pdf)));
    EXPECT_EQ(Temporaries(dir.path()), QStringList());
  }
}

// kill -9 at any moment of a run: the earlier PDF or the new whole one, and the next run
// clears what the killed one left beside the file.
TEST_F(PrintToPdf, KilledRunLeavesTheEarlierOrTheNewSheet) {
  const QString pdf = dir.filePath("sheet.pdf");
  const QStringList args = {"--print", "--pdf", pdf,        "--kind", "6",
                            "--width", "8",     "--length", "12"};
  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(Run(args).exitCode, 0);
  const qint64 runMs = clock.elapsed();
  const QByteArray earlier = ReadFile(pdf);
  for (int step = 1; step <= 10; ++step) {
    SCOPED_TRACE("killed after " + std::to_string(runMs * step / 10) + " of " +
                 std::to_string(runMs) + " ms");
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(TAGPRINT_BINARY, args);
    ASSERT_TRUE(p.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(runMs * step / 10));
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    p.waitForFinished();
    const QByteArray now = ReadFile(pdf);
    EXPECT_TRUE(now == earlier || IsCompletePdf(now)) << now.size() << " bytes";
  }
  ASSERT_EQ(Run(args).exitCode, 0);
  EXPECT_EQ(Temporaries(dir.path()), QStringList());
  EXPECT_EQ(Temporaries(driveC), QStringList());
}

// A terminating signal while a file is being written (injected at the sheet's or the log's
// fsync, between writing and renaming) ends the run with the usual 128+n and takes the
// scratch file with it; the signal ends the run as it would have.
TEST_F(PrintToPdf, SignalDuringAWriteLeavesNoScratchFile) {
  QProcess strace;
  strace.start("strace", {"-V"});
  ASSERT_TRUE(strace.waitForFinished() && strace.exitCode() == 0) << "this test needs strace";
  struct Case {
    const char* format;
    const char* signal;
    int number;
    int fsync;  // 1: the sheet's scratch, 2: the sheet's folder, 3: the log's scratch
  };
  const Case cases[] = {
      {"pdf", "INT", SIGINT, 1},
      {"svg", "TERM", SIGTERM, 1},
      {"dxf", "HUP", SIGHUP, 1},
      {"pdf", "TERM", SIGTERM, 3},
  };
  QProcessEnvironment env;
  const QString asan = qEnvironmentVariable("ASAN_OPTIONS");  // no leak check under strace
  env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " SIG" + c.signal + " at fsync " +
                 std::to_string(c.fsync));
    const QString file = dir.filePath(QStringLiteral("t.%1").arg(c.format));
    QFile::remove(file);
    const QString inject = QStringLiteral("fsync:signal=%1:when=%2").arg(c.signal).arg(c.fsync);
    const Outcome run = Run({"--print", QStringLiteral("--%1").arg(c.format), file}, env,
                            {"sh", "-c",
                             "strace -f -qq -o /dev/null -e trace=fsync -e inject=" + inject +
                                 " \"$0\" \"$@\"; echo \"status $?\""});
    EXPECT_TRUE(run.out.contains(QStringLiteral("status %1").arg(128 + c.number)))
        << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(Temporaries(dir.path()), QStringList());
    EXPECT_EQ(Temporaries(driveC), QStringList());
    // Killed before its rename, the sheet is not there; after it, it is whole.
    EXPECT_EQ(QFile::exists(file), c.fsync == 3);
    if (c.fsync == 3) {
      EXPECT_TRUE(IsCompletePdf(ReadFile(file)));
    }
    EXPECT_TRUE(ReadLog("_~Quorvel.Txt").isEmpty());
  }
}

// Scratch files of runs that have ended, for any target in the folder, go with the next run
// that writes there; those of a live process and files that only look alike stay.
TEST_F(PrintToPdf, NextRunClearsScratchFilesOfEndedRuns) {
  QProcess ended;
  ended.start("true");
  ASSERT_TRUE(ended.waitForStarted());
  const QString deadPid = QString::number(ended.processId());
  ASSERT_TRUE(ended.waitForFinished());
  const QString live = QString::number(getpid());
  const QStringList stale = {".other.pdf.tagprint-" + deadPid + "-aB3dE9",
                             ".notes.txt.svg.tagprint-" + deadPid + "-zzzzzz"};
  const QStringList kept = {".other.pdf.tagprint-" + live + "-aB3dE9",
                            "tagprint-" + deadPid + "-report",
                            ".x.tagprint-" + deadPid + "-toolong"};
  for (const QString& name : stale + kept) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  ASSERT_EQ(Print({"--pdf", dir.filePath("a.pdf")}).exitCode, 0);
  for (const QString& name : stale)
    EXPECT_FALSE(QFile::exists(dir.filePath(name))) << name.toStdString();
  for (const QString& name : kept)
    EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
}

// A file size limit (ulimit -f) is a failed write like a full disk: exit 1 with the reason,
// no scratch file, no signal.
TEST_F(PrintToPdf, FileSizeLimitIsAnErrorWithTheReason) {
  for (const char* format : {"pdf", "svg", "dxf"}) {
    SCOPED_TRACE(format);
    const QString file = dir.filePath(QStringLiteral("big.%1").arg(format));
    const Outcome run = Run({"--print", QStringLiteral("--%1").arg(format), file},
                            FontCacheOfItsOwn(), {"sh", "-c", "ulimit -f 2; exec \"$0\" \"$@\""});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("File too large")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(file)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(Temporaries(dir.path()), QStringList());
  }
  // Written in place, to standard output that is a file.
  const QString out = dir.filePath("stdout.pdf");
  const Outcome run = Run({"--print", "--pdf", "-"}, FontCacheOfItsOwn(),
                          {"sh", "-c", "ulimit -f 2; exec \"$0\" \"$@\" > \"" + out + "\""});
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("File too large")) << run.err.toStdString();
}

// A sheet that does not fit in the memory the process may have (ulimit -v): exit 1 with a
// message, no file and no abort. The engine's failure while it ends the document must not be
// met again in a destructor.
TEST_F(PrintToPdf, OutOfMemoryIsAMessageNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
  const QString pdf = dir.filePath("v.pdf");
  const QString list = dir.filePath("guests.txt");
  {
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("Anna\nBen\n") == 9);
  }
  // A sheet too large for memory, and a list read where the arguments are read.
  const QStringList cases[] = {
      {"--print", "--pdf", pdf, "--width", "8", "--length", "12", "--dpi", "9600", "--paper", "A3",
       "--margin", "0"},
      {"--print", "--pdf", pdf, "--words-from", list},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Outcome run =
        Run(args, FontCacheOfItsOwn(), {"sh", "-c", "ulimit -v 100000; exec \"$0\" \"$@\""});
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(run.err.toStdString(), "Not enough memory for this sheet.\n");
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(Temporaries(dir.path()), QStringList());
    EXPECT_TRUE(ReadLog("_~Quorvel.Txt").isEmpty());
  }
}

// A sheet for a printer with little memory left: what runs out is said by name, never the
// system's bare "Resource temporarily unavailable" (a thread's stack that could not be had).
// The limits step through the range where the program's libraries load but little else does
// (here, a thread's stack fails at 90,000 KiB).
TEST_F(PrintToPdf, OutOfMemoryForAPrinterSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limits leave";
#endif
  QProcessEnvironment env = FontCacheOfItsOwn(NoSpoolerSetUp());
  env.insert("CUPS_SERVER", dir.filePath("none.sock"));  // asking it needs a thread first
  int saidMemory = 0;
  for (int limit = 80000; limit <= 110000; limit += 2000) {
    SCOPED_TRACE(limit);
    const Outcome run = Run({"--print"}, env,
                            {"sh", "-c", QStringLiteral("ulimit -v %1; exec \"$0\" \"$@\"")
                                             .arg(limit)});
    // Where the limit leaves too little to load Qt's platform plugin, Qt ends the process
    // itself; past that, the run ends in its own error.
    EXPECT_NE(run.exitCode, 0) << run.err.toStdString();
    if (run.err.contains("Resource temporarily unavailable")) {
      EXPECT_TRUE(run.err.startsWith("Not enough memory")) << run.err.toStdString();
    }
    saidMemory += run.err.startsWith("Not enough memory") ? 1 : 0;
  }
  EXPECT_GT(saidMemory, 0) << "no limit in the range ran out of memory past the loading";
}

// Where HOME is not set the home folder is the password database's, never "/"; a folder that
// cannot be made is said with the system's own reason. Run as other users, which needs root.
TEST_F(PrintToPdf, HomeFolderFromThePasswordDatabaseAndTheRealReason) {
  if (geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)));
  const QString readOnlyHome = dir.filePath("ro");
  ASSERT_TRUE(QDir().mkdir(readOnlyHome));
  ASSERT_TRUE(QFile::setPermissions(
      readOnlyHome, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
  const QStringList nobody = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  const QStringList noEntry = {"setpriv", "--reuid=54321", "--regid=54321", "--clear-groups"};
  const QStringList noHome = {
      "env", "-u", "HOME", "-u", "XDG_STATE_HOME", "-u", "TAGPRINT_DRIVE_C"};
  const QString pdf = dir.filePath("h.pdf");
  struct Case {
    QStringList prefix;
    QStringList args;
    const char* says;
  };
  const Case cases[] = {
      // nobody's home is /nonexistent, which nobody may create.
      {nobody + noHome,
       {"--print", "--pdf", pdf},
       "Cannot create the folder \"/nonexistent\". Permission denied. The sheet itself has "
       "been written"},
      {nobody + noHome + QStringList{"HOME=" + readOnlyHome},
       {"--print", "--pdf", pdf},
       "/ro/.local\". Permission denied."},
      {noEntry + noHome,
       {"--print", "--pdf", pdf},
       "Cannot find your home folder: HOME is not set and user 54321 has no home in the "
       "password database."},
      // With no printer set up the sheet itself would go into the documents folder.
      {nobody + QStringList{"env", "-u", "HOME", "CUPS_SERVER=", "CUPS_SERVERROOT=" + dir.filePath("none")},
       {"--print"},
       "Cannot create the folder \"/nonexistent\". Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.prefix + c.args).join(' ').toStdString());
    // A sheet for the printer would go to a spooler of this machine's own.
    if (c.args == QStringList{"--print"} && DefaultSpoolerAnswers()) continue;
    const Outcome run = Run(c.args, {}, c.prefix);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("//")) << run.err.toStdString();
  }
  EXPECT_FALSE(QFile::exists("/Documents"));
  EXPECT_FALSE(QFile::exists("/.local/state/tagprint"));
}

// The program's standard output as it stands: the file itself runs through a program with
// exit code and bytes captured separately.
struct Captured {
  int exitCode;
  QByteArray out;
  QString err;
};

// A pipe at the file's or the log's name: with a reader it gets the whole file; with none the
// run fails at once with the reason, for every kind of file, and writes no log.
TEST_F(PrintToPdf, APipeWithNoReaderFailsAtOnce) {
  for (const char* kind : {"pdf", "svg", "dxf"}) {
    SCOPED_TRACE(kind);
    const QString fifo = dir.filePath(QStringLiteral("f.%1").arg(kind));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    const Outcome alone = Print({QStringLiteral("--%1").arg(kind), fifo});
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_TRUE(alone.err.contains("no program is reading " + fifo)) << alone.err.toStdString();
    EXPECT_TRUE(ReadLog("_~Quorvel.Txt").isEmpty());

    QProcess reader;
    reader.setStandardOutputFile(dir.filePath("got"));
    reader.start("cat", {fifo});
    ASSERT_TRUE(reader.waitForStarted());
    QThread::msleep(200);  // cat opens the pipe
    const Outcome read = Print({QStringLiteral("--%1").arg(kind), fifo});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QByteArray got = ReadFile(dir.filePath("got"));
    EXPECT_TRUE(got.trimmed().endsWith(kind == QByteArray("pdf")   ? "%%EOF"
                                       : kind == QByteArray("svg") ? "</svg>"
                                                                   : "EOF"))
        << got.right(40).toStdString();
    ASSERT_TRUE(QFile::remove(driveC + "/_~Quorvel.Txt"));
  }
  // At the log's name: the sheet is done, the log is not.
  ASSERT_EQ(::mkfifo(QFile::encodeName(driveC + "/_~Quorvel.Txt").constData(), 0600), 0);
  const Outcome run = Print({"--pdf", dir.filePath("sheet.pdf")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("no program is reading")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("only its log is missing")) << run.err.toStdString();
}

// A name is used as the bytes given or refused: bytes that are not UTF-8 would come out as
// another name (U+FFFD) and replace that file.
TEST_F(PrintToPdf, NamesThatAreNotUtf8AreRefused) {
  const QString lookalike = dir.filePath(QString(QChar(0xFFFD)) + ".pdf");
  QFile other(lookalike);
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("the user's own");
  other.close();
  struct Case {
    const char* what;
    const char* script;  // run by sh with the program as $0 and D the test's folder
    const char* says;
  };
  const Case cases[] = {
      {"--pdf", R"sh(exec "$0" --print --pdf "$D/$(printf '\377').pdf")sh", R"(The argument ")"},
      {"--dxf", R"sh(exec "$0" --print --dxf "$D/$(printf 'a\300b').dxf")sh", R"(The argument ")"},
      {"TAGPRINT_DRIVE_C",
       R"sh(TAGPRINT_DRIVE_C="$D/C$(printf '\377')" exec "$0" --print --pdf "$D/x.pdf")sh",
       "TAGPRINT_DRIVE_C"},
  };
  QProcessEnvironment env;
  env.insert("D", dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = Run({}, env, {"sh", "-c", c.script});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith(c.says)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("is not valid UTF-8")) << run.err.toStdString();
  }
  EXPECT_EQ(ReadFile(lookalike), "the user's own");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QFileInfo(lookalike).fileName()});
}

// "-" and /dev/stdout are the standard output: the file's bytes alone on it, the messages on
// the error stream, and nothing under /dev replaced.
TEST_F(PrintToPdf, StandardOutputTakesTheFileItself) {
  struct Case {
    QStringList args;
    QByteArray ends;
  };
  const Case cases[] = {
      {{"--pdf", "-"}, "%%EOF"},
      {{"--pdf", "/dev/stdout"}, "%%EOF"},
      {{"--svg", "-"}, "</svg>"},
      {{"--dxf", "/dev/stdout"}, "EOF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(TAGPRINT_BINARY, QStringList{"--print"} + c.args);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QByteArray out = p.readAllStandardOutput();
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(out.trimmed().endsWith(c.ends)) << out.right(40).toStdString();
    if (c.ends == "%%EOF") {
      EXPECT_TRUE(IsCompletePdf(out));
    }
    EXPECT_TRUE(err.contains("Sheet written to standard output")) << err.toStdString();
  }
  EXPECT_TRUE(QFileInfo("/dev/stdout").isSymLink());

  // A /dev of its own with /dev/stdout a link to a file: the file gets the sheet, the link
  // stays.
  if (!CanMount()) GTEST_SKIP() << "a /dev of its own needs root to mount one in a namespace";
  const QString out = dir.filePath("out.pdf");
  const Outcome run =
      Run({"--print", "--pdf", "/dev/stdout"}, {},
          {"unshare", "-m", "sh", "-c",
           "o=\"$0\"\n"
           "mount -t tmpfs tmpfs /dev && ln -s /proc/self/fd/1 /dev/stdout || exit 9\n"
           "\"$@\" > \"$o\"; rc=$?\n"
           "[ -L /dev/stdout ] || exit 8\n"
           "exit $rc",
           out});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(IsCompletePdf(ReadFile(out)));
}

// A DXF is made in memory: runs killed at any moment leave nothing in the temporary folder.
TEST_F(PrintToPdf, KilledDxfRunsLeaveNothingInTheTemporaryFolder) {
  const QString temp = dir.filePath("tmp");
  ASSERT_TRUE(QDir().mkpath(temp));
  QProcessEnvironment env;
  env.insert("TMPDIR", temp);
  env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));  // else Qt makes one in TMPDIR
  const QStringList args = {"--print", "--dxf",     dir.filePath("sheet.dxf"),
                            "--kind",  "Scalloped", "--width",
                            "8",       "--length",  "12",
                            "--dpi",   "1200"};
  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(Run(args, env).exitCode, 0);
  const qint64 runMs = clock.elapsed();
  for (int step = 1; step <= 8; ++step) {
    QProcess p;
    p.setProcessEnvironment(Environment(env));
    p.start(TAGPRINT_BINARY, args);
    ASSERT_TRUE(p.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(runMs * step / 8));
    ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
    p.waitForFinished();
  }
  EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
}

// With no printer set up, runs at the same time each write a file of their own and say which.
TEST_F(PrintToPdf, ConcurrentSheetsWithNoPrinterEachGetAFile) {
  if (DefaultSpoolerAnswers()) GTEST_SKIP() << "this machine has a print spooler of its own";
  const QProcessEnvironment env = NoSpoolerSetUp();
  constexpr int kRuns = 20;
  std::vector<std::unique_ptr<QProcess>> runs;
  for (int i = 0; i < kRuns; ++i) {
    runs.push_back(std::make_unique<QProcess>());
    runs.back()->setProcessEnvironment(Environment(env));
    runs.back()->start(TAGPRINT_BINARY, {"--print"});
  }
  QStringList named;
  for (auto& p : runs) {
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    const QString out = QString::fromLocal8Bit(p->readAllStandardOutput());
    named << out.section('\n', 0, 0).remove("Sheet written to ");
  }
  named.removeDuplicates();
  EXPECT_EQ(named.size(), kRuns) << named.join(", ").toStdString();
  const QString documents = dir.filePath("home/Documents");
  EXPECT_EQ(QDir(documents).entryList(QDir::Files | QDir::Hidden).size(), kRuns);
  for (const QString& pdf : named) {
    EXPECT_TRUE(pdf.startsWith(documents)) << pdf.toStdString();
    EXPECT_TRUE(IsCompletePdf(ReadFile(pdf))) << pdf.toStdString();
  }
}

// What the command line does not take is refused with the usage line, and a window with no
// display says so in a line instead of aborting.
TEST_F(PrintToPdf, RefusedArgumentsAndNoDisplay) {
  const QString pdf = dir.filePath("x.pdf");
  struct Case {
    QStringList args;
    const char* says;
  };
  const Case cases[] = {
      {{"--print", "--pdf", ""}, "a file name is needed after --pdf"},
      {{"--print", "--svg", ""}, "a file name is needed after --svg"},
      {{"--print", "--dxf="}, "a file name is needed after --dxf"},
      {{"stray"}, "Unexpected argument: stray\nUsage: tagprint"},
      {{"-v"}, "Unknown option 'v'.\nUsage: tagprint"},
      {{"--print", "--pdf", pdf, "stray"}, "Unexpected argument: stray\nUsage: tagprint"},
      {{"--print", "--pdf", pdf, "-v"}, "Unknown option 'v'.\nUsage: tagprint"},
      {{}, "no display: use --print to print from a script"},
      {{"-reverse"}, "no display: use --print to print from a script"},
      {{"-platform", "xcb"}, "no display: use --print to print from a script"},
      // Qt's options with a value are read as such, and do nothing for --print.
      {{"-display", ":99", "--print", "--kind", "Nope"}, "Unknown kind \"Nope\""},
      {{"--print", "-geometry", "9x9", "--pdf", pdf, "--printer", "q"}, "Give one of --printer"},
  };
  QProcessEnvironment env;
  env.insert("WAYLAND_DISPLAY", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Outcome run = Run(c.args, env);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
  }
  EXPECT_TRUE(ReadLog("_~Quorvel.Txt").isEmpty());
}

// A display that is named but cannot be opened, or a platform that is not there, is refused
// with what was tried (exit 2), where Qt would abort; and Qt's notice that no runtime folder
// is set never reaches the user.
TEST_F(PrintToPdf, UnreachableDisplayIsRefusedWithWhatWasTried) {
  struct Case {
    QStringList args;
    QStringList environment;  // NAME=VALUE
    QString tried;
  };
  // A display number no X server of this machine answers on (tests elsewhere start Xvfb on
  // the first free numbers, from 99 on).
  int number = 7391;
  while (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(number)) ||
         QFile::exists(QString("/tmp/.X%1-lock").arg(number)))
    ++number;
  const QString display = QString(":%1").arg(number);
  const QString unreachable = "xcb (could not connect to display " + display + ")";
  const Case cases[] = {
      {{}, {"DISPLAY=" + display}, unreachable},
      {{"-display", display}, {}, unreachable},
      {{}, {"WAYLAND_DISPLAY=bogus"}, "xcb (could not connect to display (none is set))"},
      {{"-platform", "bogus"}, {}, "tried bogus (no such platform)"},
      {{}, {"QT_QPA_PLATFORM=bogus"}, "tried bogus (no such platform)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.args + c.environment).join(' ').toStdString());
    QProcessEnvironment env;
    env.insert("WAYLAND_DISPLAY", "");
    for (const QString& setting : c.environment)
      env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    const Outcome run = Run(c.args, env);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.startsWith("cannot open the display: ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.tried)) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Reinstalling")) << run.err.toStdString();
  }
  // The window part's command line, with no runtime folder set.
  for (const QStringList& args : {QStringList{"--help-all"}, QStringList{"--help"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    QProcess p;
    auto environment = Environment();
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("HOME", dir.filePath("home"));
    p.setProcessEnvironment(environment);
    p.start(TAGPRINT_BINARY, args);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError(), "");
  }
}

// main() sends a command to the sheet-file part exactly when the option parser reads it as a
// sheet for a file (a value is never taken for an option), and --help-all, which lists Qt's
// options, to the window part; every format of the table is a sheet file.
TEST(ChoosingThePart, AgreesWithTheOptionParser) {
  std::vector<QStringList> cases = {
      {"--print", "--pdf", "a.pdf"},
      {"--print", "--pdf=a.pdf"},
      {"--print", "--no-hole", "--svg", "a.svg"},
      {"--print", "--kind", "3", "--dxf", "a.dxf"},
      {"--print", "--dxf", "--print"},
      {"--print", "-platform", "offscreen", "-reverse", "--dxf", "a.dxf"},
      {"--print", "--width", "32", "--length", "64", "--margin", "0", "--dpi", "300", "--paper",
       "A4", "--color", "#000000", "--pdf", "a.pdf"},
      {"--print"},
      {"--print", "--printer", "--pdf"},
      {"--print", "--printer=q", "--no-hole"},
      {"--print", "--no-correction", "--printer", "--pdf"},
      {"--print", "--calibration", "--printer", "--svg"},
      {"--print", "--color", "#000000", "--printer", "--dxf"},
      {"--print", "--pdf", "a.pdf", "--help-all"},
      {"--help-all"},
      {"--reset"},
  };
  for (const SheetFormat& format : SheetFormats())
    cases.push_back({"--print", QStringLiteral("--") + format.extension, "x"});
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    std::vector<QByteArray> bytes{"tagprint"};
    for (const QString& a : args) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    QStringList parsed;
    for (char* a : WithoutQtOptions(int(bytes.size()), argv.data()))
      if (a != nullptr) parsed << QString::fromLocal8Bit(a);
    const SheetRequest request = ParseRequest(parsed);
    const bool sheetFile =
        request.action == SheetRequest::Action::Print && request.format != nullptr;
    EXPECT_EQ(AsksForSheetFile(int(bytes.size()), argv.data()), sheetFile);
  }
}

// With SOURCE_DATE_EPOCH set (the reproducible-builds convention), two runs a second apart give
// the same bytes, dated from it; the document's /ID comes from its contents, so another sheet
// or another date has another. A value that is not a time is refused with nothing written.
TEST_F(PrintToPdf, SourceDateEpochGivesTheSameBytesAndTheIdComesFromTheContent) {
  const auto run = [&](const QString& name, const QString& epoch, const QStringList& more = {}) {
    QProcessEnvironment env;
    env.insert("SOURCE_DATE_EPOCH", epoch);
    const QString pdf = dir.filePath(name);
    const Outcome outcome = Print(QStringList{"--pdf", pdf} + more, env);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    return ReadFile(pdf);
  };
  static const QRegularExpression id("/ID \\[<([0-9a-fA-F]+)><([0-9a-fA-F]+)>\\]");
  const auto idOf = [](const QByteArray& pdf) {
    return id.match(QString::fromLatin1(pdf)).captured(1);
  };
  const QByteArray first = run("a.pdf", "1700000000");
  QThread::msleep(1100);  // the clock's second has moved on
  const QByteArray second = run("b.pdf", "1700000000");
  EXPECT_EQ(first, second) << "two runs of the same sheet differ";
  EXPECT_TRUE(first.contains("/CreationDate (D:20231114221320Z)")) << first.left(400).toStdString();
  ASSERT_FALSE(idOf(first).isEmpty());
  EXPECT_NE(idOf(run("c.pdf", "1700000000", {"--kind", "Triangle"})), idOf(first));
  EXPECT_NE(idOf(run("d.pdf", "1800000000")), idOf(first));
  ExpectActualSizeAsked(dir.filePath("a.pdf"));

  for (const char* bad : {"soon", "-1", "1700000000.5", " 1700000000", "99999999999999"}) {
    SCOPED_TRACE(bad);
    QProcessEnvironment env;
    env.insert("SOURCE_DATE_EPOCH", bad);
    const Outcome refused = Print({"--pdf", dir.filePath("e.pdf")}, env);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith("SOURCE_DATE_EPOCH must be a whole number of seconds"))
        << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("e.pdf")));
  }
}

// Where not one tag fits, no file is written and the message says which of width or length
// does not fit, for every kind of file.
TEST_F(PrintToPdf, NoTagFitsWritesNothingAndSaysWhy) {
  // A5 less 2 inches each side leaves 1.833 by 4.263 inches at 600 dpi.
  const std::pair<QStringList, const char*> sizes[] = {
      {{"--width", "80", "--length", "128"},
       "the length (8.000 in) is more than the printable area's width (1.833 in) and the width "
       "(5.000 in) is more than the printable area's height (4.263 in)"},
      {{"--width", "80", "--length", "12"},
       ": the width (5.000 in) is more than the printable area's height (4.263 in)."},
      {{"--width", "8", "--length", "40"},
       ": the length (2.500 in) is more than the printable area's width (1.833 in)."},
  };
  for (const char* kind : {"pdf", "svg", "dxf"}) {
    for (const auto& [size, says] : sizes) {
      SCOPED_TRACE(std::string(kind) + " " + size.join(' ').toStdString());
      const QString file = dir.filePath(QStringLiteral("none.%1").arg(kind));
      const Outcome run = Print(
          QStringList{QStringLiteral("--%1").arg(kind), file, "--paper", "A5", "--margin", "2"} +
          size);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_TRUE(run.err.contains("No tag fits on PDF file: ") ||
                  run.err.contains("No tag fits on SVG file: ") ||
                  run.err.contains("No tag fits on DXF file: "))
          << run.err.toStdString();
      EXPECT_TRUE(run.err.contains(says)) << run.err.toStdString();
      EXPECT_EQ(run.out, "");
      EXPECT_FALSE(QFile::exists(file));
    }
  }
  EXPECT_TRUE(ReadLog("_~Quorvel.Txt").isEmpty());
}

// What a command loads and opens: the shared objects the dynamic loader maps (LD_DEBUG=files)
// and the files it opens (strace). A sheet file or --version loads no widgets, no printer
// support and no spooler library, and never reads fontconfig's configuration. Qt's painting
// library itself needs Qt's D-Bus library on Debian, so that one cannot be left out and is not
// checked. A sheet for a printer, which needs all of them, shows that the checks see them.
TEST_F(PrintToPdf, SheetFilesLoadOnlyWhatTheyUse) {
#ifdef TAGPRINT_ONE_PROGRAM
  GTEST_SKIP() << "the parts are linked into the program: every command loads all of it";
#endif
  QProcess strace;
  strace.start("strace", {"-V"});
  ASSERT_TRUE(strace.waitForFinished() && strace.exitCode() == 0) << "this test needs strace";
  const QStringList unwanted = {"libQt6Widgets", "libQt6PrintSupport", "libcups",
                                "tagprint-gui.so"};
  // The PDF step (libqpdf, and the TLS library it loads) only where a PDF is written.
  const QStringList pdfStep = {"libqpdf", "libgnutls", "tagprint-pdf.so"};
  struct Case {
    QStringList args;
    bool needsAll;
    bool writesPdf;
  };
  const Case cases[] = {
      {{"--print", "--pdf", dir.filePath("s.pdf")}, false, true},
      {{"--print", "--kind", "Scalloped", "--svg", dir.filePath("s.svg")}, false, false},
      {{"--print", "--dxf", dir.filePath("s.dxf")}, false, false},
      {{"--version"}, false, false},
      {{"--print"}, true, true},  // no spooler here: the sheet goes into a PDF in the documents
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // A sheet for the printer would go to a spooler of this machine's own.
    if (c.args == QStringList{"--print"} && DefaultSpoolerAnswers()) continue;
    const QString trace = dir.filePath(QString("opened-%1").arg(n));
    const QString loader = dir.filePath(QString("loaded-%1").arg(n++));
    QProcessEnvironment env;
    env.insert("LD_DEBUG", "files");
    env.insert("LD_DEBUG_OUTPUT", loader);
    env.insert("CUPS_SERVER", "");  // no spooler set up: see NoSpoolerSetUp
    env.insert("CUPS_SERVERROOT", dir.filePath("no-spooler"));
    env.insert("HOME", dir.filePath("home"));
    // Under the sanitizers: the leak check cannot run under strace, which it would take for a
    // failure; the other tests check these commands for leaks.
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
    const Outcome run =
        Run(c.args, env, {"strace", "-f", "-qq", "-e", "trace=open,openat", "-o", trace});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    QByteArray loaded;  // one file per process the loader ran in
    for (const QString& name : QDir(dir.path()).entryList({QFileInfo(loader).fileName() + ".*"}))
      loaded += ReadFile(dir.filePath(name));
    QStringList mapped;
    for (const QByteArray& line : loaded.split('\n'))
      if (line.contains("file=") && line.contains("generating link map"))
        mapped << QString::fromLatin1(line.mid(line.indexOf("file=") + 5).split(' ').first());
    ASSERT_FALSE(mapped.isEmpty()) << "the loader said nothing";
    QStringList fontFiles;
    for (const QByteArray& line : ReadFile(trace).split('\n'))
      if (line.contains("/etc/fonts/") || line.contains("fontconfig/"))
        fontFiles << QString::fromLatin1(line);

    for (const QString& library : unwanted) {
      const bool found = mapped.filter(library).size() > 0;
      EXPECT_EQ(found, c.needsAll)
          << library.toStdString() << " in " << mapped.join(' ').toStdString();
    }
    for (const QString& library : pdfStep) {
      const bool found = mapped.filter(library).size() > 0;
      EXPECT_EQ(found, c.writesPdf)
          << library.toStdString() << " in " << mapped.join(' ').toStdString();
    }
    EXPECT_EQ(!fontFiles.isEmpty(), c.needsAll) << fontFiles.join('\n').toStdString();
  }
}

// Without --dpi a sheet file is drawn at 600 dpi, whatever its format: the log says so, with
// the printable area of Letter less a quarter inch at that resolution.
TEST_F(PrintToPdf, SheetFilesWithoutDpiAreDrawnAt600) {
  for (const QString format : {"pdf", "svg", "dxf"}) {
    SCOPED_TRACE(format.toStdString());
    QFile::remove(driveC + "/_~Quorvel.Txt");
    const Outcome run = Print({"--" + format, dir.filePath("s." + format)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray log = ReadLog("_~Quorvel.Txt");
    EXPECT_TRUE(log.contains("Printable area is X =4800 Y =6300\r\ndpi =600\r\n"))
        << log.toStdString();
  }
}

// A file put in place by a rename has its bytes on the disk first: the descriptor of the
// temporary file is synced after it was opened and before the rename, for the sheet and for
// the log. Otherwise a crash soon after the rename can leave an empty file under the name.
TEST_F(PrintToPdf, FilesAreSyncedBeforeTheyAreRenamedIntoPlace) {
  QProcess probe;
  probe.start("strace", {"-V"});
  ASSERT_TRUE(probe.waitForFinished() && probe.exitCode() == 0) << "this test needs strace";
  const QString pdf = dir.filePath("synced.pdf");
  const QString trace = dir.filePath("synced.trace");
  QProcessEnvironment env;
  const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
  env.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
  const Outcome run = Run(
      {"--print", "--pdf", pdf}, env,
      {"strace", "-f", "-qq", "-e", "trace=openat,fsync,rename,renameat,renameat2", "-o", trace});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  // The calls in order, a call that another thread interrupted put back together.
  struct Syscall {
    QString name, arguments, result;
    QStringList strings;  // the quoted arguments (paths)
  };
  std::vector<Syscall> calls;
  std::map<QString, QString> unfinished;  // by thread
  static const QRegularExpression threadAndCall("^(\\d+) +(.*)$");
  static const QRegularExpression resumed("^<\\.\\.\\. \\w+ resumed>(.*)$");
  static const QRegularExpression call("^(\\w+)\\((.*)\\) += (-?\\d+)");
  static const QRegularExpression quoted("\"((?:[^\"\\\\]|\\\\.)*)\"");
  const QByteArray text = ReadFile(trace);
  for (const QByteArray& raw : text.split('\n')) {
    const auto m = threadAndCall.match(QString::fromUtf8(raw));
    if (!m.hasMatch()) continue;
    QString line = m.captured(2);
    if (line.endsWith(" <unfinished ...>")) {
      unfinished[m.captured(1)] = line.chopped(17);
      continue;
    }
    if (const auto r = resumed.match(line); r.hasMatch())
      line = unfinished[m.captured(1)] + r.captured(1);
    const auto c = call.match(line);
    if (!c.hasMatch()) continue;
    Syscall s{c.captured(1), c.captured(2), c.captured(3), {}};
    for (auto q = quoted.globalMatch(s.arguments); q.hasNext();) s.strings << q.next().captured(1);
    calls.push_back(s);
  }
  ASSERT_FALSE(calls.empty()) << "strace traced nothing";

  // Empty when the rename that put `target` in place came after a sync of its temporary
  // file's descriptor, else what the trace shows instead.
  const auto syncedBeforeRename = [&](const QString& target) -> std::string {
    for (size_t i = 0; i < calls.size(); ++i) {
      const Syscall& rename = calls[i];
      if (!rename.name.startsWith("rename") || rename.result != "0" || rename.strings.size() != 2 ||
          rename.strings[1] != target)
        continue;
      const QString temporary = rename.strings[0];
      size_t opened = i;
      while (opened-- > 0)
        if (calls[opened].name == "openat" && calls[opened].strings.value(0) == temporary &&
            calls[opened].result.toInt() >= 0)
          break;
      if (opened == size_t(-1)) return "the trace shows no opening of " + temporary.toStdString();
      const QString fd = calls[opened].result;
      for (size_t j = opened + 1; j < i; ++j) {
        if (calls[j].name == "openat" && calls[j].result == fd) break;  // closed, then reused
        if (calls[j].name == "fsync" && calls[j].arguments == fd && calls[j].result == "0")
          return {};
      }
      return temporary.toStdString() + " (descriptor " + fd.toStdString() +
             ") was renamed into place without being synced";
    }
    return "the trace shows no rename that put " + target.toStdString() + " in place";
  };
  EXPECT_EQ(syncedBeforeRename(pdf), "");
  EXPECT_EQ(syncedBeforeRename(driveC + "/_~Quorvel.Txt"), "");
}

}  // namespace
}  // namespace tagprint
