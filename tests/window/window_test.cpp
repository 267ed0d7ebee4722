// The window offscreen, on a recording printer with fake dialogs, random draws and
// executable path: start-up, arrows, dialogs, printing screen, run-location guard, errors.
#include <sys/stat.h>

#include <QAbstractSpinBox>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "printer/corrections.h"
#include "printer/sheet_printer.h"
#include "support/recorder.h"
#include "window/application.h"
#include "window/correction_dialog.h"
#include "window/fill_dialog.h"
#include "window/gui.h"
#include "window/last_sheet.h"
#include "window/marks_dialog.h"
#include "window/message_dialog.h"
#include "window/radiogroup.h"
#include "window/statusbar.h"
#include "window/tag1.h"
#include "window/texts.h"
#include "window/updown.h"
#include "window/words_dialog.h"

using namespace tagprint;

namespace {

// The recording printer of the core tests, with a hook into the first thing a sheet asks.
struct Printer : test::RecordingDevice {
  std::function<void()> onName;
  bool nameFails = false;
  int newPages = 0;  // pages begun after a document's first
  void NewPage() override { ++newPages; }
  std::string PrinterName() override {
    if (onName) onName();
    if (nameFails) throw std::runtime_error("There is no default printer currently selected.");
    return RecordingDevice::PrinterName();
  }
  int Count(test::Call::Kind kind) const {
    return static_cast<int>(std::count_if(canvas.calls.begin(), canvas.calls.end(),
                                          [kind](const auto& c) { return c.kind == kind; }));
  }
};

// Everything the window reaches outside itself, faked and recorded.
struct Rig {
  Printer printer;
  int seeds = 0;
  int draws = 0;
  int nextMessage = 0;
  QString exePath = "C:\\Program Files\\Bramblewick\\tagprint.exe";
  bool pathFails = false;
  int pathReads = 0;
  QStringList boxes;                  // the texts of the message boxes, in order
  QList<TForm1Seams::BoxKind> kinds;  // and their kinds
  std::function<void()> whileModal;   // what happens while any box or dialog is open
  std::function<void()> inSetup;      // what the printer-setup dialog does
  int setups = 0;
  QList<QColor> presets;  // the colours the colour dialog opened on
  std::optional<QColor> colorAnswer;
  QList<QColor> pens;
  QString sheetFile;
  Printer preview;  // the device the preview or a saved file gets
  int previews = 0;
  bool printFromPreview = false;  // the preview's answer: Print, or Close
  QList<TForm1Seams::SaveAs> saves;
  QString savedFile = "/home/ann/Documents/tag sheet 1.svg";  // empty: the save is cancelled
  QString sheetFolder;             // with no printer set up, where the sheets go
  QStringList folderQuestions;     // why another folder for the sheets was offered
  std::function<bool()> onFolder;  // the answer to that offer
  QStringList scaleSteps;          // "sheet" and "dialog", in the order they ran
  bool inCorrectionDialog = false;  // the dialog's print button is pressed
  bool calibrationFails = false;
  int confirms = 0;                     // the questions asked before a sheet is sent
  bool confirmAnswer = true;            // their answer
  QString corrected;                    // what correctionInUse says
  std::unique_ptr<SheetMemory> memory;  // where the window remembers its sheet; none when unset
  std::optional<PrinterChoice> printerChoice;      // the printer's choices as it reports them
  QList<PrinterChoice> restored;                   // the choices put back, in order
  QString goneAtRestore;                           // a remembered printer that has gone
  std::optional<TForm1Seams::PrinterInUse> inUse;  // what the next Print goes to
  QStringList questions;                           // the yes-or-no questions asked, in order
  bool answerYes = false;
  qint64 nowMs = 1'000'000;  // the window's clock

  TForm1Seams Seams() {
    TForm1Seams s;
    s.printer = &printer;
    s.printerSetupDialog = [this](QWidget*) {
      ++setups;
      if (inSetup) inSetup();
      if (whileModal) whileModal();
    };
    s.colorDialog = [this](QWidget*, const QColor& preset) {
      presets << preset;
      if (whileModal) whileModal();
      return colorAnswer;
    };
    s.setPenColor = [this](const QColor& c) { pens << c; };
    s.seedRandom = [this] { ++seeds; };
    s.drawMessage = [this] {
      ++draws;
      return nextMessage;
    };
    s.executablePath = [this] {
      ++pathReads;
      if (pathFails) throw std::runtime_error("The program's own path cannot be read.");
      return exePath;
    };
    s.messageBox = [this](QWidget*, const QString& text, TForm1Seams::BoxKind kind) {
      boxes << text;
      kinds << kind;
      if (whileModal) whileModal();
    };
    s.sheetFile = [this] { return sheetFile; };
    s.memory = memory.get();
    s.printerChoice = [this] { return printerChoice; };
    s.restorePrinterChoice = [this](const PrinterChoice& c) {
      restored << c;
      return std::exchange(goneAtRestore, QString());
    };
    s.printerInUse = [this] { return inUse; };
    s.askYesNo = [this](QWidget*, const QString& question) {
      questions << question;
      if (whileModal) whileModal();
      return answerYes;
    };
    s.clockMs = [this] { return nowMs; };
    s.noPrinterFolder = [this] { return sheetFolder; };
    s.chooseSheetFolder = [this](QWidget*, const QString& why) {
      folderQuestions << why;
      return onFolder && onFolder();
    };
    s.printCalibrationSheet = [this](QWidget*) {
      scaleSteps << "sheet";
      if (calibrationFails) throw std::runtime_error("The printer refused the sheet.");
      return sheetFile;
    };
    s.correctionDialog = [this](QWidget* owner, const std::function<bool(QWidget*)>& print) {
      scaleSteps << "dialog";
      // The dialog's own button, when the case presses it: what it printed, or why not.
      if (inCorrectionDialog) {
        try {
          scaleSteps << (print(owner) ? "printed" : "declined");
        } catch (const std::exception& e) {
          scaleSteps << QString("refused: ") + e.what();
        }
      }
      corrected = "Printer corrected: sheets moved 0.5 mm left, 1.0 mm up, scaled 99 %";
    };
    s.confirmSheet = [this](QWidget*) {
      ++confirms;
      return confirmAnswer;
    };
    s.correctionInUse = [this] { return corrected; };
    s.previewSheet = [this](QWidget*, const std::function<void(PrinterDevice&)>& runJob) {
      ++previews;
      runJob(preview);
      return printFromPreview;
    };
    s.saveSheet = [this](QWidget*, TForm1Seams::SaveAs what,
                         const std::function<void(PrinterDevice&)>& runJob) {
      saves << what;
      if (savedFile.isEmpty()) return QString();  // cancelled
      runJob(preview);
      return savedFile;
    };
    return s;
  }
};

QString DriveC() {
  return QDir(qEnvironmentVariable("TAGPRINT_DRIVE_C")).absolutePath();
}

QByteArray ReadLog(const QString& relative) {
  QFile file(DriveC() + "/" + relative);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QStringList BlockTexts(const QTextEdit* edit) {
  QStringList lines;
  for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) lines << b.text();
  return lines;
}

// Which of the window's own controls are shown, by name.
QMap<QString, bool> Shown(const QWidget& form) {
  QMap<QString, bool> shown;
  for (QObject* child : form.children()) {
    if (auto* w = qobject_cast<QWidget*>(child)) shown[w->objectName()] = w->isVisibleTo(&form);
  }
  return shown;
}

// Stands for the user's OK on a real modal dialog: it opens, takes the activation, closes.
void RunRealModal(QWidget* owner) {
  QDialog dialog(owner);
  dialog.setWindowTitle("modal");
  QTimer::singleShot(50, &dialog, &QDialog::accept);
  dialog.exec();
}

// The error stream of the process, caught until the end of the scope.
class CaughtErrors {
 public:
  CaughtErrors() : saved_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CaughtErrors() { std::cerr.rdbuf(saved_); }
  QStringList Lines() const {
    return QString::fromStdString(text_.str()).split('\n', Qt::SkipEmptyParts);
  }

 private:
  std::ostringstream text_;
  std::streambuf* saved_;
};

// What the window shows of the sheet it remembers, in one line.
QString SheetShown(const TForm1& f) {
  return QString("kind %1, %2 x %3 (%4 x %5), hole %6, %7 / %8")
      .arg(f.TypeRadioGroup->ItemIndex())
      .arg(f.WUpDown->Position())
      .arg(f.HUpDown->Position())
      .arg(f.WEdit->text(), f.HEdit->text())
      .arg(f.HoleCB1->isChecked())
      .arg(f.TagsAcrossEdit->text(), f.TagsDownEdit->text());
}
const QString kStartShown =
    "kind 0, 32 x 64 (2.000 x 4.000), hole 1, Tags Across = 2 / Tags Down = 5";

// Every words dialog that opens, counted and left by Escape as a user leaves it.
class WordsDialogWatch {
 public:
  WordsDialogWatch() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible()) return;
      if (qobject_cast<WordsDialog*>(modal))
        ++opened;
      else if (qobject_cast<MarksDialog*>(modal))
        ++marksOpened;
      else if (qobject_cast<FillDialog*>(modal))
        ++fillOpened;
      else
        return;
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    timer_.start();
  }
  int opened = 0;
  int marksOpened = 0;  // the marks dialog, closed the same way
  int fillOpened = 0;   // the fill dialog, closed the same way

 private:
  QTimer timer_;
};

// The letters that more than one of `texts` underlines, each with the texts that share it; empty
// when every letter is used once. A shared letter only moves the focus between its owners and
// never presses a button or checks a choice.
QString SharedLetters(const QStringList& texts) {
  QMap<QChar, QStringList> owners;
  for (const QString& text : texts) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != '&') continue;
      if (text[i + 1] != '&') owners[text[i + 1].toLower()] << text;
      ++i;  // "&&" is a plain ampersand
    }
  }
  QStringList shared;
  for (auto it = owners.cbegin(); it != owners.cend(); ++it)
    if (it->size() > 1) shared << QString(it.key()) + ": " + it->join(" / ");
  return shared.join("; ");
}

// The texts of a dialog's buttons and of its labels that name a field.
QStringList LetterTexts(const QWidget& dialog) {
  QStringList texts;
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
    texts << button->text();
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    if (label->buddy() != nullptr) texts << label->text();
  return texts;
}

// The widget that has the keyboard now.
QWidget* Focused() {
  return QApplication::focusWidget();
}

// Acts on the next modal dialog of type `Dialog` once it is up, by keys: active with the
// keyboard, as the desktop shows a dialog opened by a key; closed whatever `act` checks, so
// that a failed check does not leave it waiting.
template <typename Dialog>
void WhenUp(std::function<void(Dialog&)> act) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    dialog->activateWindow();
    if (QTest::qWaitForWindowActive(dialog) &&
        QTest::qWaitFor([dialog] { return dialog->isAncestorOf(Focused()); }))
      act(*dialog);
    else
      qWarning("the %s did not take the keyboard", Dialog::staticMetaObject.className());
    if (dialog->isVisible()) dialog->reject();
  });
  poll->start();
}

// Shows `dialog` as the active window, as the desktop shows a dialog opened by a key.
bool ShowActive(QDialog& dialog) {
  dialog.show();
  dialog.activateWindow();
  return QTest::qWaitForWindowActive(&dialog);
}

// The keys of the Print arrow's menu, Print last: it leaves the main screen.
const QStringList kPrintMenuKeys = {"Ctrl+Shift+P", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+E",
                                    "Ctrl+T",       "Ctrl+M", "Ctrl+F",       "Ctrl+K",
                                    "Ctrl+Shift+N", "Ctrl+P"};

const QStringList kClosing = {
    "Bramblewick Freeware development is paid for by your",
    "orders of Bramblewick products, Thank you.",
    "",
    "Wait for Printing to complete, before pressing Continue.",
    "",
};

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<Rig> rig;
  std::unique_ptr<TForm1> form;
  QStringList errors;
  // A folder of the case's own for settings files, which outlives the window.
  std::unique_ptr<QTemporaryDir> home;
  QString Home(const QString& relative) {
    if (!home) home = std::make_unique<QTemporaryDir>();
    return home->filePath(relative);
  }

  TForm1& Make() {
    form = std::make_unique<TForm1>(rig->Seams());
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) qWarning("window not exposed");
    return *form;
  }

  // A click whose handler throws is handled all the same: the handler's own boundary hands
  // the error to the application's handler, and Qt sees an ordinary accepted click.
  void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

  // What the window has started so far, in one line: each entry of the Print menu leaves a
  // mark of its own here.
  QString Started(const WordsDialogWatch& words) const {
    return QString(
               "sheets %1, previews %2, saves %3, scale checks %4, words dialogs %5, "
               "fresh starts %6, marks dialogs %7, fill dialogs %8")
        .arg(rig->printer.Count(test::Call::BeginDoc))
        .arg(rig->previews)
        .arg(rig->saves.size())
        .arg(rig->scaleSteps.count("dialog"))
        .arg(words.opened)
        .arg(rig->restored.size())
        .arg(words.marksOpened)
        .arg(words.fillOpened);
  }

  // Gives every later sheet words through their dialog, as a user does: `line` on every tag,
  // or with `list`, one tag for each of its lines, opened with the dialog's Open button.
  bool GiveWords(TForm1& f, const QString& line, const QString& list = {}) {
    bool given = false;
    QTimer fileDialog;
    fileDialog.setInterval(10);
    connect(&fileDialog, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      auto* typed = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
      if (typed == nullptr || !dialog->isVisible()) return;
      typed->setText(list);
      static_cast<QDialog*>(dialog)->accept();
    });
    fileDialog.start();
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<WordsDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      if (list.isEmpty()) {
        dialog->SameWordsRadio->setChecked(true);
        dialog->Line1Edit->setText(line);
      } else {
        dialog->OpenListButton->click();
      }
      given = true;
      dialog->accept();
    });
    f.findChild<QAction*>("WordsAction")->trigger();
    return given;
  }

  // A list file of `names` names ("Guest 1", "Guest 2", ...) in the case's own folder.
  QString NamesFile(int names) {
    const QString path = Home(QString("names-%1.txt").arg(names));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    for (int i = 1; i <= names; ++i) file.write(QString("Guest %1\n").arg(i).toUtf8());
    return path;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(!qEnvironmentVariableIsEmpty("TAGPRINT_DRIVE_C"), "TAGPRINT_DRIVE_C must be set");
    // What Qt's own dialogs remember (the file dialog's last folder) stays out of the user's
    // settings.
    QStandardPaths::setTestModeEnabled(true);
    TagApplication::SetErrorSink([this](const QString& text) { errors << text; });
  }

  void init() {
    // A fresh drive C for every case, with the Temp folder a usual drive has.
    QDir(DriveC()).removeRecursively();
    QVERIFY(QDir().mkpath(DriveC() + "/Temp"));
    rig = std::make_unique<Rig>();
    errors.clear();
  }

  void cleanup() {
    form.reset();
    rig.reset();
    home.reset();
  }

  void startsOnTheMainScreen() {
    TForm1& f = Make();
    QCOMPARE(f.windowTitle(), QString("Bramblewick, Inc. Tag Printing"));
    QCOMPARE(f.size(), QSize(592, 413));
    QCOMPARE(f.WEdit->text(), QString("2.000"));
    QCOMPARE(f.HEdit->text(), QString("4.000"));
    QCOMPARE(f.TagsAcrossEdit->text(), QString("Tags Across = 2"));
    QCOMPARE(f.TagsDownEdit->text(), QString("Tags Down = 5"));
    QCOMPARE(f.TypeRadioGroup->ItemIndex(), 0);
    QVERIFY(f.HoleCB1->isChecked());
    QVERIFY(!f.AdRE->isVisible());
    QVERIFY(!f.ContinueButton->isVisible());
    QVERIFY(f.InfoRichEdit->isVisible());
    QCOMPARE(f.WUpDown->Position(), int16_t{32});
    QCOMPARE(f.HUpDown->Position(), int16_t{64});
    // The form's bounds and start are the ones the core and the command line take.
    QCOMPARE(std::tuple(f.WUpDown->Min(), f.WUpDown->Max(), f.WUpDown->Position()),
             std::tuple(kWidthMin, kWidthMax, kWidthStart));
    QCOMPARE(std::tuple(f.HUpDown->Min(), f.HUpDown->Max(), f.HUpDown->Position()),
             std::tuple(kLengthMin, kLengthMax, kLengthStart));
    QVERIFY(f.WEdit->isReadOnly() && f.HEdit->isReadOnly() && f.TagsAcrossEdit->isReadOnly() &&
            f.TagsDownEdit->isReadOnly());
    QVERIFY(f.InfoRichEdit->isReadOnly());
    QVERIFY(f.AdRE->isReadOnly());
    QVERIFY(!f.CloseTimer->isActive());
    QCOMPARE(f.CloseTimer->interval(), 1000);
    QCOMPARE(f.focusWidget(), f.ExitButton);

    // FormCreate: seeded once, and the hidden panel given a message.
    QCOMPARE(rig->seeds, 1);
    QCOMPARE(rig->draws, 1);
    QCOMPARE(f.AdRE->toPlainText().left(6), QString("Visit "));
    QCOMPARE(f.Metrics.PrinterName, std::string("Test Printer"));
    QVERIFY(errors.isEmpty());
  }

  void showsTheCaptionsAndTexts() {
    TForm1& f = Make();
    QCOMPARE(f.PrintButton->text(), QString("5.  Print                         "));
    QCOMPARE(f.PrinterSetupButton->text(), QString("1.  Printer Setup         "));
    QCOMPARE(f.SelectPrintColorButton->text(), QString("4. Select Print Color     "));
    QCOMPARE(f.ExitButton->text(), QString("Exit"));
    QCOMPARE(f.ContinueButton->text(), QString("Continue"));
    QCOMPARE(f.StaticText1->text(), QString("2.  Tag Size in inches:"));
    QCOMPARE(f.StaticText2->text(), QString("Width"));
    QCOMPARE(f.StaticText3->text(), QString("Length"));
    QCOMPARE(f.HoleCB1->text(), QString("Print Punch Hole"));
    QCOMPARE(f.TypeRadioGroup->title(), QString("3. Kind of Tag"));
    QVERIFY(!f.Image1->pixmap().isNull());
    QCOMPARE(f.Image1->pixmap().size(), QSize(130, 130));

    const QStringList kinds = {"Standard",     "Rounded Corners", "Curved Ends", "Bow Tie",
                               "Rectangle",    "Oval/Circle",     "Scalloped",   "Triangle",
                               "Southwestern", "Tapered"};
    QCOMPARE(f.TypeRadioGroup->Count(), 10);
    for (int i = 0; i < 10; ++i) QCOMPARE(f.TypeRadioGroup->Item(i)->text(), kinds[i]);

    const QStringList info = BlockTexts(f.InfoRichEdit);
    QCOMPARE(info.size(), 22);
    QCOMPARE(info.mid(7, 9),
             QStringList({
                 "",
                 "To use this software:",
                 "1. Printer Setup -- select the printer, paper size, # of copies and orientation.",
                 "2. Tag Size -- use the up/down arrows at the end ot the Width and Length to set ",
                 "the size you want the tags to print.  The number of tags that will fit on the "
                 "sheet will ",
                 "be shown just below.",
                 "3. Select the \"Kind of Tag\".",
                 "4. Select Print Color - default is Black.  ",
                 "5. Print -- click print when ready to print the sheet of tags.  ",
             }));
    QCOMPARE(info.mid(16, 2), QStringList({"", ""}));
    QVERIFY(info.join('\n').contains(MakerSiteAddress));

    QCOMPARE(f.StatusBar1->PanelCount(), 3);
    QVERIFY(f.StatusBar1->Panel(0)->text().contains("Bramblewick"));
    QVERIFY(f.StatusBar1->Panel(0)->text().contains(MakerSiteAddress));
    QCOMPARE(f.StatusBar1->Panel(1)->text(), QString("Version 1.0k"));
    QCOMPARE(f.StatusBar1->Panel(2)->text(), QString("12-05-2002"));
    // Panels of 350, 130 and 50 pixels from the left, each text whole within its panel.
    QCOMPARE(f.StatusBar1->Panel(0)->x(), 0);
    QCOMPARE(f.StatusBar1->Panel(1)->x(), 350);
    QCOMPARE(f.StatusBar1->Panel(2)->x(), 480);
    // One face and size in every panel, the window's own.
    for (int i = 0; i < 3; ++i) {
      QLabel* panel = f.StatusBar1->Panel(i);
      QVERIFY2(
          panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width(),
          qPrintable(panel->text()));
      QCOMPARE(QFontInfo(panel->font()).family(), QFontInfo(f.font()).family());
      QCOMPARE(QFontInfo(panel->font()).pixelSize(), QFontInfo(f.font()).pixelSize());
    }
  }

  void placesControlsInCreationOrder() {
    TForm1& f = Make();
    struct Place {
      const char* name;
      QRect rect;
    };
    // Creation order is stacking order: each later control lies in front of the earlier.
    const std::vector<Place> places = {
        {"Image1", {16, 8, 130, 130}},
        {"ExitButton", {16, 336, 75, 25}},
        {"PrintButton", {16, 312, 129, 17}},
        {"PrintMenuButton", {146, 312, 17, 17}},  // the Print menu's arrow, under the panel
        {"StatusBar1", {0, 394, 592, 19}},
        {"StaticText1", {16, 176, 109, 17}},
        {"StaticText2", {32, 196, 32, 17}},
        {"WEdit", {72, 192, 57, 21}},
        {"WUpDown", {129, 192, 16, 21}},
        {"StaticText3", {32, 220, 37, 17}},
        {"HEdit", {72, 216, 57, 21}},
        {"HUpDown", {129, 216, 16, 21}},
        {"PrinterSetupButton", {16, 144, 129, 25}},
        {"TagsAcrossEdit", {16, 240, 129, 21}},
        {"TagsDownEdit", {16, 264, 129, 21}},
        {"AdRE", {0, 0, 592, 368}},  // placed by the first message, hidden
        {"ContinueButton", {16, 368, 137, 25}},
        {"TypeRadioGroup", {168, 328, 417, 65}},
        {"InfoRichEdit", {168, 0, 417, 305}},
        {"HoleCB1", {168, 312, 113, 17}},
        {"SelectPrintColorButton", {16, 288, 129, 17}},
    };
    QList<QWidget*> stacked;
    for (QObject* child : f.children())
      if (auto* w = qobject_cast<QWidget*>(child)) stacked << w;
    QCOMPARE(stacked.size(), qsizetype(places.size()));
    for (size_t i = 0; i < places.size(); ++i) {
      QCOMPARE(stacked[i]->objectName(), QString(places[i].name));
      QCOMPARE(stacked[i]->geometry(), places[i].rect);
    }

    // Four columns filled column by column, three to a column, each as wide as its names
    // need rather than an equal share.
    RadioGroup* g = f.TypeRadioGroup;
    const int lefts[] = {8, 134, 227, 334};
    const int widths[] = {126, 93, 107, 80};
    for (int i = 0; i < 10; ++i) {
      QCOMPARE(g->Item(i)->x(), lefts[i / 3]);
      QCOMPARE(g->Item(i)->width(), widths[i / 3]);
    }
    for (int i = 0; i < 10; ++i) {
      const QRect item = g->Item(i)->geometry();
      const QRect head = g->Item(i / 3 * 3)->geometry();  // top of its column
      QCOMPARE(item.x(), head.x());
      QCOMPARE(item.y(), g->Item(i % 3)->geometry().y());  // same row as column 1
      if (i % 3 > 0) QVERIFY(item.y() > g->Item(i - 1)->geometry().y());
      if (i >= 3) QVERIFY(head.x() > g->Item(i / 3 * 3 - 3)->geometry().right() - 1);
      QVERIFY2(g->Item(i)->sizeHint().width() <= item.width(), qPrintable(g->Item(i)->text()));
      QVERIFY(item.bottom() < g->height());
    }
  }

  void tabMovesThroughTheControlsInOrder() {
    TForm1& f = Make();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(QApplication::focusWidget(), f.ExitButton);
    auto focusName = [&] {
      QWidget* w = QApplication::focusWidget();
      if (qobject_cast<QRadioButton*>(w)) w = w->parentWidget();
      return w ? w->objectName() : QString();
    };
    const QStringList mainScreen = {"PrintButton",    "WEdit",
                                    "HEdit",          "PrinterSetupButton",
                                    "TagsAcrossEdit", "TagsDownEdit",
                                    "TypeRadioGroup", "InfoRichEdit",
                                    "HoleCB1",        "SelectPrintColorButton",
                                    "ExitButton"};
    QStringList seen;
    for (int i = 0; i < mainScreen.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      seen << focusName();
    }
    QCOMPARE(seen, mainScreen);
  }

  // The printing screen holds the keyboard to its panel and Continue: Enter after a sheet
  // means Continue, never a second sheet or Exit; Tab meets nothing that the panel hides; the
  // Print keys wait for the main screen; the panel cannot be typed into, and its message
  // reaches a screen reader where the focus lands.
  void printingScreenKeepsTheKeysToItself() {
    TForm1& f = Make();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    // Tab to Print, Enter, Enter: one sheet, and the main screen back.
    QTest::keyClick(Focused(), Qt::Key_Tab);
    QCOMPARE(Focused(), f.PrintButton);
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCOMPARE(rig->printer.Count(test::Call::EndDoc), 1);
    QCOMPARE(Focused(), f.ContinueButton);
    QTest::keyClick(Focused(), Qt::Key_Return);
    QCOMPARE(rig->printer.Count(test::Call::EndDoc), 1);
    QVERIFY(f.InfoRichEdit->isVisible() && !f.AdRE->isVisible());
    QCOMPARE(Focused(), f.PrintButton);
    rig->nowMs += 1000;  // keys within a second of Continue reach nothing

    // Ctrl+P from the Exit button, then Enter: the program stays, on its main screen.
    f.ExitButton->setFocus();
    QTest::keyClick(Focused(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(rig->printer.Count(test::Call::EndDoc), 2);
    QCOMPARE(Focused(), f.ContinueButton);

    // On the printing screen: no second sheet by key, Tab only between panel and Continue.
    QTest::keyClick(Focused(), Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(f.AdRE, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(Focused(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(rig->printer.Count(test::Call::EndDoc), 2);
    QCOMPARE(rig->saves.size(), 0);
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(Focused(), Qt::Key_Tab);
      seen << (Focused() ? Focused()->objectName() : QString());
    }
    QCOMPARE(seen, QStringList({"AdRE", "ContinueButton", "AdRE", "ContinueButton"}));
    // Nothing under the panel is there for a screen reader either.
    for (QWidget* w : {static_cast<QWidget*>(f.ExitButton), static_cast<QWidget*>(f.PrintButton),
                       static_cast<QWidget*>(f.WEdit), static_cast<QWidget*>(f.TagsDownEdit)})
      QVERIFY2(QAccessible::queryAccessibleInterface(w)->state().invisible,
               qPrintable(w->objectName()));

    // The panel takes no typing; its message is what Continue and the panel tell a reader.
    const QString message = f.AdRE->toPlainText();
    f.AdRE->setFocus();
    QTest::keyClicks(f.AdRE, "my note");
    QTest::keyClick(f.AdRE, Qt::Key_Backspace);
    QTest::keyClick(f.AdRE, Qt::Key_Return);
    QCOMPARE(f.AdRE->toPlainText(), message);
    QVERIFY(f.AdRE->isVisible());
    for (QWidget* w : {static_cast<QWidget*>(f.AdRE), static_cast<QWidget*>(f.ContinueButton)}) {
      const QString told = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
      QVERIFY2(told.contains("Wait for Printing to complete, before pressing Continue."),
               qPrintable(told));
      QVERIFY(told.contains(MakerSiteAddress));
    }

    QTest::keyClick(f.ContinueButton, Qt::Key_Return);
    QVERIFY(f.isVisible());
    QVERIFY(f.ExitButton->isVisible() && f.PrintButton->isVisible() && !f.AdRE->isVisible());
    rig->nowMs += 1000;
    QTest::keyClick(Focused(), Qt::Key_P, Qt::ControlModifier);  // the keys are back
    QCOMPARE(rig->printer.Count(test::Call::EndDoc), 3);
  }

  // Enter and Return press the focused push button, as Space does, and nothing else.
  void enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    for (const char* name : {"ExitButton", "PrintButton", "PrinterSetupButton",
                             "SelectPrintColorButton", "ContinueButton"}) {
      QTest::newRow(qPrintable(QString(name) + " Return")) << name << int(Qt::Key_Return);
      QTest::newRow(qPrintable(QString(name) + " Enter")) << name << int(Qt::Key_Enter);
    }
  }

  void enterPressesTheFocusedButton() {
    QFETCH(QString, button);
    QFETCH(int, key);
    TForm1& f = Make();
    if (button == "ContinueButton") Click(f.PrintButton);
    auto* target = f.findChild<QPushButton*>(button);
    QVERIFY(target && target->isVisible());
    QSignalSpy pressed(target, &QPushButton::clicked);
    target->setFocus();
    const Qt::KeyboardModifiers keypad = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(target, Qt::Key(key), keypad);
    QCOMPARE(pressed.size(), 1);
    // And its handler ran.
    if (button == "ExitButton") QVERIFY(!f.isVisible());
    if (button == "PrintButton") QCOMPARE(rig->printer.Count(test::Call::EndDoc), 1);
    if (button == "PrinterSetupButton") QCOMPARE(rig->setups, 1);
    if (button == "SelectPrintColorButton") QCOMPARE(rig->presets.size(), 1);
    if (button == "ContinueButton") QVERIFY(f.InfoRichEdit->isVisible());
  }

  void enterTogglesNothingElse() {
    TForm1& f = Make();
    const auto before = Shown(f);
    for (QWidget* w : QList<QWidget*>{f.HoleCB1, f.TypeRadioGroup->Item(4), f.WEdit,
                                      f.TagsAcrossEdit, f.InfoRichEdit}) {
      w->setFocus();
      QTest::keyClick(w, Qt::Key_Return);
      QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
    }
    QVERIFY(f.HoleCB1->isChecked());
    QCOMPARE(f.TypeRadioGroup->ItemIndex(), 0);
    QCOMPARE(Shown(f), before);
    QVERIFY(rig->printer.canvas.calls.empty());
    QCOMPARE(rig->setups + int(rig->presets.size()), 0);
  }

  // Every focus stop looks different with the focus, from the start (before any Tab), and
  // after Continue the focus is on the Print button, where the next sheet starts.
  void everyFocusStopShowsTheFocus() {
    TForm1& f = Make();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    const auto check = [&](const QList<QWidget*>& stops) {
      for (QWidget* stop : stops) {
        QWidget* focused = stop == f.TypeRadioGroup ? f.TypeRadioGroup->Item(0) : stop;
        focused->setFocus(Qt::OtherFocusReason);
        QCOMPARE(QApplication::focusWidget(), focused);
        const QImage with = stop->grab().toImage();
        f.setFocus(Qt::OtherFocusReason);  // the window itself, which shows nothing
        QVERIFY(!focused->hasFocus());
        QVERIFY2(stop->grab().toImage() != with, qPrintable(stop->objectName()));
      }
    };
    check({f.ExitButton, f.PrintButton, f.WEdit, f.HEdit, f.PrinterSetupButton, f.TagsAcrossEdit,
           f.TagsDownEdit, f.TypeRadioGroup, f.InfoRichEdit, f.HoleCB1, f.SelectPrintColorButton});
    Click(f.PrintButton);
    check({f.AdRE, f.ContinueButton});

    f.ContinueButton->setFocus();
    QTest::keyClick(f.ContinueButton, Qt::Key_Space);
    QCOMPARE(QApplication::focusWidget(), f.PrintButton);
    QVERIFY(f.PrintButton->isVisible() && !f.AdRE->isVisible());
  }

  // What a screen reader is told: every focus stop by name and role, the size and count boxes
  // by what they show, the kind selector as a group of ten radio buttons, and the
  // information text readable.
  void screenReaderNamesEveryFocusStop() {
    TForm1& f = Make();
    struct Stop {
      QWidget* widget;
      QAccessible::Role role;
      QString name;
      QString value;  // empty: not checked
    };
    const std::vector<Stop> stops = {
        {f.ExitButton, QAccessible::Button, "Exit", {}},
        {f.PrintButton, QAccessible::Button, "5. Print", {}},
        {f.WEdit, QAccessible::EditableText, "Tag width in inches", "2.000"},
        {f.HEdit, QAccessible::EditableText, "Tag length in inches", "4.000"},
        {f.PrinterSetupButton, QAccessible::Button, "1. Printer Setup", {}},
        {f.TagsAcrossEdit, QAccessible::EditableText, "Tags across the sheet", "Tags Across = 2"},
        {f.TagsDownEdit, QAccessible::EditableText, "Tags down the sheet", "Tags Down = 5"},
        {f.AdRE, QAccessible::EditableText, "Message while printing", {}},
        {f.ContinueButton, QAccessible::Button, "Continue", {}},
        {f.TypeRadioGroup, QAccessible::Grouping, "3. Kind of Tag", {}},
        {f.InfoRichEdit,
         QAccessible::EditableText,
         "Terms of use and how to use this software",
         {}},
        {f.HoleCB1, QAccessible::CheckBox, "Print Punch Hole", {}},
        {f.SelectPrintColorButton, QAccessible::Button, "4. Select Print Color", {}},
    };
    for (const Stop& stop : stops) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(stop.widget);
      QVERIFY2(a != nullptr, qPrintable(stop.widget->objectName()));
      QCOMPARE(a->text(QAccessible::Name), stop.name);
      QCOMPARE(a->role(), stop.role);
      if (!stop.value.isEmpty()) QCOMPARE(a->text(QAccessible::Value), stop.value);
    }
    // Everything else a reader meets in the window has a name too, the arrows included.
    for (QWidget* w : f.findChildren<QWidget*>()) {
      if (!w->isVisibleTo(&f) || w->objectName().startsWith("qt_")) continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      if (a == nullptr || a->role() == QAccessible::ScrollBar || a->role() == QAccessible::Client)
        continue;
      QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(),
               qPrintable(w->objectName() + " " + w->metaObject()->className()));
    }

    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(f.TypeRadioGroup);
    QStringList radios;
    for (int i = 0; i < group->childCount(); ++i)
      if (group->child(i)->role() == QAccessible::RadioButton)
        radios << group->child(i)->text(QAccessible::Name);
    QCOMPARE(radios,
             QStringList({"Standard", "Rounded Corners", "Curved Ends", "Bow Tie", "Rectangle",
                          "Oval/Circle", "Scalloped", "Triangle", "Southwestern", "Tapered"}));
    QVERIFY(group->child(0)->state().checked);

    QAccessibleTextInterface* info =
        QAccessible::queryAccessibleInterface(f.InfoRichEdit)->textInterface();
    QVERIFY(info != nullptr);
    QVERIFY(info->text(0, info->characterCount()).contains("To use this software:"));
  }

  void arrowsStopAtTheirLimits_data() {
    QTest::addColumn<bool>("width");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("across");
    QTest::addColumn<QString>("down");
    QTest::newRow("narrowest") << true << false << 8 << ".500"
                               << "Tags Across = 2"
                               << "Tags Down = 21";
    QTest::newRow("widest") << true << true << 80 << "5.000"
                            << "Tags Across = 2"
                            << "Tags Down = 2";
    QTest::newRow("shortest") << false << false << 12 << ".750"
                              << "Tags Across = 10"
                              << "Tags Down = 5";
    QTest::newRow("longest") << false << true << 128 << "8.000"
                             << "Tags Across = 1"
                             << "Tags Down = 5";
  }

  void arrowsStopAtTheirLimits() {
    QFETCH(bool, width);
    QFETCH(bool, up);
    QFETCH(int, limit);
    QFETCH(QString, text);
    QFETCH(QString, across);
    QFETCH(QString, down);
    TForm1& f = Make();
    UpDown* arrows = width ? f.WUpDown : f.HUpDown;
    QLineEdit* edit = width ? f.WEdit : f.HEdit;
    QToolButton* arrow = up ? arrows->UpArrow() : arrows->DownArrow();

    QSignalSpy clicks(arrows, &UpDown::Click);
    const int steps = std::abs(limit - arrows->Position());
    for (int i = 0; i < steps; ++i) Click(arrow);
    QCOMPARE(clicks.size(), steps);
    QCOMPARE(int{arrows->Position()}, limit);
    QCOMPARE(edit->text(), text);
    QCOMPARE(f.TagsAcrossEdit->text(), across);
    QCOMPARE(f.TagsDownEdit->text(), down);

    // At the limit a click changes nothing and raises nothing: no wrap to the other end.
    Click(arrow);
    Click(arrow);
    QCOMPARE(clicks.size(), steps);
    QCOMPARE(int{arrows->Position()}, limit);
    QCOMPARE(edit->text(), text);

    // The other arrow still moves it back, one step per click.
    Click(up ? arrows->DownArrow() : arrows->UpArrow());
    QCOMPARE(clicks.size(), steps + 1);
    QCOMPARE(int{arrows->Position()}, up ? limit - 1 : limit + 1);
    QCOMPARE(edit->text(), QString::fromStdString(SizeText(arrows->Position())));
  }

  void sizeTextsFollowEveryClick() {
    TForm1& f = Make();
    Click(f.WUpDown->UpArrow());  // 33 sixteenths: 2.0625 inches, truncated
    QCOMPARE(f.WEdit->text(), QString("2.062"));
    Click(f.HUpDown->DownArrow());
    QCOMPARE(f.HEdit->text(), QString("3.937"));
    // 3937 thousandths at 300 dpi is 1181 dots: still two across; the width is unchanged.
    QCOMPARE(f.TagsAcrossEdit->text(), QString("Tags Across = 2"));
    for (int i = 0; i < 4; ++i) Click(f.HUpDown->DownArrow());  // 59: 1106 dots
    QCOMPARE(f.HEdit->text(), QString("3.687"));
    QCOMPARE(f.TagsAcrossEdit->text(), QString("Tags Across = 2"));
    for (int i = 0; i < 20; ++i) Click(f.HUpDown->DownArrow());  // 39: 731 dots
    QCOMPARE(f.HEdit->text(), QString("2.437"));
    QCOMPARE(f.TagsAcrossEdit->text(), QString("Tags Across = 3"));
  }

  // With the focus in a size box, the arrow keys step by a sixteenth and the page keys by an
  // inch, within the arrows' limits and with a click's texts and counts.
  void sizeKeysStepTheSize_data() {
    QTest::addColumn<bool>("width");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("clicks");  // the arrows' click events raised
    QTest::newRow("width up") << true << int(Qt::Key_Up) << 1 << 33 << 1;
    QTest::newRow("width down") << true << int(Qt::Key_Down) << 2 << 30 << 2;
    QTest::newRow("width page up") << true << int(Qt::Key_PageUp) << 1 << 48 << 1;
    // 32, 16, then 8 (the least), and there it stays, raising nothing.
    QTest::newRow("width page down past the end") << true << int(Qt::Key_PageDown) << 3 << 8 << 2;
    QTest::newRow("length page up past the end") << false << int(Qt::Key_PageUp) << 5 << 128 << 4;
    QTest::newRow("length down") << false << int(Qt::Key_Down) << 1 << 63 << 1;
    QTest::newRow("length page down") << false << int(Qt::Key_PageDown) << 1 << 48 << 1;
  }

  void sizeKeysStepTheSize() {
    QFETCH(bool, width);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(int, position);
    QFETCH(int, clicks);
    TForm1& f = Make();
    QLineEdit* edit = width ? f.WEdit : f.HEdit;
    UpDown* arrows = width ? f.WUpDown : f.HUpDown;
    QSignalSpy spy(arrows, &UpDown::Click);
    edit->setFocus();
    for (int i = 0; i < presses; ++i) QTest::keyClick(edit, Qt::Key(key));
    QCOMPARE(int{arrows->Position()}, position);
    QCOMPARE(spy.size(), clicks);
    QCOMPARE(edit->text(), QString::fromStdString(SizeText(arrows->Position())));
    // The counts as the arrows leave them after the same steps.
    const TagCounts counts = CountTags(
        ConvertTagSize(f.WUpDown->Position(), f.HUpDown->Position(), f.Metrics), f.Metrics);
    QCOMPARE(f.TagsAcrossEdit->text(), QString::fromStdString(TagsAcrossText(counts.Across)));
    QCOMPARE(f.TagsDownEdit->text(), QString::fromStdString(TagsDownText(counts.Down)));
    // Still read-only; typing changes nothing, and the arrows still take no focus.
    QTest::keyClicks(edit, "9");
    QCOMPARE(edit->text(), QString::fromStdString(SizeText(arrows->Position())));
    QVERIFY(edit->isReadOnly());
    QCOMPARE(arrows->UpArrow()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(width ? int{f.HUpDown->Position()} : int{f.WUpDown->Position()}, width ? 64 : 32);
  }

  void printerSetupRereadsThePrinterEvenWhenCancelled() {
    TForm1& f = Make();
    // Cancelled, with the printer unchanged: read again, same counts.
    Click(f.PrinterSetupButton);
    QCOMPARE(rig->setups, 1);
    QCOMPARE(f.TagsAcrossEdit->text(), QString("Tags Across = 2"));

    // Cancelled again, but the printer's values changed meanwhile (another paper loaded):
    // the counts are worked out from what the printer says now.
    rig->inSetup = [this] {
      rig->printer.width = 4800;
      rig->printer.height = 1300;
    };
    Click(f.PrinterSetupButton);
    QCOMPARE(rig->setups, 2);
    QCOMPARE(f.Metrics.PageWidth, 4800);
    QCOMPARE(f.TagsAcrossEdit->text(), QString("Tags Across = 4"));
    QCOMPARE(f.TagsDownEdit->text(), QString("Tags Down = 2"));
  }

  void colourDialogOpensOnTheLastChoice() {
    TForm1& f = Make();
    rig->colorAnswer = QColor(128, 0, 64);
    Click(f.SelectPrintColorButton);
    rig->colorAnswer.reset();  // cancelled
    Click(f.SelectPrintColorButton);
    Click(f.SelectPrintColorButton);
    QCOMPARE(rig->presets, QList<QColor>({Qt::black, QColor(128, 0, 64), QColor(128, 0, 64)}));
    QCOMPARE(rig->pens, QList<QColor>({QColor(128, 0, 64)}));
  }

  // The colour dialog as the window opens it: arrowing to a colour and pressing Enter takes
  // that colour, as arrowing, Space and Enter do.
  void colourDialogEnterTakesTheFocusedColour() {
    SheetPrinter device;
    const TForm1Seams seams = MakeDesktopSeams(device);
    const auto choose = [&](const QList<Qt::Key>& keys) {
      QTimer poll;
      poll.setInterval(20);
      connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        poll.stop();
        // The first grid of colours: the first focus stop that is no button and no box.
        QWidget* grid = nullptr;
        for (QWidget* w : dialog->findChildren<QWidget*>())
          if (grid == nullptr && w->focusPolicy() & Qt::TabFocus && w->isVisible() &&
              !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
              !qobject_cast<QAbstractSpinBox*>(w))
            grid = w;
        QVERIFY(grid != nullptr);
        grid->setFocus();
        for (Qt::Key key : keys) QTest::keyClick(grid, key);
      });
      poll.start();
      return seams.colorDialog(nullptr, Qt::black);
    };
    const std::optional<QColor> withSpace = choose({Qt::Key_Right, Qt::Key_Space, Qt::Key_Return});
    QVERIFY(withSpace.has_value() && *withSpace != QColor(Qt::black));
    QCOMPARE(choose({Qt::Key_Right, Qt::Key_Return}), withSpace);
    QCOMPARE(choose({Qt::Key_Right, Qt::Key_Down, Qt::Key_Enter}),
             choose({Qt::Key_Right, Qt::Key_Down, Qt::Key_Space, Qt::Key_Enter}));
    QCOMPARE(choose({Qt::Key_Escape}), std::nullopt);
  }

  void printSwitchesScreensAndWritesTheLog() {
    TForm1& f = Make();
    // What the user sees when the sheet starts: the panel, already painted.
    int paints = 0;
    struct PaintCounter : QObject {
      int* n;
      explicit PaintCounter(int* count) : n(count) {}
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++*n;
        return false;
      }
    } counter(&paints);
    f.AdRE->viewport()->installEventFilter(&counter);
    int paintsAtStart = -1;
    bool panelShownAtStart = false;
    QString panelTextAtStart;
    rig->nextMessage = 2;
    rig->printer.onName = [&] {
      paintsAtStart = paints;
      panelShownAtStart = f.AdRE->isVisible();
      panelTextAtStart = f.AdRE->toPlainText();
    };

    Click(f.PrintButton);

    QVERIFY(panelShownAtStart);
    QVERIFY2(paintsAtStart > 0, "the panel was not painted before the sheet started");
    QVERIFY(panelTextAtStart.contains("Frames Template Printing"));
    QVERIFY(f.AdRE->isVisible());
    QVERIFY(f.ContinueButton->isVisible());
    QVERIFY(!f.TypeRadioGroup->isVisible());
    QVERIFY(!f.InfoRichEdit->isVisible());
    QVERIFY(!f.SelectPrintColorButton->isVisible());
    QVERIFY(!f.HoleCB1->isVisible());

    QCOMPARE(rig->printer.Count(test::Call::BeginDoc), 1);
    QCOMPARE(rig->printer.Count(test::Call::EndDoc), 1);
    QCOMPARE(ReadLog("_~Quorvel.Txt"), QByteArray("Test Printer\r\n"
                                                  "Standard\r\n"
                                                  "Printable area is X =2400 Y =3180\r\n"
                                                  "dpi =300\r\n"
                                                  "# of Tags Across = 2 Tags Down = 5\r\n"
                                                  "Tag size in inches is W =2.000 L =4.000\r\n"
                                                  "Tag size in dots is W =600 L =1200\r\n"
                                                  "Finished drawing a column to printer.\r\n"
                                                  "Finished drawing a column to printer.\r\n"
                                                  "Printing done.\r\n"));
    QVERIFY(rig->boxes.isEmpty());  // paper: nothing to say
    QVERIFY(errors.isEmpty());
  }

  // ---- The remembered sheet ----

  // A settings file written by a newer version is kept for it: the window starts afresh, says
  // so once on the error stream, and writes nothing over the file however the sheet changes,
  // so that going back to the newer version loses nothing.
  void keepsANewerVersionsSettingsFile() {
    for (const QByteArray& format : {QByteArray("2"), QByteArray("99")}) {
      const QString path = Home("newer" + format + "/tagprint/tagprint.ini");
      QVERIFY(QDir().mkpath(QFileInfo(path).path()));
      const QByteArray newer =
          "[General]\nformat=" + format + "\nkind=Triangle\nwidth=40\nhole=false\nshade=3\n";
      {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(newer), newer.size());
      }
      rig = std::make_unique<Rig>();
      rig->memory = std::make_unique<SettingsFileMemory>(path);
      QStringList lines;
      {
        const CaughtErrors caught;
        TForm1& f = Make();
        QCOMPARE(SheetShown(f), kStartShown);
        Click(f.TypeRadioGroup->Item(7));
        f.WUpDown->Step(UpDown::Arrow::Down, 8);
        f.close();
        form.reset();
        lines = caught.Lines();
      }
      QVERIFY2(lines.size() == 1, qPrintable(lines.join(" | ")));
      QVERIFY2(lines[0].contains(path) && lines[0].contains("newer version"), qPrintable(lines[0]));
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), newer);
    }
  }

  // Every choice made in one run is there in the next: the controls, the pen and the colour
  // dialog, and the printer's choices handed back to the printer before it is first read.
  void remembersTheLastSheetAcrossRuns() {
    const QString path = Home("config/tagprint/tagprint.ini");
    rig->memory = std::make_unique<SettingsFileMemory>(path);
    TForm1& first = Make();
    QCOMPARE(SheetShown(first), kStartShown);
    QCOMPARE(rig->restored, QList<PrinterChoice>{PrinterChoice{}});

    Click(first.TypeRadioGroup->Item(7));  // Triangle
    first.WUpDown->Step(UpDown::Arrow::Down, 8);
    first.HUpDown->Step(UpDown::Arrow::Up, 20);
    Click(first.HoleCB1);
    rig->colorAnswer = QColor("#336699");
    Click(first.SelectPrintColorButton);
    const PrinterChoice chosen{"studio/card", "A4",     QPageLayout::Landscape, 3,
                               "/srv/sheets", QString()};
    rig->printerChoice = chosen;
    Click(first.PrinterSetupButton);
    // A save remembers its folder, not the printer's choices (the printer reports others now).
    rig->printerChoice = PrinterChoice{"office", "Letter", QPageLayout::Portrait, 1, {}, {}};
    QVERIFY(QDir().mkpath(Home("cuts")));
    rig->savedFile = Home("cuts/tags.svg");
    first.SaveCutFileAction->trigger();
    const QString shown = SheetShown(first);
    QCOMPARE(shown, QString("kind 7, 24 x 84 (1.500 x 5.250), hole 0, Tags Across = 1 / Tags "
                            "Down = 7"));
    // Closed at once after the last change.
    first.close();
    form.reset();

    rig = std::make_unique<Rig>();
    rig->memory = std::make_unique<SettingsFileMemory>(path);
    TForm1& second = Make();
    QCOMPARE(SheetShown(second), shown);
    PrinterChoice restored = chosen;
    restored.saveFolder = Home("cuts");
    QCOMPARE(rig->restored, QList<PrinterChoice>{restored});
    QCOMPARE(rig->pens, QList<QColor>{QColor("#336699")});
    rig->colorAnswer.reset();
    Click(second.SelectPrintColorButton);
    QCOMPARE(rig->presets, QList<QColor>{QColor("#336699")});
    // Nothing was said about it and nothing was printed.
    QVERIFY(rig->boxes.isEmpty());
    QVERIFY(errors.isEmpty());
    QCOMPARE(rig->printer.Count(test::Call::BeginDoc), 0);
  }

  // A first start, and files that are damaged, wrong in every field, too large, unreadable or
  // not a file at all: the window opens as on a first start, with no box, one line on the
  // error stream where the file itself is unusable, and the file is rewritten whole (a folder
  // in its place is left as it is).
  void startsAfreshFromAnUnusableSettingsFile() {
    struct Case {
      const char* name;
      QByteArray contents;  // written as the file, unless `place` puts something else there
      std::function<void(const QString& path)> place;
      int errorLines;
      bool rewritten;
    };
    const QByteArray huge = QByteArray("[General]\nformat=1\nkind=Triangle\n") +
                            QByteArray("width=40\n").repeated(200000);
    const Case cases[] = {
        {"first start", {}, [](const QString&) {}, 0, true},
        {"fields of the wrong form",
         "[General]\nformat=1\nkind=7\nwidth=\" 40\"\nlength=0x40\nhole=no\ncolor=red\n"
         "printer=@Rect(1 2 3 4)\npaper=a, b\norientation=1\ncopies=two\n"
         "sheetFolder=sheets\nsaveFolder=@Variant(\\0\\0\\0\\x7f)\n",
         nullptr, 0, true},
        {"fields out of range",
         "[General]\nformat=1\nkind=Hexagon\nwidth=81\nlength=11\ncolor=#1234567\n"
         "printer=a/b/c\ncopies=1000\n",
         nullptr, 0, true},
        {"fields below range", "[General]\nformat=1\nwidth=7\nlength=-64\ncopies=0\n", nullptr, 0,
         true},
        {"no version", "[General]\nkind=Triangle\nwidth=40\n", nullptr, 1, true},
        {"damaged", QByteArray("[General\nformat=1\nkind=Triangle\n\xff\xfe\x00garbage", 41),
         nullptr, 1, true},
        {"huge", huge, nullptr, 1, true},
        {"a folder in its place", {}, [](const QString& path) { QDir().mkpath(path); }, 1, false},
        {"a link to a device",
         {},
         [](const QString& path) { QFile::link("/dev/zero", path); },
         1,
         true},
        {"unreadable", "[General]\nformat=1\nkind=Triangle\nwidth=40\n",
         [](const QString& path) {
           QFile file(path);
           if (file.open(QIODevice::WriteOnly)) file.write("[General]\nformat=1\nwidth=40\n");
           file.close();
           chmod(QFile::encodeName(path).constData(), 0);
         },
         1, true},
    };
    for (const Case& c : cases) {
      const QString name = c.name;
      const QString path = Home(name + "/tagprint/tagprint.ini");
      QVERIFY(QDir().mkpath(QFileInfo(path).path()));
      if (c.place) {
        c.place(path);
      } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(c.contents) == c.contents.size());
      }
      if (name == "unreadable" && QFile(path).open(QIODevice::ReadOnly)) {
        qInfo("not tried: an unreadable file, as this user reads every file");
        continue;
      }
      rig = std::make_unique<Rig>();
      rig->memory = std::make_unique<SettingsFileMemory>(path);
      QStringList lines;
      {
        const CaughtErrors caught;
        Make();
        lines = caught.Lines();
      }
      QVERIFY2(SheetShown(*form) == kStartShown, qPrintable(name + ": " + SheetShown(*form)));
      QVERIFY2(rig->restored == QList<PrinterChoice>{PrinterChoice{}}, c.name);
      QVERIFY2(rig->pens.isEmpty() && rig->boxes.isEmpty() && errors.isEmpty(), c.name);
      QVERIFY2(lines.size() == c.errorLines, qPrintable(name + ": " + lines.join(" | ")));
      if (c.errorLines > 0) QVERIFY2(lines[0].contains(path), qPrintable(lines[0]));
      if (c.rewritten) {
        const QFileInfo info(path);
        QVERIFY2(info.isFile() && !info.isSymLink() && info.size() < 1000, c.name);
        const SheetMemory::Stored stored = rig->memory->Load();
        QVERIFY2(stored.state == SheetMemory::Stored::State::Read, c.name);
        QVERIFY2(stored.values == LastSheetValues(LastSheet{}), c.name);
      } else {
        QVERIFY2(QFileInfo(path).isDir(), c.name);
      }
      form.reset();
    }
  }

  // Two windows of two processes saving at the same moment leave one whole file, the sheet of
  // one of them, and every read in between finds a whole sheet.
  void twoProcessesSavingAtOnceLeaveOneWholeFile() {
    const QString path = Home("tagprint/tagprint.ini");
    QProcess writers[2];
    for (int n = 0; n < 2; ++n)
      writers[n].start(TAGPRINT_SETTINGS_WRITER, {path, QString::number(n + 1), "150"});
    SettingsFileMemory memory(path);
    int reads = 0;
    const auto wholeSheet = [&](const char* when) {
      const SheetMemory::Stored stored = memory.Load();
      if (stored.state == SheetMemory::Stored::State::Nothing) return true;
      const std::optional<LastSheet> sheet = stored.state == SheetMemory::Stored::State::Read
                                                 ? ReadLastSheet(stored.values)
                                                 : std::nullopt;
      ++reads;
      const bool whole = sheet && (sheet->kind == 1 || sheet->kind == 2) &&
                         sheet->printer.printer == QString("writer%1").arg(sheet->kind) &&
                         sheet->color == QColor(sheet->kind, sheet->kind, sheet->kind) &&
                         sheet->printer.saveFolder.size() == 3001;
      if (!whole) qWarning("%s: %s", when, qPrintable(stored.why));
      return whole;
    };
    while (writers[0].state() != QProcess::NotRunning ||
           writers[1].state() != QProcess::NotRunning) {
      QVERIFY(wholeSheet("while writing"));
      QTest::qWait(1);
    }
    for (QProcess& writer : writers) {
      QCOMPARE(writer.error(), QProcess::UnknownError);  // started, and ended by itself
      QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
      QCOMPARE(writer.exitCode(), 0);
    }
    QVERIFY(wholeSheet("at the end"));
    QVERIFY2(reads > 20, qPrintable(QString::number(reads)));
    // Neither the file written beside it nor the lock is left behind.
    QCOMPARE(QDir(Home("tagprint")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"tagprint.ini"});
  }

  // With no printer set up, the folder the user chose for the sheets after one could not be
  // saved is remembered as soon as it is chosen.
  void aFolderChosenForSheetsIsRemembered() {
    rig->memory = std::make_unique<SettingsFileMemory>(Home("tagprint/tagprint.ini"));
    rig->sheetFolder = "/home/ann/Documents";
    rig->sheetFile = "/home/ann/Documents/tagprint-sheet.pdf";  // not there: not made
    rig->printerChoice =
        PrinterChoice{{}, "Letter", QPageLayout::Portrait, 0, rig->sheetFolder, {}};
    TForm1& f = Make();
    rig->printer.failEndDoc = true;
    rig->onFolder = [&] {
      rig->printer.failEndDoc = false;
      rig->printer.docOpen = false;  // the failed document was dropped
      rig->sheetFolder = "/media/ann/card";
      rig->sheetFile = "/media/ann/card/tagprint-sheet.pdf";
      rig->printerChoice->sheetFolder = rig->sheetFolder;
      return true;
    };
    Click(f.PrintButton);
    QCOMPARE(rig->folderQuestions.size(), 1);
    form.reset();
    const std::optional<LastSheet> stored = ReadLastSheet(rig->memory->Load().values);
    QVERIFY(stored.has_value());
    QCOMPARE(stored->printer.sheetFolder, QString("/media/ann/card"));
  }

  // Start afresh forgets the remembered sheet (not the printer's scale corrections beside it)
  // and puts the window, the pen and the printer back as a first start has them.
  void startAfreshForgetsTheSheet() {
    const QString path = Home("tagprint/tagprint.ini");
    const QString corrections = Home("tagprint/corrections.ini");
    rig->memory = std::make_unique<SettingsFileMemory>(path);
    SheetMemory& memory = *rig->memory;
    LastSheet sheet;
    sheet.kind = 6;
    sheet.width = 20;
    sheet.hole = false;
    sheet.color = QColor("#800000");
    sheet.printer.printer = "studio";
    QCOMPARE(memory.Save(LastSheetValues(sheet)), QString());
    {
      QFile file(corrections);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("[studio]\nscaleX=1.006\n");
    }
    TForm1& f = Make();
    QCOMPARE(SheetShown(f).left(39), QString("kind 6, 20 x 64 (1.250 x 4.000), hole 0"));

    QVERIFY(f.PrintMenuButton->menu()->actions().contains(f.StartAfreshAction));
    // The system's printer, which the window goes back to, has a correction: the status bar
    // says so at once.
    rig->corrected = "corrected: +0.4 mm, 100.6 %";
    QVERIFY(GiveWords(f, "To: Ann"));
    f.StartAfreshAction->trigger();
    QCOMPARE(f.StatusBar1->Panel(0)->text(), rig->corrected);
    QCOMPARE(SheetShown(f), kStartShown);
    QCOMPARE(rig->pens, (QList<QColor>{QColor("#800000"), QColor(Qt::black)}));
    QCOMPARE(rig->restored.size(), 2);
    QCOMPARE(rig->restored.last(), PrinterChoice{});
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(corrections));
    QVERIFY(rig->boxes.isEmpty());
    QVERIFY(errors.isEmpty());
    // No words either: the sheet previewed now is the start's, without the words given before.
    f.PreviewAction->trigger();
    QCOMPARE(rig->preview.Count(test::Call::BeginDoc), 1);
    QVERIFY(rig->preview.canvas.texts.empty());
    // Nothing is stored until the next choice; then the start with that choice.
    f.close();
    QVERIFY(!QFileInfo::exists(path));
    f.WUpDown->Step(UpDown::Arrow::Up, 1);
    form.reset();
    LastSheet expected;
    expected.width = 33;
    QCOMPARE(ReadLastSheet(memory.Load().values), std::optional<LastSheet>(expected));
  }

  // The arrow beside Print offers preview and files; none of them prints, logs or leaves the
  // main screen, and Print itself still prints on a click.
  void printMenuPreviewsAndSavesWithoutPrinting() {
    TForm1& f = Make();
    QStringList texts;
    for (QAction* a : f.PrintMenuButton->menu()->actions())
      if (!a->isSeparator()) texts << a->text();
    QCOMPARE(
        texts,
        QStringList({"&Print", "Pre&view...", "Save as P&DF...", "Save for a &cutting machine...",
                     "Save as PN&G...", "&Words on the tags...", "&Marks for a cutting machine...",
                     "&Fill and outline...", "Check the printer's &scale...", "Start &afresh"}));
    // The same four keys on every desktop (this platform has no standard Save As key), shown
    // in the menu.
    const QList<QKeySequence> keys = {QKeySequence("Ctrl+P"), QKeySequence("Ctrl+Shift+P"),
                                      QKeySequence("Ctrl+S"), QKeySequence("Ctrl+Shift+S")};
    const QList<QAction*> actions = {f.PrintAction, f.PreviewAction, f.SavePdfAction,
                                     f.SaveCutFileAction};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(actions[i]->shortcut(), keys[i]);
      QVERIFY(f.PrintMenuButton->menu()->actions().contains(actions[i]));
    }
    f.TypeRadioGroup->SetItemIndex(6);  // Scalloped
    QFile::remove(DriveC() + "/_~Quorvel.Txt");

    // Typed with the focus on a control, as a user does.
    QTest::keyClick(f.WEdit, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);  // preview
    QTest::keyClick(f.WEdit, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(f.HoleCB1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);

    QCOMPARE(rig->previews, 1);
    QCOMPARE(rig->saves, QList({TForm1Seams::SaveAs::Pdf, TForm1Seams::SaveAs::CutFile}));
    // Three whole sheets of the selected kind on the preview's device, none on the printer.
    QCOMPARE(rig->preview.Count(test::Call::BeginDoc), 3);
    QCOMPARE(rig->preview.Count(test::Call::EndDoc), 3);
    QVERIFY(rig->preview.Count(test::Call::ArcCall) > 0);
    QCOMPARE(rig->printer.Count(test::Call::BeginDoc), 0);
    QVERIFY(!QFile::exists(DriveC() + "/_~Quorvel.Txt"));
    QVERIFY(!f.ContinueButton->isVisible());
    QVERIFY(f.InfoRichEdit->isVisible());
    QVERIFY(errors.isEmpty());
    // Each save names its file; a cancelled one says nothing.
    QCOMPARE(rig->boxes, QStringList({"The sheet has been saved as a PDF file:\n"
                                      "/home/ann/Documents/tag sheet 1.svg",
                                      "The sheet has been saved for a cutting machine:\n"
                                      "/home/ann/Documents/tag sheet 1.svg"}));
    QCOMPARE(rig->kinds, QList<TForm1Seams::BoxKind>(2, TForm1Seams::BoxKind::Information));
    rig->savedFile.clear();
    QTest::keyClick(f.WEdit, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(rig->saves.size(), 3);
    QCOMPARE(rig->boxes.size(), 2);

    // Print in the preview: the window's own Print once the preview is closed.
    rig->printFromPreview = true;
    QTest::keyClick(f.WEdit, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(rig->previews, 2);
    QCOMPARE(rig->printer.Count(test::Call::EndDoc), 1);
    QVERIFY(f.ContinueButton->isVisible() && f.AdRE->isVisible());
    QVERIFY(QFile::exists(DriveC() + "/_~Quorvel.Txt"));
    Click(f.ContinueButton);
    rig->nowMs += 1000;  // keys within a second of Continue reach nothing

    QTest::keyClick(&f, Qt::Key_P, Qt::ControlModifier);  // Print, as the button
    QCOMPARE(rig->printer.Count(test::Call::BeginDoc), 2);
    QVERIFY(f.ContinueButton->isVisible());
  }

  // Every entry of the Print arrow's menu can be had by keyboard alone, since the arrow takes
  // no focus: a key of its own that works anywhere in the window, and a letter underlined while
  // the menu is open. No key is shared with another action of the window, and no letter with
  // another entry: a shared key does nothing at all, a shared letter only moves between its
  // entries.
  void everyPrintMenuEntryHasAKeyAndALetter() {
    TForm1& f = Make();
    QStringList keys;
    for (const QAction* a : f.actions()) {
      if (a->shortcut().isEmpty()) continue;
      const QString key = a->shortcut().toString();
      QVERIFY2(!keys.contains(key), qPrintable(key + " is taken twice"));
      keys << key;
    }
    QStringList texts;
    for (QAction* a : f.PrintMenuButton->menu()->actions()) {
      if (a->isSeparator()) continue;
      texts << a->text();
      QVERIFY2(!a->shortcut().isEmpty(), qPrintable(a->text()));
      QVERIFY2(f.actions().contains(a), qPrintable(a->text()));  // not only in the open menu
      QVERIFY2(a->text().contains('&'), qPrintable(a->text()));
    }
    QCOMPARE(SharedLetters(texts), QString());
  }

  // The newer entries' keys reach them with the focus on any of the main screen's controls,
  // including those that take keys of their own (the size boxes, the text box), and start
  // nothing else.
  void printMenuKeysWorkFromEveryControl_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("started");
    const QString started =
        "sheets 0, previews 0, saves %1, scale checks %2, words dialogs %3, fresh starts %4, "
        "marks dialogs %5, fill dialogs %6";
    QTest::newRow("words") << "WordsAction"
                           << "Ctrl+T" << started.arg(0).arg(0).arg(5).arg(0).arg(0).arg(0);
    QTest::newRow("marks") << "MarksAction"
                           << "Ctrl+M" << started.arg(0).arg(0).arg(0).arg(0).arg(5).arg(0);
    QTest::newRow("fill") << "FillAction"
                          << "Ctrl+F" << started.arg(0).arg(0).arg(0).arg(0).arg(0).arg(5);
    QTest::newRow("save as png") << "SavePngAction"
                                 << "Ctrl+E" << started.arg(5).arg(0).arg(0).arg(0).arg(0).arg(0);
    QTest::newRow("scale check") << "CheckScaleAction"
                                 << "Ctrl+K" << started.arg(0).arg(5).arg(0).arg(0).arg(0).arg(0);
    QTest::newRow("start afresh") << "StartAfreshAction"
                                  << "Ctrl+Shift+N"
                                  << started.arg(0).arg(0).arg(0).arg(5).arg(0).arg(0);
  }

  void printMenuKeysWorkFromEveryControl() {
    QFETCH(QString, action);
    QFETCH(QString, key);
    QFETCH(QString, started);
    TForm1& f = Make();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    WordsDialogWatch words;
    auto* entry = f.findChild<QAction*>(action);
    QVERIFY(entry != nullptr);
    QVERIFY(f.PrintMenuButton->menu()->actions().contains(entry));
    QCOMPARE(entry->shortcut(), QKeySequence(key));
    for (QWidget* w :
         QList<QWidget*>{f.WEdit, f.HEdit, f.InfoRichEdit, f.HoleCB1, f.TypeRadioGroup->Item(0)}) {
      w->setFocus();
      QTest::keySequence(w, QKeySequence(key));
      // Back from a dialog, as the desktop brings the user before the next key.
      f.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&f));
    }
    QCOMPARE(Started(words), started);
    QVERIFY(errors.isEmpty());
    QVERIFY(!f.ContinueButton->isVisible());
  }

  // While a sheet prints, nothing of the Print menu can start over it, by key or by menu: no
  // second sheet, preview or save, no words, scale check or fresh start under the panel. After
  // Continue every key works again.
  void printMenuRestsOnThePrintingScreen() {
    TForm1& f = Make();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    WordsDialogWatch words;
    QTest::keyClick(f.WEdit, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(f.ContinueButton->isVisible());
    for (const QAction* a : f.PrintMenuButton->menu()->actions())
      if (!a->isSeparator()) QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    const QString printing = Started(words);
    for (const QString& key : kPrintMenuKeys) {
      for (QWidget* w : QList<QWidget*>{f.ContinueButton, f.AdRE}) {
        w->setFocus();
        QTest::keySequence(w, QKeySequence(key));
        QVERIFY2(Started(words) == printing, qPrintable(key + " on " + w->objectName()));
      }
    }
    QTest::keyClick(f.ContinueButton, Qt::Key_Return);
    rig->nowMs += 1000;  // keys within a second of Continue reach nothing
    for (const QString& key : kPrintMenuKeys) {
      const QString before = Started(words);
      f.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&f));
      f.WEdit->setFocus();
      QTest::keySequence(f.WEdit, QKeySequence(key));
      QVERIFY2(Started(words) != before, qPrintable(key));
    }
    QVERIFY(f.ContinueButton->isVisible());  // Ctrl+P, the last, printed again
    QVERIFY(errors.isEmpty());
  }

  // The words given in their dialog go on every sheet Print, the preview and Save as PDF make,
  // and not into a cut file, whose save says so.
  void wordsFromTheirDialogGoOnSheetsButNotIntoCutFiles() {
    TForm1& f = Make();
    f.TypeRadioGroup->SetItemIndex(0);  // Standard: 10 tags on the recording printer
    bool found = false;
    QTimer::singleShot(0, [&found] {
      auto* dialog = qobject_cast<WordsDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      found = true;
      dialog->Line1Edit->setText("To:");
      dialog->Line2Edit->setText("From:");
      dialog->accept();
    });
    f.findChild<QAction*>("WordsAction")->trigger();
    QVERIFY(found);
    QVERIFY(errors.isEmpty());
    const std::vector<std::string> tenTags = [] {
      std::vector<std::string> lines;
      for (int i = 0; i < 10; ++i) lines.insert(lines.end(), {"To:", "From:"});
      return lines;
    }();
    f.SavePdfAction->trigger();
    QVERIFY(rig->preview.canvas.texts == tenTags);
    f.SaveCutFileAction->trigger();
    QVERIFY(rig->preview.canvas.texts == tenTags);  // nothing more
    QVERIFY(rig->boxes.last().endsWith(WindowTexts::CutFileWithoutWords()));
    f.PrintAction->trigger();
    QVERIFY(rig->printer.canvas.texts == tenTags);
    QVERIFY(errors.isEmpty());
  }

  // Words that do not fit are refused as Print is pressed, saying which line and how long it
  // may be, and the printing screen never comes up to wait for a sheet that is not printed.
  void wordsThatDoNotFitNeverLeaveThePrintingScreenUp() {
    TForm1& f = Make();
    f.TypeRadioGroup->SetItemIndex(0);
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<WordsDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      dialog->Line1Edit->setText(QString(150, 'W'));
      dialog->accept();
    });
    f.findChild<QAction*>("WordsAction")->trigger();
    QVERIFY(errors.isEmpty());
    for (QAction* print : {f.PrintAction, f.PrintAction}) {  // and again, as an impatient user
      print->trigger();
      QApplication::processEvents();
      QVERIFY(!f.ContinueButton->isVisible());
      QVERIFY(f.PrintButton->isVisible());
    }
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors.value(0).contains("(every tag) does not fit the tag even at 6 pt: it is "),
             qPrintable(errors.value(0)));
    QVERIFY2(errors.value(0).contains("a line of this tag may be "), qPrintable(errors.value(0)));
    QVERIFY2(errors.value(0).endsWith(WindowTexts::NothingPrinted()), qPrintable(errors.value(0)));
    QVERIFY(rig->printer.canvas.texts.empty());
  }

  // The preview as the window opens it, on a printer that writes PDF files: it offers what
  // one sheet needs (zoom, the whole page, Print, Close) and nothing that would make its page
  // differ from the printer's, opens with its whole toolbar and the whole page in view on the
  // screen, and draws the outlines at least a screen pixel wide in their full colour. Its
  // Print closes it and answers that Print was chosen; Close answers that it was not.
  void previewShowsOnlyWhatPrintSends() {
    QTemporaryDir folder;
    SheetPrinter device;
    device.UsePdfFile(folder.filePath("sheet.pdf"), 600);
    device.SetPenColor(QColor(255, 0, 255));
    TForm1Seams seams = MakeDesktopSeams(device);

    struct Seen {
      QStringList offered;  // the toolbar's actions
      bool extension = true;
      bool fitsScreen = false;
      QSize size;
      QRect room;
      int fullColour = 0;  // pixels of the pen's own colour on screen
    };
    std::optional<Seen> seen;
    QString closeWith;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible() || seen) return;
      QApplication::processEvents();
      Seen s;
      auto* bar = dialog->findChild<QToolBar*>();
      for (QAction* a : bar->actions())
        if (a->isVisible() && !a->isSeparator()) s.offered << a->text().remove('&');
      auto* more = bar ? bar->findChild<QToolButton*>("qt_toolbar_ext_button") : nullptr;
      s.extension = more == nullptr || more->isVisible();
      s.size = dialog->size();
      s.room = dialog->screen()->availableGeometry();
      s.fitsScreen = s.room.contains(dialog->frameGeometry());
      auto* view = dialog->findChild<QGraphicsView*>();
      const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
          s.fullColour += (shot.pixel(x, y) & 0xffffff) == 0xff00ff;
      seen = s;
      const QString answer = closeWith;
      for (QAction* a : bar->actions())
        if (a->text().remove('&') == answer) a->trigger();
    });
    poll.start();
    const auto job = [&](PrinterDevice& page) {
      PrinterMetrics metrics;
      HoleBox hole;
      SheetSettings settings;
      RunSheetJob(page, metrics, settings, hole);
    };
    closeWith = "Close";
    QVERIFY(!seams.previewSheet(nullptr, job));
    QVERIFY(seen.has_value());
    QCOMPARE(seen->offered, QStringList({"Zoom in", "Zoom out", "Whole page", "Print", "Close"}));
    QVERIFY2(!seen->extension, "the toolbar is cut");
    QVERIFY(seen->fitsScreen);
    // Most of the screen's height, where a Letter page fits whole.
    QVERIFY2(seen->size.height() >= seen->room.height() * 3 / 4,
             qPrintable(QString("%1 of %2").arg(seen->size.height()).arg(seen->room.height())));
    // Ten 4 by 2 inch outlines, some 1000 pixels of them even on a small page.
    QVERIFY2(seen->fullColour > 1000, qPrintable(QString::number(seen->fullColour)));
    QVERIFY(!QFile::exists(folder.filePath("sheet.pdf")));  // shown, not written
    seen.reset();
    closeWith = "Print";
    QVERIFY(seams.previewSheet(nullptr, job));
    QVERIFY(!QFile::exists(folder.filePath("sheet.pdf")));  // the window prints, not the preview
  }

  // The Save dialogs as the window opens them: a name typed without an ending gets the
  // format's; the next dialog opens in the folder of the last save that succeeded, not in one
  // where the file could not be written.
  void saveDialogAddsTheEndingAndKeepsAGoodFolder() {
    QTemporaryDir good;
    SheetPrinter device;
    device.UsePdfFile(good.filePath("unused.pdf"), 600);
    TForm1Seams seams = MakeDesktopSeams(device);
    const auto job = [](PrinterDevice& page) {
      PrinterMetrics metrics;
      HoleBox hole;
      RunSheetJob(page, metrics, SheetSettings(), hole);
    };
    // Answers the next Save dialog with `name` (a path), after noting the folder it opened in.
    QString openedIn;
    QString typedName;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      auto* typed = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
      if (typed == nullptr || !dialog->isVisible() || typedName.isEmpty()) return;
      openedIn = dialog->directory().absolutePath();
      // Typed as a whole path into the name box, as a user may.
      typed->setText(std::exchange(typedName, QString()));
      static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    });
    poll.start();
    const auto answer = [&](const QString& name) { typedName = name; };

    struct Case {
      TForm1Seams::SaveAs what;
      const char* typed;
      const char* saved;
      QByteArray head;
    };
    for (const Case& c : {Case{TForm1Seams::SaveAs::Pdf, "mytags", "mytags.pdf", "%PDF-"},
                          Case{TForm1Seams::SaveAs::CutFile, "mytags", "mytags.svg", "<?xml"},
                          Case{TForm1Seams::SaveAs::CutFile, "plan.dxf", "plan.dxf", "999"}}) {
      answer(good.filePath(c.typed));
      QCOMPARE(seams.saveSheet(nullptr, c.what, job), good.filePath(c.saved));
      QFile saved(good.filePath(c.saved));
      QVERIFY2(saved.open(QIODevice::ReadOnly), c.saved);
      QCOMPARE(saved.read(c.head.size()), c.head);
    }
    QVERIFY(!QFile::exists(good.filePath("mytags")));

    // A save into another folder that fails while the sheet is written: that folder is not
    // proposed again.
    QVERIFY(QDir(good.path()).mkdir("other"));
    answer(good.filePath("other/failed.pdf"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             seams.saveSheet(nullptr, TForm1Seams::SaveAs::Pdf, [](PrinterDevice&) {
                               throw std::runtime_error("No space left on device");
                             }));
    answer(good.filePath("again.pdf"));
    QCOMPARE(seams.saveSheet(nullptr, TForm1Seams::SaveAs::Pdf, job), good.filePath("again.pdf"));
    QCOMPARE(openedIn, QDir(good.path()).absolutePath());
  }

  void printsTheSelectedKind_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("log");
    const char* names[] = {"Standard",     "Rounded Corners", "Curved Ends", "Bow Tie",
                           "Rectangle",    "Oval/Circle",     "Scalloped",   "Triangle",
                           "Southwestern", "Tapered"};
    for (int i = 0; i < 10; ++i) {
      QTest::newRow(names[i]) << i << names[i]
                              << (i == 2 || i == 3 ? "Temp/_~Quorvel.Txt" : "_~Quorvel.Txt");
    }
  }

  void printsTheSelectedKind() {
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, log);
    TForm1& f = Make();
    Click(f.TypeRadioGroup->Item(index));
    QCOMPARE(f.TypeRadioGroup->ItemIndex(), index);
    Click(f.HoleCB1);  // unticked: no arcs of holes, read while the sheet is drawn
    Click(f.PrintButton);
    const QList<QByteArray> lines = ReadLog(log).split('\n');
    QVERIFY2(lines.size() > 2, qPrintable(log));
    QCOMPARE(lines[1], name.toLatin1() + "\r");
    // The kinds built on ellipses draw arcs of their own; the others draw none at all.
    const bool ellipses = index == 1 || index == 2 || index == 3 || index == 5 || index == 6;
    QCOMPARE(rig->printer.Count(test::Call::ArcCall) > 0, ellipses);
  }

  void noKindSelectedPrintsNothing() {
    TForm1& f = Make();
    f.TypeRadioGroup->SetItemIndex(-1);
    QCOMPARE(f.TypeRadioGroup->ItemIndex(), -1);
    const auto before = Shown(f);
    Click(f.PrintButton);
    QCOMPARE(Shown(f), before);
    QCOMPARE(rig->draws, 1);  // only the one of start-up
    QVERIFY(rig->printer.canvas.calls.empty());
    QVERIFY(!QFile::exists(DriveC() + "/_~Quorvel.Txt"));
    QVERIFY(errors.isEmpty());
  }

  // A size of which not one tag fits the page: Print, the preview and both saves refuse it
  // with why and what the page allows, before the printing screen, the printer, a file or the
  // log. (A5 less quarter-inch margins at 300 dpi: 1598 by 2330 dots, 5.327 by 7.767 in.)
  void sheetWithoutATagIsRefused_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("error");
    const QString length =
        "No tag fits on Test Printer: the length (8.000 in) is more than the printable area's "
        "width (5.327 in).";
    QTest::newRow("Print button") << "button" << 2330 << length + " Nothing was printed.";
    QTest::newRow("Print key") << "Ctrl+P" << 2330 << length + " Nothing was printed.";
    QTest::newRow("preview") << "Ctrl+Shift+P" << 2330 << length + " There is nothing to preview.";
    QTest::newRow("PDF") << "Ctrl+S" << 2330 << length + " Nothing was saved.";
    QTest::newRow("cut file") << "Ctrl+Shift+S" << 2330 << length + " Nothing was saved.";
    QTest::newRow("both ways") << "button" << 500
                               << "No tag fits on Test Printer: the length (8.000 in) is more than "
                                  "the printable area's width (5.327 in) and the width (2.000 in) "
                                  "is more than the printable area's height (1.667 in). Nothing "
                                  "was printed.";
  }

  void sheetWithoutATagIsRefused() {
    QFETCH(QString, action);
    QFETCH(int, height);
    QFETCH(QString, error);
    rig->printer.width = 1598;
    rig->printer.height = height;
    TForm1& f = Make();
    while (f.HUpDown->Position() < kLengthMax) Click(f.HUpDown->UpArrow());
    QCOMPARE(f.TagsAcrossEdit->text(), QString("Tags Across = 0"));
    const auto before = Shown(f);

    if (action == "button")
      Click(f.PrintButton);
    else
      QTest::keySequence(f.WEdit, QKeySequence(action));

    QCOMPARE(errors, QStringList{error});
    QCOMPARE(Shown(f), before);
    QCOMPARE(rig->draws, 1);  // only the one of start-up
    QVERIFY(rig->printer.canvas.calls.empty());
    QVERIFY(rig->preview.canvas.calls.empty());
    QCOMPARE(rig->previews + int(rig->saves.size()), 0);
    QVERIFY(!QFile::exists(DriveC() + "/_~Quorvel.Txt"));
    QVERIFY(rig->boxes.isEmpty());

    // Short enough for one tag across, the same sheet prints.
    if (height < 600) return;
    while (f.TagsAcrossEdit->text() == "Tags Across = 0") Click(f.HUpDown->DownArrow());
    QCOMPARE(f.HEdit->text(), QString("5.312"));
    Click(f.PrintButton);
    QCOMPARE(rig->printer.Count(test::Call::EndDoc), 1);
  }

  void continueRestoresTheMainScreenAndTheSettings() {
    TForm1& f = Make();
    Click(f.TypeRadioGroup->Item(4));
    Click(f.HoleCB1);
    Click(f.WUpDown->UpArrow());
    const auto before = Shown(f);

    Click(f.PrintButton);
    QVERIFY(Shown(f) != before);
    Click(f.ContinueButton);

    QCOMPARE(Shown(f), before);
    QCOMPARE(f.TypeRadioGroup->ItemIndex(), 4);
    QVERIFY(!f.HoleCB1->isChecked());
    QCOMPARE(f.WEdit->text(), QString("2.062"));
  }

  // The window keeps its designed size: it can be made neither smaller, where the status bar
  // would cover the controls, nor larger; the panel reaches down to Continue.
  void windowKeepsItsSizeAndThePanelReachesContinue() {
    TForm1& f = Make();
    for (const QSize asked : {QSize(700, 480), QSize(300, 200)}) {
      f.resize(asked);
      QCOMPARE(f.size(), QSize(592, 413));
    }
    QCOMPARE(f.minimumSize(), QSize(592, 413));
    QCOMPARE(f.maximumSize(), QSize(592, 413));
    QCOMPARE(f.StatusBar1->geometry(), QRect(0, 394, 592, 19));

    Click(f.PrintButton);
    QCOMPARE(f.AdRE->geometry(), QRect(0, 0, 592, 368));
    QCOMPARE(f.AdRE->geometry().bottom() + 1, f.ContinueButton->y());
  }

  void eachMessageShowsInItsColour_data() {
    const QString site = MakerSiteAddress;
    QTest::addColumn<int>("k");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QStringList>("own");
    QTest::newRow("0 red") << 0 << QColor(255, 0, 0)
                           << QStringList{"Visit " + site + "/snugform/snugform.htm",
                                          "to learn about \"Snugform - Volume 1 Template "
                                          "Printing\" cdrom",
                                          "and about the 30 box templates all of which are "
                                          "sizeable",
                                          "as easily as this sheet of tags.", ""};
    QTest::newRow("1 black") << 1 << QColor(0, 0, 0)
                             << QStringList{"Visit " + site + "/sheets/sheets.htm",
                                            "to learn about Bramblewick sheets of rubber",
                                            "over 70 sheets of high quality images.", ""};
    QTest::newRow("2 green") << 2 << QColor(0, 128, 0)
                             << QStringList{"Visit " + site + "/snugform/snugform.htm",
                                            "to learn about \"Snugform - Frames Template "
                                            "Printing\" cdrom",
                                            "and about the 41 frame templates all of which "
                                            "are sizeable",
                                            "as easily as this sheet of tags.", ""};
    QTest::newRow("3 blue") << 3 << QColor(0, 0, 255)
                            << QStringList{"Visit " + site + "/resources/tindledolls.htm",
                                           "",
                                           "Bramblewick presents the Tindle Doll Kit",
                                           "Jointed Dolls, Animals and Fantasy Figures",
                                           "Thousands of combinations",
                                           "Perfect for both beginners and experienced stampers",
                                           "Adults and children can both enjoy the "
                                           "possibilities",
                                           "",
                                           ""};
  }

  void eachMessageShowsInItsColour() {
    QFETCH(int, k);
    QFETCH(QColor, colour);
    QFETCH(QStringList, own);
    TForm1& f = Make();
    rig->nextMessage = k;
    Click(f.PrintButton);

    QCOMPARE(BlockTexts(f.AdRE), own + kClosing);
    QCOMPARE(f.AdRE->font().pointSize(), 16);
    for (QTextBlock b = f.AdRE->document()->begin(); b.isValid(); b = b.next()) {
      for (auto it = b.begin(); !it.atEnd(); ++it)
        QCOMPARE(it.fragment().charFormat().foreground().color(), colour);
    }

    // On screen: glyphs in the message's colour, none in another message's, centred lines
    // on the light blue panel.
    const QImage shot = f.AdRE->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QList<QColor> all = {QColor(255, 0, 0), QColor(0, 0, 0), QColor(0, 128, 0),
                               QColor(0, 0, 255)};
    QMap<QRgb, int> counts;
    int left = shot.width(), right = -1;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb p = shot.pixel(x, y) | 0xff000000;
        ++counts[p];
        if (p == colour.rgb()) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    QCOMPARE(QColor(shot.pixel(2, shot.height() - 3)), QColor(173, 233, 252));
    QVERIFY2(counts.value(colour.rgb()) > 50, "no glyphs in the message's colour");
    for (const QColor& other : all)
      if (other != colour) QCOMPARE(counts.value(other.rgb()), 0);
    QVERIFY(std::abs((left + right) / 2 - shot.width() / 2) < 12);
  }

  // At the design size every line of each message shows whole in the panel above the
  // Continue button, and none of them wraps onto a second row.
  void everyMessageFitsThePanel() {
    TForm1& f = Make();
    for (int k = 0; k < 4; ++k) {
      rig->nextMessage = k;
      Click(f.PrintButton);
      QTextDocument* doc = f.AdRE->document();
      const QRectF panel = f.AdRE->viewport()->rect();
      QCOMPARE(f.AdRE->verticalScrollBar()->value(), 0);
      for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        doc->documentLayout()->blockBoundingRect(b);  // lays the block out
        QVERIFY2(b.layout()->lineCount() == 1, qPrintable(b.text()));
      }
      const QTextBlock last = doc->lastBlock();
      const QRectF lastLine = last.layout()->lineAt(0).rect().translated(last.layout()->position());
      QVERIFY2(panel.contains(lastLine),
               qPrintable(QString("message %1: last line at %2..%3 in a panel of %4")
                              .arg(k)
                              .arg(lastLine.top())
                              .arg(lastLine.bottom())
                              .arg(panel.height())));
      Click(f.ContinueButton);
    }
  }

  // The information text wraps a line only where it is longer than the box, and all of it
  // shows without scrolling.
  void informationTextWrapsOnlyWhereForced() {
    TForm1& f = Make();
    QTextDocument* doc = f.InfoRichEdit->document();
    const qreal room = doc->textWidth() - 2 * doc->documentMargin();
    const QFontMetricsF metrics(f.InfoRichEdit->font());
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      doc->documentLayout()->blockBoundingRect(b);
      // Blanks at a line's end hang past the edge; they never force a wrap.
      const qreal natural = metrics.horizontalAdvance(b.text().trimmed());
      const QTextLayout* layout = b.layout();
      if (natural <= room)
        QVERIFY2(layout->lineCount() == 1,
                 qPrintable(QString("%1 of %2: %3").arg(natural).arg(room).arg(b.text())));
      // A wrapped line leaves no single word alone on its last row.
      const QTextLine row = layout->lineAt(layout->lineCount() - 1);
      QVERIFY2(layout->lineCount() == 1 ||
                   b.text().mid(row.textStart(), row.textLength()).trimmed().contains(' '),
               qPrintable(b.text()));
    }
    QVERIFY2(doc->size().height() <= f.InfoRichEdit->viewport()->height(),
             qPrintable(QString("%1 of %2")
                            .arg(doc->size().height())
                            .arg(f.InfoRichEdit->viewport()->height())));
  }

  void everyPrintDrawsAFreshMessage() {
    TForm1& f = Make();
    rig->nextMessage = 1;
    Click(f.PrintButton);
    QCOMPARE(rig->draws, 2);
    QVERIFY(f.AdRE->toPlainText().contains("sheets of rubber"));
    Click(f.ContinueButton);
    rig->nextMessage = 3;
    const auto main = Shown(f);
    Click(f.PrintButton);
    QCOMPARE(rig->draws, 3);
    QVERIFY(Shown(f) != main);
    QVERIFY(f.AdRE->toPlainText().contains("Tindle Doll Kit"));
    QCOMPARE(rig->printer.Count(test::Call::EndDoc), 2);
  }

  void sheetInAFileSaysWhere() {
    TForm1& f = Make();
    rig->sheetFile = "/home/ann/Documents/tagprint-sheet.pdf";
    Click(f.PrintButton);
    QCOMPARE(rig->boxes.size(), 1);
    QVERIFY(rig->boxes[0].contains("/home/ann/Documents/tagprint-sheet.pdf"));
    QCOMPARE(rig->kinds, QList{TForm1Seams::BoxKind::Information});
    // A sheet that failed says nothing of a file.
    rig->printer.failEndDoc = true;
    Click(f.PrintButton);
    QCOMPARE(rig->boxes.size(), 1);
    QCOMPARE(errors.size(), 1);
  }

  // With no printer set up and a sheets' folder that takes no file: the failure offers another
  // folder; chosen, the same sheet goes there at once, and so do later ones; declined, nothing
  // more is said. With a printer, a failure is the usual error.
  void unwritableSheetFolderOffersAnother() {
    rig->sheetFolder = "/home/ann/Documents";
    rig->sheetFile = "/home/ann/Documents/tagprint-sheet.pdf";  // not there: not made
    TForm1& f = Make();
    rig->boxes.clear();  // the notice at start
    rig->printer.failEndDoc = true;
    rig->onFolder = [&] {
      // Only one offer is expected; a second would start the same loop again.
      if (!rig->folderQuestions.isEmpty() && rig->folderQuestions.size() > 1) return false;
      rig->printer.failEndDoc = false;
      rig->printer.docOpen = false;  // the failed document was dropped
      rig->sheetFolder = "/media/ann/card";
      rig->sheetFile = "/media/ann/card/tagprint-sheet.pdf";
      return true;
    };
    Click(f.PrintButton);
    QCOMPARE(rig->folderQuestions.size(), 1);
    QVERIFY(rig->folderQuestions[0].contains("The printer refused the document"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE(rig->printer.Count(test::Call::EndDoc), 1);
    QCOMPARE(rig->boxes, QStringList{"The sheet has been saved as a PDF file:\n"
                                     "/media/ann/card/tagprint-sheet.pdf"});

    Click(f.ContinueButton);
    rig->printer.failEndDoc = true;
    rig->onFolder = [&] {
      rig->printer.docOpen = false;
      return false;
    };
    Click(f.PrintButton);
    QCOMPARE(rig->folderQuestions.size(), 2);
    QVERIFY(errors.isEmpty());
    QCOMPARE(rig->boxes.size(), 1);
    QVERIFY(f.AdRE->isVisible());  // the printing screen, as after any failed sheet

    Click(f.ContinueButton);
    rig->sheetFolder.clear();
    rig->sheetFile.clear();
    Click(f.PrintButton);
    QCOMPARE(rig->folderQuestions.size(), 2);
    QVERIFY(errors.value(0).contains("The printer refused the document"));
    QCOMPARE(errors.size(), 1);
  }

  void handlerErrorIsShownAndTheWindowCarriesOn_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("endDocs");
    QTest::newRow("printer refuses") << 0 << true << "The printer refused the document" << 0;
    // Curved Ends logs into a Temp folder that this drive lacks: printed, then the error.
    QTest::newRow("no log folder")
        << 2 << false << "No such file or directory. Nothing was saved. The sheet itself is done"
        << 1;
  }

  void handlerErrorIsShownAndTheWindowCarriesOn() {
    QFETCH(int, kind);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    QFETCH(int, endDocs);
    QVERIFY(QDir(DriveC() + "/Temp").removeRecursively());
    TForm1& f = Make();
    rig->printer.failEndDoc = refused;
    Click(f.TypeRadioGroup->Item(kind));
    Click(f.PrintButton);

    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(message), qPrintable(errors[0]));
    QCOMPARE(rig->printer.Count(test::Call::EndDoc), endDocs);
    QVERIFY(f.isVisible());
    QVERIFY(f.AdRE->isVisible());  // still on the printing screen
    Click(f.ContinueButton);
    QVERIFY(f.InfoRichEdit->isVisible());
    QVERIFY(!f.AdRE->isVisible());
    Click(f.WUpDown->UpArrow());
    QCOMPARE(f.WEdit->text(), QString("2.062"));
  }

  void activationErrorIsShownAndTheWindowCarriesOn() {
    TForm1& f = Make();
    rig->pathFails = true;
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&f);
    QCOMPARE(errors, QStringList{"The program's own path cannot be read."});
    QVERIFY(f.isVisible());
    QVERIFY(!f.CloseTimer->isActive());
  }

  // With no printer set up: one notice before the window opens, the counts of the PDF page,
  // and every sheet a new file that the message after it names; an earlier file is kept.
  void withNoPrinterEachSheetIsANewPdfFile() {
    QTemporaryDir folder;
    QFile earlier(folder.filePath("tagprint-sheet.pdf"));
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("an earlier sheet") > 0);
    earlier.close();
    SheetPrinter device;
    device.UseSheetFolder(folder.path());
    const TForm1Seams desktop = MakeDesktopSeams(device);
    TForm1Seams seams = rig->Seams();
    seams.printer = desktop.printer;
    seams.sheetFile = desktop.sheetFile;
    seams.noPrinterFolder = desktop.noPrinterFolder;
    form = std::make_unique<TForm1>(seams);
    QCOMPARE(rig->boxes.size(), 1);  // before the window is shown
    QCOMPARE(rig->kinds, QList{TForm1Seams::BoxKind::Information});
    QVERIFY2(rig->boxes[0].contains("No printer is set up") && rig->boxes[0].contains("PDF file") &&
                 rig->boxes[0].contains(folder.path()),
             qPrintable(rig->boxes[0]));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Letter with a quarter-inch margin at 600 dpi: 4800 by 6300 dots.
    QCOMPARE(form->TagsAcrossEdit->text(), QString("Tags Across = 2"));
    QCOMPARE(form->TagsDownEdit->text(), QString("Tags Down = 5"));

    for (const char* name : {"tagprint-sheet-2.pdf", "tagprint-sheet-3.pdf"}) {
      Click(form->PrintButton);
      QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
      QVERIFY2(rig->boxes.last().endsWith(folder.filePath(name)), qPrintable(rig->boxes.last()));
      QFile sheet(folder.filePath(name));
      QVERIFY(sheet.open(QIODevice::ReadOnly));
      QVERIFY(sheet.read(5) == "%PDF-");
      Click(form->ContinueButton);
    }
    QCOMPARE(rig->boxes.size(), 3);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("an earlier sheet"));
    form.reset();  // before the printer it uses
  }

  void formCreateErrorSkipsTheRestAndOpensTheWindow() {
    rig->printer.nameFails = true;
    TForm1& f = Make();
    QCOMPARE(errors, QStringList{"There is no default printer currently selected."});
    QCOMPARE(rig->seeds, 1);
    QCOMPARE(f.TagsAcrossEdit->text(), QString("TagsAcrossEdit"));
    QCOMPARE(f.TagsDownEdit->text(), QString("TagsDownEdit"));
    QCOMPARE(rig->draws, 0);  // no message put into the panel, which keeps its first place
    QCOMPARE(f.AdRE->geometry(), QRect(120, 344, 57, 49));
    QCOMPARE(f.AdRE->toPlainText(), QString());
    QVERIFY(f.isVisible());

    // Once a printer is there, Printer Setup brings the counts.
    rig->printer.nameFails = false;
    Click(f.PrinterSetupButton);
    QCOMPARE(f.TagsAcrossEdit->text(), QString("Tags Across = 2"));
    QCOMPARE(errors.size(), 1);
  }

  void guardChecksWhereTheProgramLies_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line3");  // empty: no warning
    QTest::newRow("capitals") << "C:\\WINDOWS\\SYSTEM32\\TAGPRINT.EXE"
                              << "\"c:\\windows\\system32\\tagprint.exe\"";
    QTest::newRow("Windows2") << "C:\\Windows2\\tagprint.exe"
                              << "\"c:\\windows2\\tagprint.exe\"";
    QTest::newRow("browser cache")
        << "C:\\Documents and Settings\\Ann\\Local Settings\\Temporary Internet "
           "Files\\Content.IE5\\X1Y2\\tagprint[1].exe"
        << "\"c:\\documents and settings\\ann\\local settings\\temporary internet "
           "files\\content.ie5\\x1y2\\tagprint[1].exe\"";
    QTest::newRow("both markers") << "C:\\Windows\\Temporary Internet Files\\t.exe"
                                  << "\"c:\\windows\\temporary internet files\\t.exe\"";
    // Only A to Z are lowered; other letters stay as they are.
    QTest::newRow("accented") << "C:\\WINDOWS\\ÄPFEL\\T.EXE"
                              << "\"c:\\windows\\Äpfel\\t.exe\"";
    // Either separator counts, and so does the Windows folder of a Wine prefix; line 3
    // shows the path as it stands.
    QTest::newRow("forward slashes") << "C:/Windows/tagprint.exe"
                                     << "\"c:/windows/tagprint.exe\"";
    QTest::newRow("mixed separators") << "C:/WINDOWS\\Temp\\t.exe"
                                      << "\"c:/windows\\temp\\t.exe\"";
    QTest::newRow("wine prefix") << "/home/ann/.wine/drive_c/Windows/system32/tagprint"
                                 << "\"/home/ann/.wine/drive_c/windows/system32/tagprint\"";
    QTest::newRow("wine prefix, backslashes")
        << "Z:\\home\\ann\\Prefix\\drive_c\\windows\\t.exe"
        << "\"z:\\home\\ann\\prefix\\drive_c\\windows\\t.exe\"";
    QTest::newRow("browser cache, slashes") << "/home/ann/Temporary Internet Files/t"
                                            << "\"/home/ann/temporary internet files/t\"";
    QTest::newRow("windows folder elsewhere") << "/home/ann/windows/tagprint"
                                              << "";
    QTest::newRow("not a prefix's drive") << "/home/ann/my_drive_c/windows/tagprint"
                                          << "";
    QTest::newRow("drive D") << "D:\\Windows\\tagprint.exe"
                             << "";
    QTest::newRow("program files") << "C:\\Program Files\\Bramblewick\\tagprint.exe"
                                   << "";
    QTest::newRow("unix") << "/usr/local/bin/tagprint"
                          << "";
  }

  void guardChecksWhereTheProgramLies() {
    QFETCH(QString, path);
    QFETCH(QString, line3);
    TForm1& f = Make();
    rig->exePath = path;
    rig->boxes.clear();
    f.FormActivate();
    if (line3.isEmpty()) {
      QVERIFY(rig->boxes.isEmpty());
      QVERIFY(!f.CloseTimer->isActive());
      return;
    }
    QCOMPARE(rig->boxes.size(), 1);
    QCOMPARE(rig->boxes[0].split("\r\n")[2], line3);
    QCOMPARE(rig->kinds.last(), TForm1Seams::BoxKind::Warning);
    QVERIFY(f.CloseTimer->isActive());
    // Every activation checks again and warns again; the second comes from the platform
    // while the window waits for its timer.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&f);
    QCOMPARE(rig->boxes.size(), 2);
    QCOMPARE(rig->boxes[1], rig->boxes[0]);
    QVERIFY(f.CloseTimer->isActive());
  }

  void warningTextIsExact() {
    const QString text = WindowTexts::RunLocationWarning("c:\\windows\\t.exe");
    QCOMPARE(text, QString("***********WARNING****************\r\n"
                           "You have downloaded the program to:\r\n"
                           "\"c:\\windows\\t.exe\"\r\n"
                           " \r\n"
                           "This program will not run if saved to\r\n"
                           "any directory/folder in \"c:\\windows\\...\" or if\r\n"
                           "\"temporary internet file\" is in the path name\r\n"
                           " \r\n"
                           "This program must be downloaded and saved\r\n"
                           "to your harddrive to run correctly.\r\n"
                           " \r\n"
                           "The program will exit when you click \"OK\".\r\n"
                           " \r\n"
                           "Then select to download the program again,\r\n"
                           "and this time when your browser asks you\r\n"
                           "if you want to run or save the program,\r\n"
                           "select that you want to save.\r\n"
                           " \r\n"
                           "Remember the complete path and filename\r\n"
                           "where you saved the program.\r\n"
                           "A good way to do that is to make a directory\r\n"
                           "\"c:/Bramblewick\" and save the program there.\r\n"
                           " \r\n"
                           "Thank you for using Bramblewick, Inc. products.\r\n"));
  }

  void warnedWindowClosesASecondAfterOk() {
    rig->exePath = "C:\\WINDOWS\\Desktop\\tagprint.exe";
    QElapsedTimer sinceOk;
    rig->whileModal = [&] { sinceOk.start(); };
    TForm1& f = Make();
    QTRY_COMPARE(rig->boxes.size(), 1);  // the first activation after showing
    QVERIFY(f.isVisible());
    // Usable meanwhile.
    Click(f.WUpDown->UpArrow());
    QCOMPARE(f.WEdit->text(), QString("2.062"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.isVisible(), 5000);
    QVERIFY2(sinceOk.elapsed() >= 950, qPrintable(QString::number(sinceOk.elapsed())));
    QCOMPARE(rig->boxes.size(), 1);
  }

  // The program's own boxes, shown for real: the icon of their kind, the window's caption as
  // title, and every line of the text on one row of its own, the whole box on the screen.
  void boxesShowTheirKindAndWholeLines_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fitsAnyScreen");  // every line fits a box on a 640-pixel screen
    const QString cache = "/home/ann/temporary internet files/content-ie5/tagprint-1.1.0";
    QTest::newRow("run-location warning")
        << int(MessageDialog::Kind::Warning) << WindowTexts::RunLocationWarning(cache) << true;
    QTest::newRow("sheet in a file")
        << int(MessageDialog::Kind::Information)
        << "The sheet has been saved as a PDF file:\n/home/ann/Documents/tagprint-sheet-12.pdf"
        << true;
    QTest::newRow("no printer") << int(MessageDialog::Kind::Information)
                                << WindowTexts::NoPrinterNotice("/home/ann/my-documents") << false;
    QTest::newRow("error") << int(MessageDialog::Kind::Critical)
                           << "Cannot create file /home/ann/.local/state/tagprint/Temp/"
                              "_~Quorvel.Txt: Permission denied"
                           << false;
  }

  void boxesShowTheirKindAndWholeLines() {
    QFETCH(int, icon);
    QFETCH(QString, text);
    QFETCH(bool, fitsAnyScreen);
    struct Seen {
      std::optional<MessageDialog::Kind> icon;
      bool pixmap = false;
      QString title;
      bool wrapped = true;
      int room = 0;    // the label's width
      int widest = 0;  // its widest line
      bool onScreen = false;
      QStringList rows;  // of a wrapped text
      QSize iconPixels;
      qreal iconRatio = 0;
      qreal screenRatio = 0;
    };
    std::optional<Seen> seen;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible() || seen) return;
      // The label that shows the text (the other one shows the icon).
      QLabel* label = nullptr;
      for (auto* l : box->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty()) label = l;
      Seen s;
      s.icon = box->KindShown();
      s.pixmap = !box->IconPixmap().isNull();
      // Drawn for the screen's pixels, not a small picture stretched on a scaled screen.
      s.iconPixels = box->IconPixmap().size();
      s.iconRatio = box->IconPixmap().devicePixelRatio();
      s.screenRatio = box->devicePixelRatio();
      s.title = box->windowTitle();
      s.wrapped = label == nullptr || label->wordWrap();
      if (label != nullptr) {
        s.room = label->contentsRect().width();
        for (const QString& line : label->text().split('\n'))
          s.widest = std::max(s.widest, label->fontMetrics().horizontalAdvance(line));
        // Where a line is too wide for any box on this screen: the rows it wraps into.
        if (s.wrapped) {
          QTextLayout layout(label->text(), label->font());
          QTextOption option;
          option.setWrapMode(QTextOption::WordWrap);
          layout.setTextOption(option);
          layout.beginLayout();
          for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
            row.setLineWidth(s.room);
            s.rows << label->text().mid(row.textStart(), row.textLength());
          }
          layout.endLayout();
        }
      }
      s.onScreen = box->screen()->availableGeometry().contains(box->frameGeometry());
      seen = s;
      box->accept();
    });
    poll.start();
    if (icon == int(MessageDialog::Kind::Critical)) {
      TagApplication::SetErrorSink(nullptr);
      TagApplication::ShowError(text);
      TagApplication::SetErrorSink([this](const QString& t) { errors << t; });
    } else {
      SheetPrinter device;
      MakeDesktopSeams(device).messageBox(nullptr, text,
                                          icon == int(MessageDialog::Kind::Warning)
                                              ? TForm1Seams::BoxKind::Warning
                                              : TForm1Seams::BoxKind::Information);
    }
    QVERIFY(seen.has_value());
    QVERIFY(seen->icon.has_value());
    QCOMPARE(int(*seen->icon), icon);
    QVERIFY(seen->pixmap);
    QCOMPARE(seen->iconRatio, seen->screenRatio);
    QCOMPARE(seen->iconPixels, QSize(32, 32) * seen->screenRatio);
    QCOMPARE(seen->title, QString("Bramblewick, Inc. Tag Printing"));
    // A line too wide for a box on this screen may wrap, between words and never inside a
    // name; the others never wrap, nor are they cut.
    if (fitsAnyScreen) QVERIFY2(!seen->wrapped, "the box wraps its lines");
    if (!seen->wrapped)
      QVERIFY2(seen->widest <= seen->room,
               qPrintable(QString("%1 of %2").arg(seen->widest).arg(seen->room)));
    for (const QString& row : seen->rows)
      QVERIFY2(!QRegularExpression("\\S-\\W*$").match(row.trimmed()).hasMatch() &&
                   !QRegularExpression("^\\W*-\\S").match(row.trimmed()).hasMatch(),
               qPrintable(seen->rows.join(" | ")));
    QVERIFY(seen->onScreen);
  }

  void returnFromOwnModalIsNoNewActivation() {
    rig->exePath = "C:\\WINDOWS\\tagprint.exe";
    TForm1* owner = nullptr;
    // Every box and dialog of ours is a real modal window that takes the activation; when
    // it closes, the window gets it back as the platform would give it.
    rig->whileModal = [&] { RunRealModal(owner); };
    TagApplication::SetErrorSink([&](const QString& text) {
      errors << text;
      RunRealModal(owner);
    });
    auto giveBack = [&] {
      owner->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(owner));
    };

    form = std::make_unique<TForm1>(rig->Seams());
    owner = form.get();
    form->CloseTimer->setInterval(60 * 1000);  // keep it open for the whole test
    form->show();
    QTRY_COMPARE(rig->boxes.size(), 1);  // from the first activation
    giveBack();
    QCOMPARE(rig->pathReads, 1);

    Click(form->SelectPrintColorButton);
    giveBack();
    Click(form->PrinterSetupButton);
    giveBack();
    rig->printer.failEndDoc = true;
    Click(form->PrintButton);  // an error shown by the application's handler
    giveBack();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(rig->pathReads, 1);
    QCOMPARE(rig->boxes.size(), 1);

    // Coming back from another program is an activation: checked again and warned again.
    // The platform tells the application so: first no window of ours is active, then this.
    QApplication::setActiveWindow(nullptr);
    QVERIFY(!owner->isActiveWindow());
    QApplication::setActiveWindow(owner);
    QCOMPARE(rig->pathReads, 2);
    QCOMPARE(rig->boxes.size(), 2);
    giveBack();  // from the second warning: no new activation
    QCOMPARE(rig->pathReads, 2);
    TagApplication::SetErrorSink([this](const QString& text) { errors << text; });
  }

  void exitClosesTheWindow() {
    TForm1& f = Make();
    Click(f.ExitButton);
    QVERIFY(!f.isVisible());
  }

  // The Save dialogs as the window really opens them, on a printer that writes PDF files:
  // Save for a cutting machine offers the cut files and proposes an SVG name, Save as PDF
  // offers PDF alone. Cancelled, neither draws anything.
  void saveDialogsOfferTheirOwnFormats() {
    QTemporaryDir folder;
    SheetPrinter device;
    device.UsePdfFile(folder.filePath("sheet.pdf"), 600);
    TForm1Seams seams = MakeDesktopSeams(device);
    struct Case {
      TForm1Seams::SaveAs what;
      QStringList filters;
      const char* proposedEnding;
    };
    const Case cases[] = {
        {TForm1Seams::SaveAs::CutFile, {"SVG drawing (*.svg)", "DXF drawing (*.dxf)"}, ".svg"},
        {TForm1Seams::SaveAs::Pdf, {"PDF document (*.pdf)"}, ".pdf"},
    };
    for (const Case& c : cases) {
      std::optional<QStringList> filters;
      QString proposed;
      QTimer poll;
      poll.setInterval(20);
      connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || filters) return;
        filters = dialog->nameFilters();
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
      });
      poll.start();
      bool drawn = false;
      const QString file = seams.saveSheet(nullptr, c.what, [&](PrinterDevice&) { drawn = true; });
      poll.stop();
      QVERIFY2(filters.has_value(), "no file dialog of Qt's own was seen");
      QCOMPARE(filters->join(" ;; "), c.filters.join(" ;; "));
      QVERIFY2(proposed.endsWith(c.proposedEnding), qPrintable(proposed));
      QVERIFY(file.isEmpty());
      QVERIFY(!drawn);
    }
  }

  // "Check the printer's scale..." opens the dialog for what the user measured and prints
  // nothing: printing the calibration sheet is the dialog's own step, taken only when the user
  // asks (opening it again to mend a typing mistake, or to cancel, wastes no card). A sheet
  // from there is asked about as any sheet for a paused printer, and one that fails is said in
  // the dialog. No printing screen, no sheet of tags, no log; the status bar then says which
  // correction is in use, in words.
  void checkingTheScaleOpensTheDialogAndPrintsOnlyWhenAsked() {
    TForm1& f = Make();
    const QString notice = f.StatusBar1->Panel(0)->text();
    QVERIFY(notice.contains(MakerSiteAddress));
    QVERIFY(f.PrintMenuButton->menu()->actions().contains(f.CheckScaleAction));
    struct Case {
      const char* what;
      bool press, confirm, fails;
      QStringList steps;
      int confirms;
    };
    const Case cases[] = {
        {"opened and closed", false, true, false, {"dialog"}, 0},
        {"printed from the dialog", true, true, false, {"dialog", "sheet", "printed"}, 1},
        {"a paused printer, declined", true, false, false, {"dialog", "declined"}, 1},
        {"a sheet that fails",
         true,
         true,
         true,
         {"dialog", "sheet", "refused: The printer refused the sheet."},
         1},
    };
    for (const Case& c : cases) {
      rig->scaleSteps.clear();
      rig->confirms = 0;
      rig->inCorrectionDialog = c.press;
      rig->confirmAnswer = c.confirm;
      rig->calibrationFails = c.fails;
      f.CheckScaleAction->trigger();
      QVERIFY2(rig->scaleSteps == c.steps,
               qPrintable(c.what + (": " + rig->scaleSteps.join(", "))));
      QVERIFY2(rig->confirms == c.confirms, c.what);
      QVERIFY2(errors.isEmpty(), c.what);
      QVERIFY(!f.ContinueButton->isVisible());
      QVERIFY(f.InfoRichEdit->isVisible());
    }
    QCOMPARE(rig->printer.Count(test::Call::BeginDoc), 0);
    QVERIFY(ReadLog("_~Quorvel.Txt").isEmpty());
    QCOMPARE(f.StatusBar1->Panel(0)->text(),
             QString("Printer corrected: sheets moved 0.5 mm left, 1.0 mm up, scaled 99 %"));
    // The correction's words fit their panel.
    QLabel* panel = f.StatusBar1->Panel(0);
    QVERIFY2(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width(),
             qPrintable(QString("%1 > %2")
                            .arg(panel->fontMetrics().horizontalAdvance(panel->text()))
                            .arg(panel->contentsRect().width())));

    // Removed (another printer chosen in Printer Setup): the panel's own notice is back.
    rig->corrected.clear();
    Click(f.PrinterSetupButton);
    QCOMPARE(f.StatusBar1->Panel(0)->text(), notice);

    // With no printer set up there is nothing to correct: the sheet is a file, and the user
    // hears where.
    rig->scaleSteps.clear();
    rig->calibrationFails = false;
    rig->sheetFolder = "/home/ann/Documents";
    rig->sheetFile = "/home/ann/Documents/tagprint-sheet.pdf";
    f.CheckScaleAction->trigger();
    QCOMPARE(rig->scaleSteps, QStringList({"sheet"}));
    QCOMPARE(rig->boxes.size(), 1);
    QVERIFY(rig->boxes[0].contains("\"/home/ann/Documents/tagprint-sheet.pdf\""));
  }

  // The dialog saves the correction its six lengths give, in the unit chosen or typed; a
  // length it cannot read or a correction outside the limits is said in the dialog, which
  // stays open with nothing saved. "Back to none" removes the correction.
  void correctionDialogSavesOnlyWhatIsWithinTheLimits() {
    const CorrectionKey key{"q1", "Letter", ""};
    struct Case {
      QStringList lengths;  // left, top, right, bottom, square width, square height
      bool millimetres;
      std::optional<Correction> saved;
      const char* says;
    };
    const Case cases[] = {
        // A printer that is right, typed both ways.
        {{"1", "1", "1", "1", "4", "4"}, false, Correction{}, ""},
        {{"25.4", "25.4", "25.4 mm", "1 in", "101.6", "4in"}, true, Correction{}, ""},
        // 0.5 mm to the right at 99 % across (the core's worked figures).
        {{"25.646 mm", "1", "26.805 mm", "1", "100.584 mm", "4"},
         false,
         Correction{-505, 0, 1010101, 1000000},
         ""},
        {{"1", "1", "1", "1", "4.3", "4"}, false, std::nullopt, "scale of 93.0 % across"},
        {{"1.4", "1", "0.6", "1", "4", "4"}, false, std::nullopt, "shift of -10.2 mm across"},
        {{"1", "one", "1", "1", "4", "4"}, false, std::nullopt, "\"one\" is not a length"},
        {{"1", "1", "1", "", "4", "4"},
         false,
         std::nullopt,
         "is not a length (Crosshair B, from the bottom edge)"},
        {{"1", "1", "1", "1", "0", "4"}, false, std::nullopt, "longer than 0"},
        // Lengths as the rulers show them: sixteenths, centimetres, a decimal comma.
        {{"1 in", "2.54 cm", "25,4 mm", "1", "4", "101,6 mm"}, false, Correction{}, ""},
        {{"1 1/16 in", "1", "15/16", "1", "4", "10.16 cm"},
         false,
         Correction{-1588, 0, 1000000, 1000000},
         ""},
        // Readings that contradict each other are refused with why, not taken as a shift.
        {{"1", "1", "1", "1.5", "4", "4"}, false, std::nullopt, "The readings down do not agree"},
    };
    for (const Case& c : cases) {
      MemoryCorrectionStore store;
      CorrectionDialog dialog(store, key, 215900, 279400, "q1");
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      (c.millimetres ? dialog.MillimetresRadio : dialog.InchesRadio)->setChecked(true);
      const QList<QLineEdit*> edits = {dialog.LeftEdit,        dialog.TopEdit,
                                       dialog.RightEdit,       dialog.BottomEdit,
                                       dialog.SquareWidthEdit, dialog.SquareHeightEdit};
      for (int i = 0; i < 6; ++i) edits[i]->setText(c.lengths[i]);
      dialog.ButtonBox->button(QDialogButtonBox::Ok)->click();
      const QString trace = c.lengths.join(", ") + ": " + dialog.MessageLabel->text();
      QVERIFY2(store.Find(key) == c.saved, qPrintable(trace));
      QCOMPARE(dialog.isVisible(), !c.saved.has_value());
      QCOMPARE(dialog.MessageLabel->isVisible(), !c.saved.has_value());
      if (!c.saved) {
        QVERIFY2(dialog.MessageLabel->text().contains(c.says), qPrintable(trace));
        QVERIFY2(dialog.MessageLabel->text().endsWith("Nothing was saved."), qPrintable(trace));
      }
    }

    // Nothing in the boxes looks like a value already typed.
    MemoryCorrectionStore store;
    CorrectionDialog dialog(store, key, 215900, 279400, "q1");
    for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
      QVERIFY2(!edit->placeholderText().isEmpty(), qPrintable(edit->objectName()));
      QVERIFY2(!edit->placeholderText().contains(QRegularExpression("[0-9]")),
               qPrintable(edit->placeholderText()));
    }
  }

  // A second check is measured on a sheet that went through the correction in use: what it
  // shows refines that correction rather than replacing it. The dialog composes with the
  // correction the last check sheet was printed through, as recorded when it was printed; a
  // typing mistake mended against a sheet printed uncorrected gives the same correction again,
  // not the correction applied twice.
  void correctionDialogRefinesWhatTheSheetWentThrough() {
    const CorrectionKey key{"q1", "Letter", ""};
    const Correction first{-505, 0, 1010101, 1000000};  // 0.5 mm right at 99 % across
    const QStringList right = {"1", "1", "1", "1", "4", "4"};
    const QStringList firstReadings = {"25.646 mm", "1", "26.805 mm", "1", "100.584 mm", "4"};
    // 0.2 mm left of true and 100.5 % across, as measured through `first`.
    const QStringList residual = {"25.327 mm", "1", "25.073 mm", "1", "102.108 mm", "4"};
    struct Case {
      const char* what;
      std::optional<Correction> stored, sheet;
      QStringList lengths;
      Correction saved;
    };
    const Case cases[] = {
        {"a corrected printer measured right keeps its correction", first, first, right, first},
        {"a sheet recorded before the correction: a mended typo", first, Correction{},
         firstReadings, first},
        {"no sheet recorded: the one stored", first, std::nullopt, right, first},
        {"what is left is composed with it", first, first, residual,
         Composed(first,
                  CorrectionFrom({25327, 25400, 25073, 25400, 102108, 101600}, 215900, 279400))},
    };
    for (const Case& c : cases) {
      MemoryCorrectionStore store;
      if (c.stored) store.Save(key, *c.stored);
      if (c.sheet) store.RecordCheckSheet(key, *c.sheet);
      CorrectionDialog dialog(store, key, 215900, 279400, "q1");
      dialog.show();
      const QList<QLineEdit*> edits = {dialog.LeftEdit,        dialog.TopEdit,
                                       dialog.RightEdit,       dialog.BottomEdit,
                                       dialog.SquareWidthEdit, dialog.SquareHeightEdit};
      for (int i = 0; i < 6; ++i) edits[i]->setText(c.lengths[i]);
      dialog.ButtonBox->button(QDialogButtonBox::Ok)->click();
      QVERIFY2(dialog.result() == QDialog::Accepted,
               qPrintable(c.what + (": " + dialog.MessageLabel->text())));
      QVERIFY2(store.Find(key) == c.saved, c.what);
    }
  }

  // "Back to none" asks before it removes the correction, No the default: Enter on it (the
  // last Tab lands there) and Enter again in the question keep the correction; only Yes
  // removes it. With no correction stored there is nothing to go back from.
  void backToNoneAsksFirst() {
    const CorrectionKey key{"q1", "Letter", ""};
    const Correction kept{100, 100, 1001000, 1001000};
    struct Case {
      const char* what;
      std::function<void(QMessageBox*)> answer;
      bool removed;
    };
    const Case cases[] = {
        {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, false},
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
        {"Yes", [](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }, true},
    };
    for (const Case& c : cases) {
      MemoryCorrectionStore store;
      store.Save(key, kept);
      CorrectionDialog dialog(store, key, 215900, 279400, "q1");
      QVERIFY(ShowActive(dialog));
      QPushButton* none = dialog.ButtonBox->button(QDialogButtonBox::Reset);
      QCOMPARE(none->text(), QString("Back to none"));
      QTest::keyClick(Focused(), Qt::Key_H, Qt::AltModifier);
      for (int tabs = 0; Focused() != none && tabs < 4; ++tabs)
        QTest::keyClick(Focused(), Qt::Key_Tab);
      QCOMPARE(Focused(), none);
      QString asked;
      QTimer::singleShot(0, [&] {
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
          auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          if (box == nullptr || !box->isVisible()) return;
          poll->stop();
          poll->deleteLater();
          asked = box->text();
          QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
          c.answer(box);
        });
        poll->start();
      });
      QTest::keyClick(Focused(), Qt::Key_Return);
      QVERIFY2(asked.contains("Remove the correction of the printer \"q1\" on Letter paper?"),
               qPrintable(asked));
      QVERIFY2(store.Find(key) == (c.removed ? std::nullopt : std::optional(kept)), c.what);
      QVERIFY2(dialog.isVisible() == !c.removed, c.what);
    }
    MemoryCorrectionStore empty;
    CorrectionDialog dialog(empty, key, 215900, 279400, "q1");
    QVERIFY(!dialog.ButtonBox->button(QDialogButtonBox::Reset)->isEnabled());
  }

  // Saved on a paper that the printer prints to its edges, a correction that moves ink off the
  // paper says so, with where and how much; with margins it says nothing more than OK does.
  void inkMovedOffAPageWithoutMarginsIsSaid() {
    const CorrectionKey key{"q1", "Letter", ""};
    // The printer puts the sheet 0.5 mm right: the correction moves it 0.5 mm left.
    const QStringList lengths = {"25.9 mm", "1", "24.9 mm", "1", "4", "4"};
    struct Case {
      PaperMargins margins;
      const char* says;
    };
    const Case cases[] = {
        {PaperMargins{},
         "The correction is saved. This printer prints up to the paper's edges, "
         "and the correction moves the sheet 0.5 mm off its left edge"},
        {PaperMargins{6350, 6350, 6350, 6350}, nullptr},
    };
    for (const Case& c : cases) {
      MemoryCorrectionStore store;
      CorrectionDialog dialog(store, key, 215900, 279400, "q1");
      dialog.SetMargins(c.margins);
      dialog.show();
      const QList<QLineEdit*> edits = {dialog.LeftEdit,        dialog.TopEdit,
                                       dialog.RightEdit,       dialog.BottomEdit,
                                       dialog.SquareWidthEdit, dialog.SquareHeightEdit};
      for (int i = 0; i < 6; ++i) edits[i]->setText(lengths[i]);
      QStringList said;
      QTimer poll;
      poll.setInterval(5);
      QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        said << box->text();
        box->accept();
      });
      poll.start();
      dialog.ButtonBox->button(QDialogButtonBox::Ok)->click();
      poll.stop();
      QCOMPARE(store.Find(key), std::optional(Correction{-500, 0, 1000000, 1000000}));
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      if (c.says == nullptr) {
        QVERIFY2(said.isEmpty(), qPrintable(said.join(" | ")));
      } else {
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith(c.says), qPrintable(said[0]));
      }
    }
  }

  // The file of corrections as the dialog meets it: a symbolic link there is replaced by the
  // file, never written through, and the dialog says nothing but closes; a file with a junk
  // line is damaged, said when the dialog opens and when OK is pressed, and left byte for byte
  // as it was. "Nothing was saved" is said only when nothing was.
  void correctionDialogSaysWhatHappenedToTheFile() {
    const CorrectionKey key{"q1", "Letter", ""};
    const QStringList right = {"1", "1", "1", "1", "4", "4"};
    const QByteArray other =
        "[q2@A4@]\noffset-x-um=100\noffset-y-um=0\nscale-x-ppm=1000000\nscale-y-ppm=1000000\n";
    const QByteArray junk = other + "this line is no setting\n";
    struct Case {
      const char* what;
      bool link;
      QByteArray contents;
      bool saved;
      const char* says;  // in the dialog, at its opening and after OK
    };
    const Case cases[] = {
        {"a link", true, other, true, nullptr},
        {"a junk line", false, junk, false, "is damaged"},
    };
    for (const Case& c : cases) {
      const QString folder = Home(QString("corrections ") + c.what);
      QVERIFY(QDir().mkpath(folder));
      const QString path = folder + "/corrections.ini", target = folder + "/elsewhere.ini";
      {
        QFile file(c.link ? target : path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(c.contents), c.contents.size());
      }
      if (c.link) QVERIFY(QFile::link(target, path));
      SettingsCorrectionStore store(path);
      CorrectionDialog dialog(store, key, 215900, 279400, "q1");
      dialog.show();
      QCOMPARE(dialog.MessageLabel->isVisible(), c.says != nullptr);
      const QList<QLineEdit*> edits = {dialog.LeftEdit,        dialog.TopEdit,
                                       dialog.RightEdit,       dialog.BottomEdit,
                                       dialog.SquareWidthEdit, dialog.SquareHeightEdit};
      for (int i = 0; i < 6; ++i) edits[i]->setText(right[i]);
      dialog.ButtonBox->button(QDialogButtonBox::Ok)->click();
      const QString said = dialog.MessageLabel->isVisible() ? dialog.MessageLabel->text() : "";
      QVERIFY2(dialog.isVisible() == !c.saved, qPrintable(said));
      if (c.saved) {
        QVERIFY2(said.isEmpty(), qPrintable(said));
        QCOMPARE(store.Find(key), std::optional(Correction{}));
        QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        // What the link's file held is kept beside the new correction.
        QCOMPARE(store.Find({"q2", "A4", ""}), std::optional(Correction{100, 0, 1000000, 1000000}));
      } else {
        QVERIFY2(said.contains(c.says) && said.endsWith("Nothing was saved."), qPrintable(said));
        QCOMPARE(store.Find(key), std::nullopt);
      }
      QFile kept(c.link ? target : path);
      QVERIFY(kept.open(QIODevice::ReadOnly));
      QCOMPARE(kept.readAll(), c.contents);
    }
  }

  // After an error, the dialog grows to take its message: every box keeps the height it
  // needs, at scale 1 and at scale 2 (the scaled run of these tests).
  void correctionDialogKeepsItsBoxesWholeAfterAnError() {
    const CorrectionKey key{"q1", "Letter", ""};
    MemoryCorrectionStore store;
    CorrectionDialog dialog(store, key, 215900, 279400, "a printer with a rather long name");
    dialog.SetPrintSheet([](QWidget*) { return true; });
    QVERIFY(ShowActive(dialog));
    for (const char* text : {"one", "1 1/0 in"}) {
      dialog.LeftEdit->setText(text);
      dialog.ButtonBox->button(QDialogButtonBox::Ok)->click();
      QApplication::processEvents();
      QVERIFY(dialog.MessageLabel->isVisible());
      for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        QVERIFY2(edit->height() >= edit->sizeHint().height(),
                 qPrintable(QString("%1: %2 < %3")
                                .arg(edit->objectName())
                                .arg(edit->height())
                                .arg(edit->sizeHint().height())));
      const QLabel* message = dialog.MessageLabel;
      QVERIFY2(message->height() >= message->heightForWidth(message->width()),
               qPrintable(QString("message %1 < %2")
                              .arg(message->height())
                              .arg(message->heightForWidth(message->width()))));
    }
  }

  // The correction dialog by keys alone. It opens in the first length; each label's letter
  // reaches its field or choice; Tab goes through the six lengths in the order of the form and
  // on to the buttons; Enter in a field is OK; Escape leaves with nothing saved; a field's
  // Enter is OK again after Tab has passed "Back to none".
  void correctionDialogByKeysAlone() {
    const CorrectionKey key{"q1", "Letter", ""};
    MemoryCorrectionStore store;
    {
      CorrectionDialog dialog(store, key, 215900, 279400, "q1");
      QVERIFY(ShowActive(dialog));
      QCOMPARE(SharedLetters(LetterTexts(dialog)), QString());
      QCOMPARE(Focused(), dialog.LeftEdit);
      const std::pair<Qt::Key, QWidget*> letters[] = {
          {Qt::Key_I, dialog.InchesRadio},      {Qt::Key_T, dialog.TopEdit},
          {Qt::Key_R, dialog.RightEdit},        {Qt::Key_B, dialog.BottomEdit},
          {Qt::Key_W, dialog.SquareWidthEdit},  {Qt::Key_H, dialog.SquareHeightEdit},
          {Qt::Key_M, dialog.MillimetresRadio}, {Qt::Key_L, dialog.LeftEdit}};
      for (const auto& [letter, field] : letters) {
        QTest::keyClick(Focused(), letter, Qt::AltModifier);
        QVERIFY2(Focused() == field, qPrintable(field->objectName()));
      }
      // A letter presses its button as a click does, shown pressed for a moment first.
      QTRY_VERIFY(dialog.MillimetresRadio->isChecked());
      // 0.5 mm to the right at 99 % across, measured in millimetres.
      const QStringList lengths = {"25.646", "25.4", "26.805", "25.4", "100.584", "101.6"};
      QStringList path;
      for (int i = 0; i < lengths.size(); ++i) {
        if (i > 0) QTest::keyClick(Focused(), Qt::Key_Tab);
        path << Focused()->objectName();
        QTest::keyClicks(Focused(), lengths[i]);
      }
      QCOMPARE(path, QStringList({"LeftEdit", "TopEdit", "RightEdit", "BottomEdit",
                                  "SquareWidthEdit", "SquareHeightEdit"}));
      QTest::keyClick(Focused(), Qt::Key_Return);
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(store.Find(key), std::optional(Correction{-505, 0, 1010101, 1000000}));
    }
    {
      CorrectionDialog dialog(store, key, 215900, 279400, "q1");
      QVERIFY(ShowActive(dialog));
      QTest::keyClicks(Focused(), "1.1");
      QTest::keyClick(Focused(), Qt::Key_Escape);
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      QCOMPARE(store.Find(key), std::optional(Correction{-505, 0, 1010101, 1000000}));
    }
    {
      // Past "Back to none" and round to the lengths: Enter there is still OK.
      CorrectionDialog dialog(store, key, 215900, 279400, "q1");
      QVERIFY(ShowActive(dialog));
      QPushButton* none = dialog.ButtonBox->button(QDialogButtonBox::Reset);
      for (QLineEdit* edit : {dialog.LeftEdit, dialog.TopEdit, dialog.RightEdit, dialog.BottomEdit,
                              dialog.SquareWidthEdit, dialog.SquareHeightEdit})
        QTest::keyClicks(edit, edit == dialog.SquareWidthEdit || edit == dialog.SquareHeightEdit
                                   ? "4 in"
                                   : "1 in");
      QTest::keyClick(Focused(), Qt::Key_H, Qt::AltModifier);
      for (int tabs = 0; Focused() != none && tabs < 4; ++tabs)
        QTest::keyClick(Focused(), Qt::Key_Tab);
      QCOMPARE(Focused(), none);
      while (Focused() != dialog.LeftEdit) QTest::keyClick(Focused(), Qt::Key_Tab);
      QTest::keyClick(Focused(), Qt::Key_Return);
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      // Measured right through the correction in use: that correction stays.
      QCOMPARE(store.Find(key), std::optional(Correction{-505, 0, 1010101, 1000000}));
    }
  }

  // The words dialog by keys alone: each choice and field by its letter, the lines by Tab,
  // Enter is OK and Escape leaves the words as they were.
  // Marks for a cutting machine by keys alone: Ctrl+M, the layout by its letter, a length
  // typed, Enter. The counts become the grid's inside the marks, Print sends the marks before
  // any tag, and the next window opens with them; Start afresh leaves none. A length the
  // dialog cannot take keeps it open on that length, and Escape changes nothing.
  void marksByKeysAlone() {
    const QString path = Home("tagprint/tagprint.ini");
    rig->memory = std::make_unique<SettingsFileMemory>(path);
    // Letter at 300 dpi with a quarter inch all round: the page the rig's printer reports.
    rig->printer.placement = PagePlacement{2550, 3300, 75, 60};
    // Acts on the marks dialog once it is up, by keys.
    const auto inDialog = [](std::function<void(MarksDialog&)> act) { WhenUp(std::move(act)); };
    TForm1& f = Make();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    bool dialogStayed = false;
    inDialog([&](MarksDialog& d) {
      QCOMPARE(SharedLetters(LetterTexts(d)), QString());
      QTest::keyClick(Focused(), Qt::Key_H, Qt::AltModifier);
      QTRY_VERIFY(d.ThreeRadio->isChecked());
      QTest::keyClick(Focused(), Qt::Key_Tab);
      QCOMPARE(Focused(), static_cast<QWidget*>(d.InsetEdit));
      QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(Focused(), "abc");
      QTest::keyClick(Focused(), Qt::Key_Return);
      // Refused, said, and the focus back on the length to mend.
      dialogStayed = d.isVisible();
      QVERIFY(d.SheetLabel->text().startsWith("\"abc\" is not a length"));
      QCOMPARE(Focused(), static_cast<QWidget*>(d.InsetEdit));
      QTest::keyClicks(Focused(), "15.9");
      QVERIFY(d.SheetLabel->text().contains("a sheet holds 4 tags"));
      QTest::keyClick(Focused(), Qt::Key_Return);
    });
    QTest::keySequence(f.WEdit, QKeySequence("Ctrl+M"));
    QVERIFY(dialogStayed);
    QCOMPARE(f.TagsAcrossEdit->text(), QString("Tags Across = 1"));
    QCOMPARE(f.TagsDownEdit->text(), QString("Tags Down = 4"));

    // Escape: nothing changes.
    inDialog([](MarksDialog& d) {
      QTest::keyClick(Focused(), Qt::Key_N, Qt::AltModifier);
      QTest::keyClick(Focused(), Qt::Key_Escape);
      QCOMPARE(d.result(), int(QDialog::Rejected));
    });
    // Back from a dialog, as the desktop brings the user before the next key.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::keySequence(f.WEdit, QKeySequence("Ctrl+M"));
    QCOMPARE(f.TagsDownEdit->text(), QString("Tags Down = 4"));

    // The preview and a cut file are the sheet Print sends: marks included.
    f.PreviewAction->trigger();
    QCOMPARE(rig->preview.Count(test::Call::MarkCall), 3);
    f.SaveCutFileAction->trigger();
    QCOMPARE(rig->preview.Count(test::Call::MarkCall), 6);

    // Print: the three marks right after the pen, then the four tags.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::keySequence(f.WEdit, QKeySequence("Ctrl+P"));
    const auto& calls = rig->printer.canvas.calls;
    QCOMPARE(rig->printer.Count(test::Call::MarkCall), 3);
    QCOMPARE(calls.at(2).kind, test::Call::MarkCall);
    QCOMPARE(calls.at(5).kind, test::Call::Move);
    QCOMPARE(ReadLog("_~Quorvel.Txt").split('\n').value(4).trimmed(),
             QByteArray("# of Tags Across = 1 Tags Down = 4"));
    QTest::keyClick(f.ContinueButton, Qt::Key_Return);
    QVERIFY(errors.isEmpty());

    // The next window opens with the marks; Start afresh has none.
    form.reset();
    QSettings stored(path, QSettings::IniFormat);
    QCOMPARE(stored.value("marks").toString(), QString("3"));
    QCOMPARE(stored.value("marksInset").toString(), QString("15900"));
    TForm1& again = Make();
    QCOMPARE(again.TagsDownEdit->text(), QString("Tags Down = 4"));
    again.StartAfreshAction->trigger();
    QCOMPARE(again.TagsAcrossEdit->text(), QString("Tags Across = 2"));
    QCOMPARE(again.TagsDownEdit->text(), QString("Tags Down = 5"));
  }

  // Fill and outline by keys alone: Ctrl+F, a colour by its letter and typed, Enter. The
  // counts become those of the cells the bleed sets apart, Print fills every tag before its
  // outline, and the next window opens with the fill; a colour the dialog cannot take keeps it
  // open on that colour. A remembered picture that has gone leaves no fill, said in the status
  // bar.
  void fillByKeysAlone() {
    const QString path = Home("tagprint/tagprint.ini");
    rig->memory = std::make_unique<SettingsFileMemory>(path);
    const auto inDialog = [](std::function<void(FillDialog&)> act) { WhenUp(std::move(act)); };
    TForm1& f = Make();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    bool dialogStayed = false;
    inDialog([&](FillDialog& d) {
      QCOMPARE(SharedLetters(LetterTexts(d)), QString());
      QVERIFY(d.NoFillRadio->isChecked());
      QTest::keyClick(Focused(), Qt::Key_O, Qt::AltModifier);
      QTRY_VERIFY(d.ColourRadio->isChecked());
      QTest::keyClick(Focused(), Qt::Key_Tab);
      QCOMPARE(Focused(), static_cast<QWidget*>(d.ColourEdit));
      QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(Focused(), "blue");
      QTest::keyClick(Focused(), Qt::Key_Return);
      dialogStayed = d.isVisible();
      QVERIFY2(d.SheetLabel->text().startsWith("\"blue\" is not a colour"),
               qPrintable(d.SheetLabel->text()));
      QCOMPARE(Focused(), static_cast<QWidget*>(d.ColourEdit));
      QTest::keyClicks(Focused(), "#3366CC");
      QTest::keyClick(Focused(), Qt::Key_Tab);
      QVERIFY2(d.SheetLabel->text().contains("a sheet holds 4 tags"),
               qPrintable(d.SheetLabel->text()));
      QVERIFY(d.TagDrawing->pixmap().toImage().pixelColor(d.TagDrawing->pixmap().width() / 4,
                                                          d.TagDrawing->pixmap().height() / 2) ==
              QColor(0x33, 0x66, 0xCC));
      // As it shows, where TAGPRINT_SHOTS names a folder.
      if (const QString shots = qEnvironmentVariable("TAGPRINT_SHOTS"); !shots.isEmpty())
        d.grab().save(QDir(shots).filePath(
            QString("fill-dialog-scale-%1.png").arg(qEnvironmentVariable("QT_SCALE_FACTOR", "1"))));
      QTest::keyClick(Focused(), Qt::Key_Return);
    });
    QTest::keySequence(f.WEdit, QKeySequence("Ctrl+F"));
    QVERIFY(dialogStayed);
    QCOMPARE(f.TagsAcrossEdit->text(), QString("Tags Across = 1"));
    QCOMPARE(f.TagsDownEdit->text(), QString("Tags Down = 4"));

    // Print: each of the four tags filled before its outline.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::keySequence(f.WEdit, QKeySequence("Ctrl+P"));
    QCOMPARE(rig->printer.Count(test::Call::FillCall), 4);
    QTest::keyClick(f.ContinueButton, Qt::Key_Return);
    QVERIFY(errors.isEmpty());

    // Remembered with the sheet: only the fill's own keys.
    form.reset();
    {
      QSettings stored(path, QSettings::IniFormat);
      QCOMPARE(stored.value("fill").toString(), QString("colour"));
      QCOMPARE(stored.value("fillColor").toString(), QString("#3366cc"));
      QCOMPARE(stored.value("bleed").toString(), QString("1588"));
      QVERIFY(!stored.contains("outline") && !stored.contains("wordsColor"));
      // A picture that has gone since.
      stored.setValue("fill", "picture");
      stored.setValue("fillPicture", Home("gone.png"));
    }
    TForm1& again = Make();
    QCOMPARE(again.TagsDownEdit->text(), QString("Tags Down = 5"));
    QVERIFY2(again.StatusBar1->Panel(0)->accessibleName().contains(
                 QString("The picture \"%1\" does not exist.").arg(Home("gone.png"))),
             qPrintable(again.StatusBar1->Panel(0)->accessibleName()));
    QVERIFY(errors.isEmpty());
  }

  // Marks the printer cannot print (its printable area starts half an inch in) are refused
  // with the numbers before the printing screen: nothing is sent, and the counts show none.
  void marksThePrinterCannotPrintAreRefused() {
    rig->memory = std::make_unique<SettingsFileMemory>(Home("tagprint/tagprint.ini"));
    LastSheet sheet;
    sheet.marks.layout = MarksLayout::Four;
    StoreLastSheet(*rig->memory, sheet);
    rig->printer.width = 1950;
    rig->printer.height = 2700;
    rig->printer.placement = PagePlacement{2550, 3300, 300, 300};
    TForm1& f = Make();
    QCOMPARE(f.TagsAcrossEdit->text(), QString("Tags Across = 0"));
    f.PrintButton->click();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith("The marks for a cutting machine are 10 mm in from the paper's "
                                  "edges, but Test Printer prints no closer than 25.4 mm"),
             qPrintable(errors[0]));
    QVERIFY(errors[0].endsWith("Nothing was printed."));
    QVERIFY(!f.ContinueButton->isVisible());
    QCOMPARE(rig->printer.Count(test::Call::BeginDoc), 0);
  }

  void wordsDialogByKeysAlone() {
    WordsSheet sheet;
    sheet.kind = &TagKinds().front();
    sheet.metrics.DpiX = sheet.metrics.DpiY = 300;
    sheet.metrics.PageWidth = 2400;
    sheet.metrics.PageHeight = 3150;
    {
      WordsDialog dialog(SheetWords(), sheet, {});
      QVERIFY(ShowActive(dialog));
      QCOMPARE(SharedLetters(LetterTexts(dialog)), QString());
      // A letter presses its button as a click does, shown pressed for a moment first.
      QTest::keyClick(Focused(), Qt::Key_L, Qt::AltModifier);
      QTRY_VERIFY(dialog.ListRadio->isChecked());
      QTest::keyClick(Focused(), Qt::Key_S, Qt::AltModifier);
      QTRY_VERIFY(dialog.SameWordsRadio->isChecked());
      QTest::keyClick(Focused(), Qt::Key_Tab);
      QCOMPARE(Focused(), dialog.Line1Edit);
      QTest::keyClicks(Focused(), "To:");
      QTest::keyClick(Focused(), Qt::Key_Tab);
      QTest::keyClicks(Focused(), "From:");
      const QLabel* sizeLabel = dialog.SizeLabel;
      const qsizetype letter = sizeLabel->text().indexOf('&') + 1;
      QVERIFY(letter > 0);
      QTest::keyClick(Focused(), sizeLabel->text()[letter].toLatin1(), Qt::AltModifier);
      QCOMPARE(Focused(), dialog.SizeSpin);
      QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(Focused(), "20");
      QTest::keyClick(Focused(), Qt::Key_Return);
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      const SheetWords words = dialog.Words();
      QVERIFY(words.everyTag);
      QCOMPARE(words.tags.size(), size_t(1));
      QVERIFY(words.tags[0].lines == (std::vector<std::string>{"To:", "From:"}));
      QCOMPARE(words.sizePt, 20);
    }
    {
      SheetWords given;
      given.tags = {TagWords{{"Ben"}}};
      given.everyTag = true;
      WordsDialog dialog(given, sheet, {});
      QVERIFY(ShowActive(dialog));
      QTest::keyClick(Focused(), Qt::Key_N, Qt::AltModifier);
      QTRY_VERIFY(dialog.NoWordsRadio->isChecked());
      QTest::keyClick(Focused(), Qt::Key_Escape);
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
  }

  // Continue ends the printing screen and leaves the focus on Print: a key pressed within a
  // second of it (an impatient double press) prints nothing; a second later the same key
  // prints as ever.
  void keysRightAfterContinuePrintNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter on Continue, Enter again") << "Return";
    QTest::newRow("Space on Continue, Space again") << "Space";
    QTest::newRow("Enter on Continue, Ctrl+P") << "Ctrl+P";
  }

  void keysRightAfterContinuePrintNothing() {
    QFETCH(QString, how);
    TForm1& f = Make();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(f.PrintButton, Qt::Key_Return);
    QCOMPARE(rig->printer.Count(test::Call::BeginDoc), 1);
    QCOMPARE(Focused(), f.ContinueButton);
    const auto press = [&] {
      if (how == "Ctrl+P")
        QTest::keySequence(Focused(), QKeySequence("Ctrl+P"));
      else
        QTest::keyClick(Focused(), how == "Space" ? Qt::Key_Space : Qt::Key_Return);
    };
    // Twice, fast: the first press is Continue's, the second meets Print.
    QTest::keyClick(Focused(), how == "Space" ? Qt::Key_Space : Qt::Key_Return);
    QVERIFY(!f.ContinueButton->isVisible());
    QCOMPARE(Focused(), f.PrintButton);
    rig->nowMs += 999;
    press();
    QCOMPARE(rig->printer.Count(test::Call::BeginDoc), 1);
    QVERIFY(!f.ContinueButton->isVisible());
    QCOMPARE(Focused(), f.PrintButton);
    rig->nowMs += 1;
    press();
    QCOMPARE(rig->printer.Count(test::Call::BeginDoc), 2);
    QVERIFY(f.ContinueButton->isVisible());
    QVERIFY(errors.isEmpty());
  }

  // A list that took more than one sheet is not sent again with the same words without a
  // question, No the default; a list of one sheet and the same words on every tag are not
  // asked about.
  void aListPrintedAgainIsAskedFirst_data() {
    QTest::addColumn<int>("names");  // 0: the same words on every tag
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("sheets");  // printed in all after the second Print
    const QString question = "Print the 37 names again, 4 sheets?";
    QTest::newRow("37 names, No") << 37 << false << question << 1;
    QTest::newRow("37 names, Yes") << 37 << true << question << 2;
    QTest::newRow("10 names fill one sheet") << 10 << false << QString() << 2;
    QTest::newRow("words on every tag") << 0 << false << QString() << 2;
  }

  void aListPrintedAgainIsAskedFirst() {
    QFETCH(int, names);
    QFETCH(bool, yes);
    QFETCH(QString, asked);
    QFETCH(int, sheets);
    TForm1& f = Make();
    QVERIFY(GiveWords(f, "Welcome", names > 0 ? NamesFile(names) : QString()));
    rig->answerYes = yes;
    f.PrintAction->trigger();
    QCOMPARE(rig->questions, QStringList());
    Click(f.ContinueButton);
    rig->nowMs += 1000;
    f.PrintAction->trigger();
    QCOMPARE(rig->questions, asked.isEmpty() ? QStringList() : QStringList{asked});
    QCOMPARE(rig->printer.Count(test::Call::BeginDoc), sheets);
    QCOMPARE(f.ContinueButton->isVisible(), sheets == 2);
    QVERIFY(errors.isEmpty());
    // Other words are another job: asked about once they too have been printed.
    if (sheets == 2) Click(f.ContinueButton);
    QVERIFY(GiveWords(f, "", NamesFile(38)));
    rig->nowMs += 1000;
    f.PrintAction->trigger();
    QCOMPARE(rig->questions.size(), asked.isEmpty() ? 0 : 1);
  }

  // The status bar's first panel says what the next Print uses, as it stands: the printer,
  // its paper, the copies and the pen, then the marks with the tags a sheet holds inside them,
  // then the printer's correction. With none of them known it keeps the ownership notice.
  // The window's title and the panels' places stay as they were.
  void statusLineSaysWhatPrintUses_data() {
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QColor>("pen");
    QTest::addColumn<int>("marks");  // 0, 3 or 4
    QTest::addColumn<QString>("corrected");
    QTest::addColumn<QString>("line");
    const QColor black(Qt::black);
    QTest::newRow("nothing known")
        << false << ""
        << "" << false << 0 << black << 0 << "" << WindowTexts::OwnershipNotice();
    QTest::newRow("two copies, red") << true << "q1"
                                     << "US Letter" << false << 2 << QColor(Qt::red) << 0 << ""
                                     << "Prints on \"q1\", US Letter, 2 copies, red pen";
    QTest::newRow("landscape, a colour without a name")
        << true << "studio"
        << "A4" << true << 1 << QColor("#123456") << 0 << ""
        << "Prints on \"studio\", A4 landscape, 1 copy, pen #123456";
    QTest::newRow("PDF files") << true << ""
                               << "US Letter" << false << 0 << QColor("#800000") << 0 << ""
                               << "PDF files, US Letter, maroon pen";
    QTest::newRow("three marks") << true << "q1"
                                 << "US Letter" << false << 1 << black << 3 << ""
                                 << "Prints on \"q1\", US Letter, 1 copy, black pen; "
                                    "three marks: 4 tags";
    QTest::newRow("four corners, corrected")
        << true << "q1"
        << "US Letter" << false << 1 << black << 4 << "corrected: +0.4 mm"
        << "Prints on \"q1\", US Letter, 1 copy, black pen; four corners: 4 tags; "
           "corrected: +0.4 mm";
    QTest::newRow("a correction alone") << false << ""
                                        << "" << false << 0 << black << 0 << "corrected: +0.4 mm"
                                        << "corrected: +0.4 mm";
  }

  void statusLineSaysWhatPrintUses() {
    QFETCH(bool, known);
    QFETCH(QString, printer);
    QFETCH(QString, paper);
    QFETCH(bool, landscape);
    QFETCH(int, copies);
    QFETCH(QColor, pen);
    QFETCH(int, marks);
    QFETCH(QString, corrected);
    QFETCH(QString, line);
    rig->memory = std::make_unique<SettingsFileMemory>(Home("tagprint.ini"));
    LastSheet sheet;
    sheet.color = pen;
    sheet.marks.layout =
        marks == 3 ? MarksLayout::Three : (marks == 4 ? MarksLayout::Four : MarksLayout::None);
    QCOMPARE(rig->memory->Save(LastSheetValues(sheet)), QString());
    if (known) rig->inUse = TForm1Seams::PrinterInUse{printer, paper, landscape, copies};
    rig->corrected = corrected;
    TForm1& f = Make();
    QLabel* panel = f.StatusBar1->Panel(0);
    // Long lines end in an ellipsis within the panel; the whole line is its tip and its name.
    QCOMPARE(panel->accessibleName(), line);
    const QString shown = panel->text();
    QVERIFY2(shown == line ||
                 (shown.endsWith(QChar(0x2026)) && line.startsWith(shown.left(shown.size() - 1))),
             qPrintable(shown));
    QVERIFY(QFontMetrics(panel->font()).horizontalAdvance(shown) <= panel->contentsRect().width());
    if (line != WindowTexts::OwnershipNotice())
      QCOMPARE(panel->toolTip(), QString(line).replace("; ", "\n"));
    QCOMPARE(panel->geometry(), QRect(0, 2, 348, 17));
    QCOMPARE(f.windowTitle(), WindowTexts::WindowTitle());
    QCOMPARE(f.StatusBar1->PanelCount(), 3);
    QVERIFY(rig->boxes.isEmpty());
    QVERIFY(errors.isEmpty());
  }

  // The status line follows every change of what Print uses: Printer Setup, the colour, the
  // size (the tags inside the marks) and Start afresh.
  void statusLineFollowsEveryChange() {
    rig->inUse = TForm1Seams::PrinterInUse{"q1", "US Letter", false, 1};
    TForm1& f = Make();
    QLabel* panel = f.StatusBar1->Panel(0);
    QCOMPARE(panel->accessibleName(), "Prints on \"q1\", US Letter, 1 copy, black pen");
    rig->inSetup = [this] { rig->inUse = TForm1Seams::PrinterInUse{"q2", "A4", false, 3}; };
    Click(f.PrinterSetupButton);
    QCOMPARE(panel->accessibleName(), "Prints on \"q2\", A4, 3 copies, black pen");
    rig->colorAnswer = QColor(Qt::blue);
    Click(f.SelectPrintColorButton);
    QCOMPARE(panel->accessibleName(), "Prints on \"q2\", A4, 3 copies, blue pen");
    QTimer::singleShot(0, [] {
      auto* dialog = qobject_cast<MarksDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      dialog->findChild<QRadioButton*>("ThreeRadio")->setChecked(true);
      dialog->accept();
    });
    f.findChild<QAction*>("MarksAction")->trigger();
    QCOMPARE(panel->accessibleName(),
             "Prints on \"q2\", A4, 3 copies, blue pen; three marks: 4 tags");
    f.WUpDown->Step(UpDown::Arrow::Up, 16);  // 3 inches wide
    QCOMPARE(panel->accessibleName(),
             "Prints on \"q2\", A4, 3 copies, blue pen; three marks: 3 tags");
    rig->inSetup = nullptr;
    rig->inUse = TForm1Seams::PrinterInUse{"q1", "US Letter", false, 1};
    f.StartAfreshAction->trigger();
    QCOMPARE(panel->accessibleName(), "Prints on \"q1\", US Letter, 1 copy, black pen");
    QVERIFY(errors.isEmpty());
  }

  // A remembered printer that has gone is said at start, before any sheet, with the printer
  // the sheets now go to; the status line names that one.
  void aRememberedPrinterThatHasGoneIsSaidAtStart() {
    rig->memory = std::make_unique<SettingsFileMemory>(Home("tagprint.ini"));
    LastSheet sheet;
    sheet.printer.printer = "gone";
    QCOMPARE(rig->memory->Save(LastSheetValues(sheet)), QString());
    rig->goneAtRestore = "gone";
    rig->inUse = TForm1Seams::PrinterInUse{"q1", "US Letter", false, 1};
    TForm1& f = Make();
    QCOMPARE(rig->boxes, QStringList{"The printer \"gone\" used last time is not set up any more; "
                                     "sheets now go to \"q1\"."});
    QCOMPARE(rig->kinds, QList<TForm1Seams::BoxKind>{TForm1Seams::BoxKind::Warning});
    QCOMPARE(rig->printer.Count(test::Call::BeginDoc), 0);
    QVERIFY(f.StatusBar1->Panel(0)->accessibleName().startsWith("Prints on \"q1\""));
    QVERIFY(errors.isEmpty());
  }

  // The arrow beside Print takes no focus, so its menu opens from Print by the keys that open
  // a menu on every desktop, on its first entry. Pressed twice, fast, the second key goes to
  // the open menu and opens no other: Alt closes a menu, as in every menu, and the others
  // leave it open, where Down and Enter take Preview.
  void printMenuOpensFromTheKeyboard_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("afterSecond");
    QTest::addColumn<int>("previews");
    QTest::newRow("Alt+Down") << QKeySequence(Qt::ALT | Qt::Key_Down) << "shut" << 0;
    QTest::newRow("Shift+F10") << QKeySequence(Qt::SHIFT | Qt::Key_F10) << "open" << 1;
    QTest::newRow("Menu") << QKeySequence(Qt::Key_Menu) << "open" << 1;
  }

  void printMenuOpensFromTheKeyboard() {
    QFETCH(QKeySequence, key);
    QFETCH(QString, afterSecond);
    QFETCH(int, previews);
    TForm1& f = Make();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QMenu* menu = f.PrintMenuButton->menu();
    QStringList seen;
    QTimer::singleShot(10, [&] {
      const auto state = [menu] {
        const bool open = QApplication::activePopupWidget() == menu;
        return open ? "open on " + menu->activeAction()->text() : QString("shut");
      };
      seen << state();
      QTest::keySequence(menu, key);
      seen << state();
      if (!menu->isVisible()) return;
      QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    f.PrintButton->setFocus();
    QTest::keySequence(f.PrintButton, key);
    QCOMPARE(seen, (QStringList{"open on &Print",
                                afterSecond == "open" ? "open on &Print" : afterSecond}));
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    QCOMPARE(rig->previews, previews);
    QCOMPARE(rig->printer.Count(test::Call::BeginDoc), 0);
    QVERIFY(errors.isEmpty());
  }

  // Every page of a list previews as it prints: a list of 37 names over 4 sheets shows 4
  // pages in the preview, each with its outlines and words.
  void previewShowsEveryPageOfAList() {
    QTemporaryDir folder;
    SheetPrinter device;
    device.UsePdfFile(folder.filePath("sheet.pdf"), 300);
    TForm1Seams seams = MakeDesktopSeams(device);
    PrinterMetrics metrics;
    RefreshPrinterMetrics(device, metrics);
    SheetSettings settings =
        MakeSheetSettings(0, kWidthStart, kLengthStart, metrics, [] { return true; });
    for (int i = 1; i <= 37; ++i)
      settings.words.tags.push_back(TagWords{{"Guest " + std::to_string(i)}});
    const auto job = [&](PrinterDevice& page) {
      PrinterMetrics copy = metrics;
      HoleBox hole;
      RunSheetJob(page, copy, settings, hole);
    };
    QList<size_t> inkOnPages;
    int pages = 0;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      auto* view = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
      if (view == nullptr) return;
      pages = view->pageCount();
      auto* graphics = view->findChild<QGraphicsView*>();
      const QSize paper = device.PreviewPrinter().pageLayout().fullRectPixels(300).size();
      // The pages are the scene's items (the paper at their origin, with its shadow round
      // it), top to bottom.
      QList<QGraphicsItem*> items;
      for (QGraphicsItem* item : graphics->scene()->items())
        if (item->boundingRect().width() >= paper.width()) items << item;
      std::sort(items.begin(), items.end(), [](QGraphicsItem* a, QGraphicsItem* b) {
        return a->sceneBoundingRect().top() < b->sceneBoundingRect().top();
      });
      for (QGraphicsItem* item : items) {
        QImage image(paper, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter painter(&image);
        graphics->scene()->render(&painter, QRectF(QPointF(0, 0), paper),
                                  QRectF(item->mapToScene(QPointF(0, 0)), paper));
        painter.end();
        size_t ink = 0;
        for (int y = 0; y < image.height(); ++y)
          for (int x = 0; x < image.width(); ++x) ink += image.constScanLine(y)[x] < 128;
        inkOnPages << ink;
      }
      dialog->reject();
    });
    QVERIFY(!seams.previewSheet(nullptr, job));
    QCOMPARE(pages, 4);
    QCOMPARE(inkOnPages.size(), 4);
    // Every page has its ten outlines (the last, fewer names): none is blank or nearly so.
    for (int page = 0; page < 4; ++page)
      QVERIFY2(inkOnPages[page] > inkOnPages[0] / 2,
               qPrintable(QString("page %1: %2 dark pixels, page 1 %3")
                              .arg(page + 1)
                              .arg(inkOnPages[page])
                              .arg(inkOnPages[0])));
    QVERIFY(inkOnPages[0] > 10000);
  }

  // The preview's toolbar is reached by Tab from the page, and Space or Enter presses the
  // button the focus is on.
  void previewToolbarTakesTheFocusByKeys_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("printChosen");
    QTest::newRow("Enter on Print") << "Print" << int(Qt::Key_Return) << true;
    QTest::newRow("Space on Close") << "Close" << int(Qt::Key_Space) << false;
    QTest::newRow("Enter on Close") << "Close" << int(Qt::Key_Return) << false;
  }

  void previewToolbarTakesTheFocusByKeys() {
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(bool, printChosen);
    QTemporaryDir folder;
    SheetPrinter device;
    device.UsePdfFile(folder.filePath("sheet.pdf"), 300);
    TForm1Seams seams = MakeDesktopSeams(device);
    QStringList reached;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      dialog->activateWindow();
      if (!QTest::qWaitForWindowActive(dialog)) return;
      // Round the dialog by Tab, noting the toolbar's buttons on the way.
      for (int i = 0; i < 12; ++i) {
        QTest::keyClick(Focused(), Qt::Key_Tab);
        auto* tool = qobject_cast<QToolButton*>(Focused());
        if (tool == nullptr) continue;
        const QString text = tool->text().remove('&');
        if (!reached.contains(text)) reached << text;
        if (text == button && reached.size() == 5) break;
      }
      auto* tool = qobject_cast<QToolButton*>(Focused());
      if (tool == nullptr || tool->text().remove('&') != button) {
        dialog->reject();
        return;
      }
      QTest::keyClick(tool, Qt::Key(key));
    });
    const bool chosen = seams.previewSheet(nullptr, [](PrinterDevice& page) {
      PrinterMetrics metrics;
      HoleBox hole;
      RunSheetJob(page, metrics, SheetSettings(), hole);
    });
    QCOMPARE(reached, (QStringList{"Zoom in", "Zoom out", "Whole page", "Print", "Close"}));
    QCOMPARE(chosen, printChosen);
  }
};

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
  TagApplication app(argc, argv);
  // Run by hand, the test still keeps its log files out of the user's folders.
  QTemporaryDir fallback;
  if (qEnvironmentVariableIsEmpty("TAGPRINT_DRIVE_C"))
    qputenv("TAGPRINT_DRIVE_C", fallback.path().toLocal8Bit());
  WindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
