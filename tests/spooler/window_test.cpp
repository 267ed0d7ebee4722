// The program's window, offscreen, printing through the private spooler: the sheet goes to the
// queue chosen in Printer Setup, on that queue's paper and at its resolution, with the window's
// settings; when the spooler has gone away since, the message says so and the window carries on.
#include <cups/cups.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>

#include "output/pdf_file.h"
#include "printer/corrections.h"
#include "printer/sheet_printer.h"
#include "spooler_fixture.h"
#include "window/application.h"
#include "window/correction_dialog.h"
#include "window/gui.h"
#include "window/last_sheet.h"
#include "window/message_dialog.h"
#include "window/radiogroup.h"
#include "window/statusbar.h"
#include "window/tag1.h"
#include "window/texts.h"

namespace tagprint::test {
namespace {

void Click(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Runs `act` on the modal dialog of type D that the next step opens, once it is open.
template <class D>
void WhenOpen(std::function<void(D*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
    if (dialog == nullptr || (!std::is_same_v<D, MessageDialog> &&
                              dialog->template findChild<QComboBox*>("PrinterBox") == nullptr))
      return;
    timer->stop();
    timer->deleteLater();
    act(dialog);
  });
  timer->start();
}

QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// An environment variable of this process, for the printer device in it, until the end of
// the scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const QString& value) : name_(name), saved_(qgetenv(name)) {
    qputenv(name, QFile::encodeName(value));
  }
  ~ScopedVariable() {
    if (saved_.isNull())
      qunsetenv(name_);
    else
      qputenv(name_, saved_);
  }

 private:
  const char* name_;
  QByteArray saved_;
};

// The window of the process on the private spooler, its boxes and errors collected.
struct Window {
  SheetPrinter device;
  QStringList errors, boxes;
  std::unique_ptr<TForm1> form;

  Window() {
    TagApplication::SetErrorSink([this](const QString& text) { errors << text; });
    device.SetEventPump([] { QCoreApplication::processEvents(); });
    TForm1Seams seams = MakeDesktopSeams(device);
    seams.executablePath = [] { return QStringLiteral("/opt/tagprint/tagprint"); };
    seams.messageBox = [this](QWidget*, const QString& text, TForm1Seams::BoxKind) {
      boxes << text;
    };
    form = std::make_unique<TForm1>(seams);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  ~Window() { TagApplication::SetErrorSink(nullptr); }

  // Opens Printer Setup, lets `act` work on it, and confirms it.
  void PrinterSetup(const std::function<void(QDialog*)>& act) {
    WhenOpen<QDialog>([act](QDialog* dialog) {
      act(dialog);
      dialog->accept();
    });
    Click(form->PrinterSetupButton);
  }
};

TEST_F(SpoolerTest, WindowPrintsToTheQueueChosenInPrinterSetup) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  spooler.AddQueue("office");  // A4 at 300 dpi, the default printer
  spooler.AddQueue("studio", kPdfPrinterPpd, {"-o", "Resolution=600dpi", "-o", "PageSize=Letter"});
  ASSERT_EQ(spooler.Admin("lpadmin", {"-d", "office"}), 0)
      << spooler.LastAdminError().toStdString();
  QStringList errors;
  TagApplication::SetErrorSink([&](const QString& text) { errors << text; });

  // The program's printer and seams, with the user's choice in the setup dialog played by a
  // stand-in that picks the other queue.
  SheetPrinter device;
  device.SetEventPump([] { QCoreApplication::processEvents(); });
  TForm1Seams seams = MakeDesktopSeams(device);
  seams.printerSetupDialog = [&](QWidget*) { device.UseQueue("studio"); };
  seams.executablePath = [] { return QStringLiteral("/opt/tagprint/tagprint"); };
  QStringList boxes;
  seams.messageBox = [&](QWidget*, const QString& text, TForm1Seams::BoxKind) { boxes << text; };
  TForm1 form(seams);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.Metrics.PrinterName, "office");
  EXPECT_EQ(form.Metrics.DpiX, 300);

  Click(form.PrinterSetupButton);
  EXPECT_EQ(form.Metrics.PrinterName, "studio");
  EXPECT_EQ(form.Metrics.DpiX, 600);
  // Letter less the margins at 600 dpi: two 4-inch tags across, five 2-inch ones down.
  EXPECT_EQ(form.TagsAcrossEdit->text(), "Tags Across = 2");
  EXPECT_EQ(form.TagsDownEdit->text(), "Tags Down = 5");

  Click(form.TypeRadioGroup->Item(3));  // Bow Tie
  Click(form.HoleCB1);                  // no punch holes
  Click(form.PrintButton);
  EXPECT_EQ(errors, QStringList());
  EXPECT_EQ(boxes, QStringList()) << "a sheet on paper needs no word about a file";
  EXPECT_TRUE(form.ContinueButton->isVisible()) << "the printing screen";

  const QByteArray log = ReadLog("Temp/_~Quorvel.Txt");
  const PrinterMetrics reported = ReportedMetrics(SplitLog(log));
  EXPECT_EQ(reported.PrinterName, "studio");
  EXPECT_EQ(reported.DpiX, 600);
  const ExpectedSheet expected = Expect({3, kWidthStart, kLengthStart, false}, reported);
  EXPECT_EQ(log, LogBytes(expected.log));
  ExpectPrintedSheet("studio", 0, expected, reported, 600);
  EXPECT_TRUE(spooler.Pdfs("office").isEmpty());

  // The spooler stops before the next Print: the message names it, nothing else changes.
  Click(form.ContinueButton);
  spooler.Stop();
  Click(form.PrintButton);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(
      errors[0].startsWith("The sheet could not be sent to the printer \"studio\": the "
                           "print spooler ("))
      << errors[0].toStdString();
  EXPECT_TRUE(form.ContinueButton->isVisible()) << "the window stays on the printing screen";
  EXPECT_EQ(ReadLog("Temp/_~Quorvel.Txt"), log);
  TagApplication::SetErrorSink(nullptr);
}

// A job attribute as the spooler keeps it, as text ("" when the job has none).
QString JobAttribute(int job, const char* name) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[256];
  snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", job);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, name);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  QString value;
  if (ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
    char text[256];
    ippAttributeString(a, text, sizeof text);
    value = QString::fromUtf8(text);
  }
  ippDelete(response);
  return value;
}

// Printer Setup shows printer, paper, copies and orientation on its one page, and what the
// user picks there reaches the counts, the log and the spooler.
TEST_F(SpoolerTest, PrinterSetupOffersPrinterPaperCopiesAndOrientation) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  spooler.AddQueue("office");  // A4 at 300 dpi, the default printer
  spooler.AddQueue("studio", kPdfPrinterPpd, {"-o", "Resolution=600dpi", "-o", "PageSize=Letter"});
  ASSERT_EQ(spooler.Admin("lpadmin", {"-d", "office"}), 0);
  QStringList errors;
  TagApplication::SetErrorSink([&](const QString& text) { errors << text; });
  SheetPrinter device;
  TForm1Seams seams = MakeDesktopSeams(device);
  seams.executablePath = [] { return QStringLiteral("/opt/tagprint/tagprint"); };
  seams.messageBox = [](QWidget*, const QString&, TForm1Seams::BoxKind) {};
  TForm1 form(seams);
  ASSERT_EQ(errors, QStringList());

  QStringList shown, papers;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* printer = dialog->findChild<QComboBox*>("PrinterBox");
    auto* paper = dialog->findChild<QComboBox*>("PaperBox");
    auto* copies = dialog->findChild<QSpinBox*>("CopiesBox");
    auto* landscape = dialog->findChild<QRadioButton*>("LandscapeButton");
    for (QWidget* w : std::initializer_list<QWidget*>{printer, paper, copies, landscape})
      if (w != nullptr && w->isVisible()) shown << w->objectName();
    if (printer == nullptr || paper == nullptr || copies == nullptr || landscape == nullptr) {
      dialog->reject();
      return;
    }
    printer->setCurrentIndex(printer->findText("studio"));
    for (int i = 0; i < paper->count(); ++i) papers << paper->itemText(i);
    paper->setCurrentIndex(paper->findText("A4"));
    copies->setValue(2);
    landscape->setChecked(true);
    dialog->accept();
  });
  QTest::mouseClick(form.PrinterSetupButton, Qt::LeftButton);
  EXPECT_EQ(errors, QStringList());
  EXPECT_EQ(shown, (QStringList{"PrinterBox", "PaperBox", "CopiesBox", "LandscapeButton"}));
  EXPECT_TRUE(papers.contains("A4") && papers.contains("US Letter"))
      << papers.join(", ").toStdString();

  // A4 turned, with no margins, at 600 dpi: 842 by 595 points.
  EXPECT_EQ(form.Metrics.PrinterName, "studio");
  EXPECT_EQ(form.Metrics.PageWidth, 7017);
  EXPECT_EQ(form.Metrics.PageHeight, 4958);
  EXPECT_EQ(form.TagsAcrossEdit->text(), "Tags Across = 2");
  EXPECT_EQ(form.TagsDownEdit->text(), "Tags Down = 4");

  QTest::mouseClick(form.PrintButton, Qt::LeftButton);
  EXPECT_EQ(errors, QStringList());
  const auto jobs = spooler.Jobs("studio", true);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(JobAttribute(jobs[0].first, "copies"), "2");
  EXPECT_EQ(JobAttribute(jobs[0].first, "number-up"), "1");
  EXPECT_EQ(JobAttribute(jobs[0].first, "media"), "A4");
  // Both copies came out, each an A4 page upright with the turned sheet on it.
  const QStringList pdfs = spooler.WaitForPdfs("studio", 1);
  ASSERT_EQ(pdfs.size(), 1);
  QProcess info;
  info.start("pdfinfo", {pdfs[0]});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QString facts = QString::fromLatin1(info.readAllStandardOutput());
  EXPECT_TRUE(facts.contains(QRegularExpression("Pages: +2\\n"))) << facts.toStdString();
  EXPECT_TRUE(facts.contains(QRegularExpression("Page size: +595 x 842 pts")))
      << facts.toStdString();
  EXPECT_TRUE(ReadLog().contains("Printable area is X =7017 Y =4958\r\n"));
  TagApplication::SetErrorSink(nullptr);
}

// The only printer is removed while the window is open: Printer Setup, asked afresh, turns to
// the PDF files of a machine with no printer and says so as at the start; a printer set up
// later is offered the next time.
TEST_F(SpoolerTest, PrinterSetupAfterTheOnlyPrinterHasGone) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "whether the spooler took the sheet: Qt's print engine hands it over and reports no refusal");
  const QString home = spooler.Folder() + "/home";
  const ScopedVariable homeVariable("HOME", home);
  const ScopedVariable config("XDG_CONFIG_HOME", home + "/.config");
  spooler.AddQueue("q1");
  Window w;
  ASSERT_EQ(w.errors, QStringList());
  ASSERT_EQ(w.boxes, QStringList());
  ASSERT_EQ(w.form->Metrics.PrinterName, "q1");

  ASSERT_EQ(spooler.Admin("lpadmin", {"-x", "q1"}), 0);
  Click(w.form->PrintButton);
  ASSERT_EQ(w.errors.size(), 1);
  EXPECT_TRUE(w.errors[0].contains("no such printer any more")) << w.errors[0].toStdString();
  Click(w.form->ContinueButton);

  QStringList listed, papers;
  w.PrinterSetup([&](QDialog* d) {
    listed = Items(d->findChild<QComboBox*>("PrinterBox"));
    papers = Items(d->findChild<QComboBox*>("PaperBox"));
  });
  EXPECT_EQ(listed, QStringList{WindowTexts::PdfFileEntry(true)});
  // PDF files are offered every paper the command line takes.
  EXPECT_EQ(papers, (QStringList{"US Letter", "US Legal", "A4", "A5", "A3", "Tabloid", "Ledger",
                                 "Executive (7.5 x 10 in)"}));
  const QString documents = home + "/Documents";
  EXPECT_EQ(w.boxes, QStringList{WindowTexts::NoPrinterNotice(documents)});
  EXPECT_EQ(w.form->Metrics.PrinterName, kPdfPrinterName);
  Click(w.form->PrintButton);
  EXPECT_EQ(w.errors.size(), 1);
  EXPECT_EQ(QDir(documents).entryList({"*.pdf"}).size(), 1);
  Click(w.form->ContinueButton);

  spooler.AddQueue("q2");
  w.PrinterSetup([&](QDialog* d) {
    auto* printers = d->findChild<QComboBox*>("PrinterBox");
    listed = Items(printers);
    printers->setCurrentIndex(printers->findText("q2"));
  });
  EXPECT_TRUE(listed.contains("q2")) << listed.join(", ").toStdString();
  EXPECT_EQ(w.form->Metrics.PrinterName, "q2");
  Click(w.form->PrintButton);
  EXPECT_EQ(w.errors.size(), 1);
  EXPECT_EQ(spooler.Jobs("q2", true).size(), 1u);
}

// Printer Setup shows whether the queue is paused or refuses jobs, with the reason its
// administrator gave.
TEST_F(SpoolerTest, PrinterSetupShowsTheStateOfTheQueue) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("why a queue is paused");
  spooler.AddQueue("q1");
  Window w;
  struct Case {
    QString program;
    QStringList arguments;
    QString status;
  };
  const Case cases[] = {
      {"cupsaccept", {"q1"}, "Ready"},
      {"cupsdisable", {"-r", "Paper jam", "q1"}, "Paused: Paper jam"},
      {"cupsenable", {"q1"}, "Ready"},
      {"cupsreject",
       {"-r", "Out of card stock", "q1"},
       "Ready, not accepting jobs: Out of card stock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status.toStdString());
    ASSERT_EQ(spooler.Admin(c.program, c.arguments), 0) << spooler.LastAdminError().toStdString();
    QString status;
    w.PrinterSetup([&](QDialog* d) {
      if (auto* label = d->findChild<QLabel*>("PrinterStatus")) status = label->text();
    });
    EXPECT_EQ(status.toStdString(), c.status.toStdString());
  }
  EXPECT_EQ(w.errors, QStringList());
}

// Print on a paused queue says so and asks: No leaves everything as it was, Yes sends the
// sheet, which waits in the queue.
TEST_F(SpoolerTest, PrintOnAPausedQueueAsksFirst) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("why a queue is paused");
  spooler.AddQueue("q1");
  Window w;
  ASSERT_EQ(spooler.Admin("cupsdisable", {"-r", "Paper jam", "q1"}), 0);
  for (const auto answer : {QDialogButtonBox::No, QDialogButtonBox::Yes}) {
    SCOPED_TRACE(answer == QDialogButtonBox::Yes ? "yes" : "no");
    QString asked;
    WhenOpen<MessageDialog>([&](MessageDialog* box) {
      asked = box->Text();
      box->Button(answer)->click();
    });
    Click(w.form->PrintButton);
    EXPECT_EQ(asked, WindowTexts::PausedQueueQuestion("q1", "Paper jam"));
    EXPECT_EQ(w.form->ContinueButton->isVisible(), answer == QDialogButtonBox::Yes);
    EXPECT_EQ(ReadLog().isEmpty(), answer == QDialogButtonBox::No);
    EXPECT_EQ(spooler.Jobs("q1").size(), answer == QDialogButtonBox::Yes ? 1u : 0u);
  }
  EXPECT_EQ(w.errors, QStringList());
}

// A queue whose driver calls Letter "Letter / ANSI A" and declares it again under a second
// key: Printer Setup lists it once, as "US Letter".
TEST_F(SpoolerTest, PrinterSetupListsEachPaperOnceByItsCommonName) {
  const QString letter = "Letter/US Letter: ";
  const QString set = "\"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"";
  const auto twice = [&](const QString& keyword, const QString& value) {
    return std::pair<QString, QString>{"*" + keyword + " " + letter,
                                       "*" + keyword + " Letter/Letter / ANSI A: " + value + "\n*" +
                                           keyword + " na_letter_8.5x11in/ANSI A: " + value};
  };
  spooler.AddQueue("ansi",
                   spooler.PpdVariant("ansi", {twice("PageSize", set), twice("PageRegion", set),
                                               twice("ImageableArea", "\"0 0 612 792\""),
                                               twice("PaperDimension", "\"612 792\"")}));
  Window w;
  QStringList papers;
  w.PrinterSetup([&](QDialog* d) { papers = Items(d->findChild<QComboBox*>("PaperBox")); });
  EXPECT_EQ(papers.count("US Letter"), 1) << papers.join(", ").toStdString();
  EXPECT_EQ(papers.filter("ANSI A"), QStringList()) << papers.join(", ").toStdString();
  EXPECT_EQ(QSet<QString>(papers.begin(), papers.end()).size(), papers.size())
      << papers.join(", ").toStdString();
  EXPECT_EQ(w.errors, QStringList());
}

// The user's default names a queue the spooler does not have: the window says so at start and
// in Printer Setup, takes no other queue in its place, and prints once one is chosen.
TEST_F(SpoolerTest, WindowWithADefaultThatNamesAMissingQueue) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a default printer (LPDEST, lpoptions) that names a queue the spooler does not have");
  const ScopedVariable lpdest("LPDEST", "gone");
  spooler.AddQueue("alpha");
  spooler.AddQueue("q1");
  ASSERT_EQ(spooler.Admin("lpadmin", {"-d", "q1"}), 0);
  Window w;
  const QString missing =
      "The default printer \"gone\" (set in LPDEST) is not known to the print spooler.";
  EXPECT_EQ(w.errors, QStringList{missing});
  EXPECT_EQ(w.form->TagsAcrossEdit->text(), "TagsAcrossEdit");

  QString note;
  int shown = -2;
  QStringList listed;
  w.PrinterSetup([&](QDialog* d) {
    if (auto* label = d->findChild<QLabel*>("PrinterNote")) note = label->text();
    auto* printers = d->findChild<QComboBox*>("PrinterBox");
    shown = printers->currentIndex();
    listed = Items(printers);
    printers->setCurrentIndex(printers->findText("q1"));
  });
  EXPECT_EQ(note, missing);
  EXPECT_EQ(shown, -1) << "no printer is chosen for the user";
  EXPECT_EQ(listed, (QStringList{"alpha", "q1"}));
  EXPECT_EQ(w.errors.size(), 1);
  EXPECT_EQ(w.form->Metrics.PrinterName, "q1");
  Click(w.form->PrintButton);
  EXPECT_EQ(w.errors.size(), 1);
  EXPECT_EQ(spooler.Jobs("q1", true).size(), 1u);
  EXPECT_EQ(spooler.Jobs("alpha", true).size(), 0u);
}

// The printer, paper, orientation and copies chosen in Printer Setup are taken again at the
// next start, with nothing sent, and the status line says so; a remembered printer that has
// gone leaves the system's printer as at a first start, which the window says at start and in
// the status line, and stays remembered for when it comes back.
TEST_F(SpoolerTest, WindowRemembersThePrinterAndFallsBackWhenItHasGone) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  spooler.AddQueue("office");  // A4 at 300 dpi, the default printer
  spooler.AddQueue("studio", kPdfPrinterPpd, {"-o", "Resolution=600dpi", "-o", "PageSize=Letter"});
  ASSERT_EQ(spooler.Admin("lpadmin", {"-d", "office"}), 0);
  QStringList errors, boxes;
  TagApplication::SetErrorSink([&](const QString& text) { errors << text; });
  SettingsFileMemory memory(spooler.Folder() + "/home/.config/tagprint/tagprint.ini");
  const auto start = [&](SheetPrinter& device) {
    TForm1Seams seams = MakeDesktopSeams(device);
    seams.executablePath = [] { return QStringLiteral("/opt/tagprint/tagprint"); };
    seams.messageBox = [&](QWidget*, const QString& text, TForm1Seams::BoxKind) { boxes << text; };
    seams.memory = &memory;
    return std::make_unique<TForm1>(seams);
  };
  {
    SheetPrinter device;
    const auto form = start(device);
    EXPECT_EQ(form->Metrics.PrinterName, "office");
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* printer = dialog->findChild<QComboBox*>("PrinterBox");
      printer->setCurrentIndex(printer->findText("studio"));
      auto* paper = dialog->findChild<QComboBox*>("PaperBox");
      paper->setCurrentIndex(paper->findText("A4"));
      dialog->findChild<QSpinBox*>("CopiesBox")->setValue(2);
      dialog->findChild<QRadioButton*>("LandscapeButton")->setChecked(true);
      dialog->accept();
    });
    Click(form->PrinterSetupButton);
    EXPECT_EQ(form->Metrics.PrinterName, "studio");
  }
  {
    SheetPrinter device;
    const auto form = start(device);
    // A4 turned, with no margins, at 600 dpi, as chosen.
    EXPECT_EQ(form->Metrics.PrinterName, "studio");
    EXPECT_EQ(form->Metrics.PageWidth, 7017);
    EXPECT_EQ(form->Metrics.PageHeight, 4958);
    EXPECT_EQ(device.Copies(), 2);
    EXPECT_EQ(form->StatusBar1->Panel(0)->accessibleName(),
              "Prints on \"studio\", A4 landscape, 2 copies, black pen");
  }
  EXPECT_EQ(boxes, QStringList());
  EXPECT_TRUE(spooler.Jobs("studio", true).empty());
  EXPECT_TRUE(spooler.Jobs("office", true).empty());

  ASSERT_EQ(spooler.Admin("lpadmin", {"-x", "studio"}), 0);
  {
    SheetPrinter device;
    const auto form = start(device);
    EXPECT_EQ(form->Metrics.PrinterName, "office");
    EXPECT_LT(form->Metrics.PageWidth, form->Metrics.PageHeight) << "the paper upright";
    EXPECT_EQ(device.Copies(), 1);
    EXPECT_EQ(form->StatusBar1->Panel(0)->accessibleName(),
              "Prints on \"office\", A4, 1 copy, black pen");
  }
  EXPECT_EQ(errors, QStringList());
  EXPECT_EQ(boxes, QStringList{"The printer \"studio\" used last time is not set up any more; "
                               "sheets now go to \"office\"."});
  const std::optional<LastSheet> kept = ReadLastSheet(memory.Load().values);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->printer.printer, "studio");
  TagApplication::SetErrorSink(nullptr);
}

// The printer's scale from the window, on a real queue: "Check the printer's scale..." opens the
// dialog and prints nothing; its button prints the check sheet on the queue; what the user
// measured is kept for the queue and paper (the queue prints to the paper's edges, so a move
// that takes ink off it is said), and the status bar says it in words. Opened again and left,
// the dialog prints nothing more.
TEST_F(SpoolerTest, TheScaleCheckFromTheWindowPrintsOnlyWhenAsked) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a CUPS queue's default resolution (it says 1200 for every queue)");
  spooler.AddQueue("studio", kPdfPrinterPpd, {"-o", "PageSize=Letter"});
  ASSERT_EQ(spooler.Admin("lpadmin", {"-d", "studio"}), 0);
  const ScopedVariable config("XDG_CONFIG_HOME", spooler.Folder() + "/home/.config");
  SettingsCorrectionStore corrections;
  Window w;
  w.device.SetCorrections(&corrections);
  const QString notice = w.form->StatusBar1->Panel(0)->text();
  // Acts on the scale dialog once it is up.
  const auto inDialog = [](std::function<void(CorrectionDialog*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
      auto* dialog = qobject_cast<CorrectionDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      timer->stop();
      timer->deleteLater();
      act(dialog);
    });
    timer->start();
  };
  int sheetsWhenOpen = -1;
  QStringList inkOff;
  inDialog([&](CorrectionDialog* dialog) {
    sheetsWhenOpen = spooler.Pdfs("studio").size();
    Click(dialog->PrintSheetButton);
    EXPECT_EQ(spooler.WaitForPdfs("studio", 1).size(), 1);
    EXPECT_TRUE(dialog->SheetLabel->text().contains("went to \"studio\""))
        << dialog->SheetLabel->text().toStdString();
    // The printer puts the sheet 0.5 mm right.
    const QStringList lengths = {"25.9 mm", "1", "24.9 mm", "1", "4", "4"};
    const QList<QLineEdit*> edits = {dialog->LeftEdit,        dialog->TopEdit,
                                     dialog->RightEdit,       dialog->BottomEdit,
                                     dialog->SquareWidthEdit, dialog->SquareHeightEdit};
    for (int i = 0; i < 6; ++i) edits[i]->setText(lengths[i]);
    // The queue prints to the paper's edges: the correction moving the sheet left says so.
    QTimer box;
    box.setInterval(20);
    QObject::connect(&box, &QTimer::timeout, [&] {
      auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (question == nullptr || !question->isVisible()) return;
      inkOff << question->text();
      question->accept();
    });
    box.start();
    dialog->ButtonBox->button(QDialogButtonBox::Ok)->click();
  });
  w.form->CheckScaleAction->trigger();
  EXPECT_EQ(sheetsWhenOpen, 0);
  ASSERT_EQ(inkOff.size(), 1);
  EXPECT_TRUE(inkOff[0].contains("moves the sheet 0.5 mm off its left edge"))
      << inkOff[0].toStdString();
  EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
  // The status line says the correction after what a Print uses; its tip holds each part whole.
  const QString status = w.form->StatusBar1->Panel(0)->toolTip();
  EXPECT_TRUE(status.split('\n').contains("Printer corrected: sheets moved 0.5 mm left"))
      << status.toStdString();

  inDialog([](CorrectionDialog* dialog) { dialog->reject(); });
  w.form->CheckScaleAction->trigger();
  QTest::qWait(1000);
  EXPECT_EQ(spooler.Pdfs("studio").size(), 1);
  EXPECT_NE(w.form->StatusBar1->Panel(0)->text(), notice);
}

// The window's start asks the spooler for its queues and its default once each, the default by
// its name alone, and then asks only about the queue it takes. Asked again, asked for every
// attribute of the default queue (some thousands of fields), or with Qt's printer support
// looking for every printer and the default itself first, the start took several times as long.
TEST_F(SpoolerTest, WindowStartAsksForTheQueuesAndTheDefaultOnceEach) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER("which requests Qt's printer support makes of its own");
  spooler.AddQueue("alpha");
  spooler.AddQueue("office");
  ASSERT_EQ(spooler.Admin("lpadmin", {"-d", "office"}), 0)
      << spooler.LastAdminError().toStdString();
  const size_t before = spooler.Requests().size();

  Window w;
  EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
  EXPECT_EQ(w.device.PrinterName(), "office");
  EXPECT_NE(w.form->TagsAcrossEdit->text(), "TagsAcrossEdit") << "the counts are shown";

  const std::vector<PrivateSpooler::Request> all = spooler.Requests();
  std::map<QString, int> asked;
  for (size_t i = before; i < all.size(); ++i) {
    const PrivateSpooler::Request& request = all[i];
    ++asked[request.operation];
    if (request.operation == "CUPS-Get-Default" || request.operation == "CUPS-Get-Printers") {
      EXPECT_LT(request.answerBytes, 1024) << request.operation.toStdString();
    }
  }
  EXPECT_EQ(asked["CUPS-Get-Printers"], 1);
  EXPECT_EQ(asked["CUPS-Get-Default"], 1);
}

}  // namespace
}  // namespace tagprint::test
