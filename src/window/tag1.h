// The program's one window: the main screen with every user setting, the printing screen
// with its promotional panel, and the check of where the program runs from. Its texts are in
// texts.h.
#pragma once
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "last_sheet.h"
#include "sheet/job.h"
#include "sheet/printer_metrics.h"
#include "ui_tag1.h"

class QTimer;

namespace tagprint {

struct WordsSheet;

// Everything the window reaches outside itself. The program passes the real printer and
// dialogs (MakeDesktopSeams in gui.h); tests pass fakes.
struct TForm1Seams {
  // The printer of the process, which every sheet and every refresh of the metrics reads.
  PrinterDevice* printer = nullptr;
  // The modal printer-setup dialog (printer, paper, copies, orientation). Returns when the
  // user has closed it; confirmed or cancelled makes no difference to the window.
  std::function<void(QWidget* owner)> printerSetupDialog;
  // The modal colour dialog, opened on `preset`. The chosen colour, or nothing if cancelled.
  std::function<std::optional<QColor>(QWidget* owner, const QColor& preset)> colorDialog;
  // Sets the pen colour of the printer's drawing surface for every later sheet.
  std::function<void(const QColor& color)> setPenColor;
  // The pseudo-random generator: seeded once at start-up, then one draw of 0 to 3 per
  // promotional message, each with equal chances.
  std::function<void()> seedRandom;
  std::function<int()> drawMessage;
  // The full path and file name of the running executable, with the platform's separators.
  std::function<QString()> executablePath;
  // A modal message box with a single OK button, with the icon of its kind; returns when the
  // user has closed it. Errors are not shown here but by the application's error handler.
  enum class BoxKind { Information, Warning };
  std::function<void(QWidget* owner, const QString& text, BoxKind kind)> messageBox;
  // Where a sheet went when it went into a file rather than onto paper; empty for paper.
  std::function<QString()> sheetFile;
  // The sheet as Print would send it, in a modal preview over the same printer: the preview
  // calls `runJob` with a device for each page it draws. Nothing is printed or logged there;
  // returns true when the user chose Print in it.
  std::function<bool(QWidget* owner, const std::function<void(PrinterDevice&)>& runJob)>
      previewSheet;
  // Asks for a file (a fresh name is proposed every time) and writes the sheet into it on the
  // printer's paper and resolution: a PDF, or a cut file (SVG or DXF, by the name chosen).
  // Returns the file written, or nothing when the user cancelled.
  enum class SaveAs { Pdf, CutFile, Png };
  std::function<QString(QWidget* owner, SaveAs what,
                        const std::function<void(PrinterDevice&)>& runJob)>
      saveSheet;
  // The folder that takes the sheets when no printer is set up; empty when one is.
  std::function<QString()> noPrinterFolder;
  // Asked before Print sends a sheet: whether to send it to a printer that cannot print now
  // (a paused queue). False leaves everything as it was; unset sends every sheet.
  std::function<bool(QWidget* owner)> confirmSheet;
  // With no printer set up, after a sheet could not be saved in that folder: says `why` and
  // offers to choose another folder, which takes every later sheet. False when the user
  // declined or cancelled.
  std::function<bool(QWidget* owner, const QString& why)> chooseSheetFolder;
  // The printer's scale. Prints the calibration sheet on the printer in use, through the
  // device and canvas a sheet of tags takes, with no printing screen and no log; throws as a
  // sheet does. Returns the file it went into with no printer set up, else empty.
  std::function<QString(QWidget* owner)> printCalibrationSheet;
  // The modal dialog that turns what the user measured on that sheet into the correction of
  // the printer and paper in use, saved or removed there. It prints the sheet only when the
  // user asks, through `printSheet` (false when the user declined). Returns when the user
  // closed it.
  std::function<void(QWidget* owner, const std::function<bool(QWidget*)>& printSheet)>
      correctionDialog;
  // "Printer corrected: sheets moved 0.5 mm left, scaled 99 %" while the printer and paper in
  // use have a correction; empty while they have none.
  std::function<QString()> correctionInUse;
  // Where the window keeps its last sheet between runs; unset, it remembers nothing.
  SheetMemory* memory = nullptr;
  // The printer's choices as they stand; nothing while no printer or file has been taken.
  std::function<std::optional<PrinterChoice>()> printerChoice;
  // Puts remembered choices back before the printer is first read, or the start's (all
  // empty) for Start afresh. A remembered printer that has gone leaves the system's printer
  // to be taken, as at a first start, and nothing is sent; returns the name of the printer
  // that has gone, which the window says at start, else empty.
  std::function<QString(const PrinterChoice& choice)> restorePrinterChoice;
  // What the next Print goes to, as the status line shows it; nothing while no printer or
  // file has been taken.
  struct PrinterInUse {
    QString printer;  // the queue; empty when sheets go into PDF files
    QString paper;    // as Printer Setup lists it
    bool landscape = false;
    int copies = 0;  // 0 where the output takes no copies (a file)
  };
  std::function<std::optional<PrinterInUse>()> printerInUse;
  // A modal question with Yes and No, No the default: true for Yes.
  std::function<bool(QWidget* owner, const QString& question)> askYesNo;
  // A monotonic clock in milliseconds; unset, the process's own.
  std::function<qint64()> clockMs;
};

// The window's controls, their places, captions, first states and tab order are the form
// in tag1.ui, whose widgets are this class's members under their own names (ExitButton,
// WUpDown, ...). A later control lies in front of an earlier one. The class adds behaviour.
class TForm1 : public QWidget, public Ui::TForm1 {
  Q_OBJECT

 public:
  // Builds the form, then runs FormCreate. An error in FormCreate is shown the way every
  // error is shown, and the window is usable all the same.
  explicit TForm1(TForm1Seams seams, QWidget* parent = nullptr);
  ~TForm1() override;

  // Closes the window a second after the run-location warning; not a control of the form.
  QTimer* CloseTimer;
  // In the Print arrow's menu.
  QAction* StartAfreshAction;

  // The kind names in kind order, filled by FormCreate and read by every sheet's log.
  PrinterMetrics Metrics;
  HoleBox Hole;

 public slots:
  void FormCreate();
  void FormActivate();
  void ExitButtonClick();
  void PrintButtonClick();
  void WUpDownClick();
  void HUpDownClick();
  void PrinterSetupButtonClick();
  void SelectPrintColorButtonClick();
  void ContinueButtonClick();
  void CloseTimerTimer();

  void PreviewSheet();
  void SaveSheetAsPdf();
  void SaveSheetForCutting();
  // "Check the printer's scale...": the correction dialog, which prints the calibration
  // sheet when asked.
  void CheckPrinterScale();
  // "Words on the tags...": the words of every later sheet, in their dialog.
  void EditWords();
  // "Marks for a cutting machine...": the registration marks of every later sheet.
  void EditMarks();
  // "Fill and outline...": what lies under every later sheet's tags, and how their outlines
  // and words are printed.
  void EditFill();
  // "Save as PNG...": the sheet as a picture.
  void SaveSheetAsPng();

  void EnterPrintingScreen();
  void ShowPromotion();
  void UpdateTagCounts();
  // Forgets the remembered sheet and puts the window back as a first start shows it.
  void StartAfresh();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Enter on a push button and the size keys in the size boxes.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ConnectHandlers();
  // The sheet of one kind with the window's settings as they stand: the printing screen,
  // then the sheet.
  void PrintKind(int kindIndex);
  // Prints one sheet; with no printer set up and a folder that takes no sheets, offers another
  // folder: the sheet is then to be made again there, or not at all when the user declined.
  enum class SheetOutcome { Made, Again, NotMade };
  SheetOutcome PrintSheetOrChooseFolder(const SheetSettings& settings);
  // What the job reads of the window, as it stands now.
  SheetSettings CurrentSettings(int kindIndex);
  // The menu of the arrow beside the Print button, each entry with its key in the window.
  void CreatePrintMenu();
  // The sheet Print would make of the selected kind, for a preview or a file; empty when
  // no kind is selected. Without `withWords`, the outlines alone (a cut file).
  std::function<void(PrinterDevice&)> SelectedSheetJob(bool withWords = true);
  void SaveSheet(TForm1Seams::SaveAs what);
  // The status bar's first panel: what the next Print goes to (printer, paper, copies, pen),
  // the marks and the tags a sheet holds with them, and the correction of the printer and
  // paper in use; with none of them known it carries the ownership notice.
  void ShowStatusLine();
  qint64 NowMs() const;
  // Asks before a list of more than one sheet goes out again with the same words; true when
  // the sheet is to be printed.
  bool ConfirmListAgain(int kindIndex);
  // Throws, with why and `nothingDone`, when not one tag of the size shown fits the page.
  void RefuseWhereNoTagFits(const QString& nothingDone) const;
  // The controls the printing screen's panel lies over, which it hides while it shows.
  QList<QWidget*> CoveredControls() const;
  // Every entry of the Print menu (sheets, files, words, the scale check, Start afresh), with
  // its key.
  void SetSheetActionsEnabled(bool enabled);
  // Runs one of the window's own modal boxes or dialogs. While it is open, and when the
  // window comes back from it, the window's activation is not a new one.
  template <typename F>
  auto RunModal(F&& show);

  // The remembered sheet: read before FormCreate, shown in the controls, and stored again
  // shortly after every change, so that holding an arrow down writes once.
  void RecallSheet();
  void ShowSheet(const LastSheet& sheet);
  void Remember();
  void RememberPrinter();
  void StoreSheetNow();

  TForm1Seams seams_;
  LastSheet remembered_;
  QTimer* storeTimer_ = nullptr;
  // While the controls show a recalled sheet, their changes are not new choices.
  bool showingSheet_ = false;
  // The colour the colour dialog last returned, which it opens on next time.
  QColor colorDialogColor_ = Qt::black;
  // The words every sheet carries; none until the words dialog gives some.
  SheetWords words_;
  QAction* wordsAction_ = nullptr;
  // The registration marks every sheet carries, as remembered; none at the start.
  MarkSettings marks_;
  QAction* marksAction_ = nullptr;
  // The grid of a sheet of the size shown with `marks` on the printer's paper (throws where
  // the marks cannot be printed there).
  // With `fill` (the window's own unless given), whose bleed sets the cells apart.
  SheetLayout MarkedLayout(const MarkSettings& marks,
                           const std::optional<FillSettings>& fill = std::nullopt) const;
  // The sheet as the window shows it, for the dialogs that draw one of its tags.
  WordsSheet ShownSheet() const;
  // What lies under the tags, as remembered; nothing at the start.
  FillSettings fill_;
  QAction* fillAction_ = nullptr;
  QAction* savePngAction_ = nullptr;
  // Said in the status bar instead of its own notice: a remembered picture gone at the start.
  QString fillNotice_;
  int modalDepth_ = 0;
  bool leftForOwnWindow_ = false;
  // The remembered printer that had gone at start, said once the window knows the one in use.
  QString gonePrinter_;
  // Keys pressed within a second of Continue reach nothing in the window: a double press of
  // Enter that ended the printing screen does not print the sheet again.
  QObject* keyPause_ = nullptr;
  // The words of the last list printed over more than one sheet.
  std::optional<SheetWords> printedList_;
};

// Lower case as the guard compares it: only the letters A to Z change.
QString LowerAsciiLetters(const QString& text);
// Whether the guard refuses a program at `lowerPath`: under a Windows folder on drive C, or
// in a browser's cache of downloads. Plain substring search, no regard to folder boundaries.
bool IsBannedRunLocation(const QString& lowerPath);
}  // namespace tagprint
