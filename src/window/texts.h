// Every sentence the window shows besides its captions: the information text, the messages
// of the printing screen, the warnings and notices, the titles. All of them go through the
// translator under the context of the window's form (TForm1), as its captions in tag1.ui do,
// so that one translation covers the whole window.
#pragma once
#include <QColor>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace tagprint {

// The address of the maker's web site: scheme and host, no path.
inline constexpr char MakerSiteAddress[] = "https://bramblewick.example";

class WindowTexts {
  Q_DECLARE_TR_FUNCTIONS(TForm1)

 public:
  // The window's caption, which every message box of the program carries as its title.
  static QString WindowTitle();
  // The first panel of the status bar: the years, the maker and the site.
  static QString OwnershipNotice();
  // The 22 lines of the information box, joined by line feeds.
  static QString InformationText();

  // One of the four messages of the printing screen: its own lines, then the closing lines
  // common to all four, shown in one colour.
  struct Promotion {
    QColor color;
    QStringList lines;
  };
  static Promotion PromotionMessage(int k);

  // The 24 lines of the run-location warning, each ended by CR LF, with `lowerPath` in line 3.
  static QString RunLocationWarning(const QString& lowerPath);
  // The notice at start-up on a machine with no printer, naming the folder of the sheets.
  static QString NoPrinterNotice(const QString& folder);
  // After a sheet went into a PDF file rather than onto paper.
  static QString SheetSavedNotice(const QString& file);
  // With no printer set up, when the sheets' folder took no sheet: `why`, and the offer of
  // another folder.
  static QString SheetFolderRefused(const QString& why);
  // After Save for a cutting machine.
  static QString CutFileSavedNotice(const QString& file);
  // What a refused sheet left undone, after why it was refused.
  // The Print menu's entry for the words, the words dialog's title, and what it says of a list.
  static QString WordsMenuEntry();
  // Registration marks for a cutting machine: the menu entry, the dialog's title, a length
  // that is not one, and what a sheet holds with the marks chosen.
  static QString MarksMenuEntry();
  static QString MarksDialogTitle();
  static QString NotAMarkLength(const QString& text, const QString& label);
  static QString SheetHolds(int tags, int across, int down, bool marks);
  // Fills and outlines: the menu entry, the dialog's title, a colour that is not one, what a
  // sheet holds with the fill chosen, and the status bar's line for a remembered picture that
  // has gone.
  static QString FillMenuEntry();
  static QString FillDialogTitle();
  static QString NotAColour(const QString& text);
  static QString FilledSheetHolds(int tags, int across, int down, bool bleed);
  static QString PictureGoneNotice(const QString& why);
  // Save as PNG: the menu entry, its dialog's title and what it says when done.
  static QString SavePngEntry();
  static QString PngSavedNotice(const QString& file);
  static QString WordsDialogTitle();
  static QString WordsListCount(int entries, int sheets);
  static QString NoWordsList();
  static QString ListFilter();
  // After a sheet with words was saved for a cutting machine, which takes the outlines alone.
  static QString CutFileWithoutWords();
  static QString NothingPrinted();
  static QString NothingSaved();
  static QString NothingPreviewed();
  // The entry of the Print arrow's menu that forgets the remembered sheet.
  static QString StartAfresh();
  // An error that carries no text of its own.
  static QString UnexpectedError();

  // The titles of the window's dialogs.
  enum class Dialog { PrinterSetup, Preview, SaveAsPdf, SaveForCutting, SaveAsPng, SheetFolder };
  static QString DialogTitle(Dialog dialog);
  // The first entry of Printer Setup's printer list when sheets go into PDF files.
  static QString PdfFileEntry(bool noPrinterSetUp);
  // Printer Setup's error when the spooler cannot list the printers.
  static QString PrintersUnlisted(const QString& reason);
  // What Printer Setup's printer list shows while no printer is chosen.
  static QString ChoosePrinter();
  // Printer Setup's note when the printer in use has gone from the spooler.
  static QString PrinterGone(const QString& queue);
  // A queue's state as Printer Setup shows it: "Ready", "Paused: Paper jam", "Ready, not
  // accepting jobs: Out of card stock". `reason` is the spooler's, empty when it gives none.
  enum class QueueActivity { Ready, Printing, Paused };
  static QString QueueStatus(QueueActivity activity, bool accepting, const QString& reason);
  // Asked before a sheet goes to a paused queue, where it would wait.
  static QString PausedQueueQuestion(const QString& queue, const QString& reason);

  // The status line: what the next Print uses, and what the sheet holds with marks. `printer`
  // is the queue, or empty when sheets go into PDF files; `paper` as Printer Setup lists it;
  // `copies` 0 where the output has none (a file).
  static QString PrintsOn(const QString& printer, const QString& paper, bool landscape, int copies);
  static QString PenColour(const QColor& colour);
  static QString MarksHold(bool fourCorners, int tags);
  // Between the parts of the status line.
  static QString StatusSeparator();
  // At start, when the printer the window used last has gone from the spooler; `now` is the
  // printer sheets go to instead, empty when they go into PDF files or none could be taken.
  static QString RememberedPrinterGone(const QString& gone, const QString& now);
  // Asked before a list of more than one sheet is printed again with the same words.
  static QString PrintListAgain(int names, int sheets);

  // The printer's scale: the calibration sheet and the correction measured on it.
  // With no printer set up, there is none to check or correct.
  static QString NoPrinterToCheck();
  // With no printer set up, where the calibration sheet went instead.
  static QString CalibrationSavedNotice(const QString& file);
  // What the correction dialog's correction is for: the printer, its paper and tray.
  static QString CorrectionFor(const QString& printer, const QString& paper, const QString& source);
  // The correction dialog's button that removes the correction.
  static QString BackToNone();
  // A box of the correction dialog (`label`, its caption) whose text is not a length.
  static QString NotALength(const QString& text, const QString& label);
  // Why a correction was refused, then that nothing was saved.
  static QString NothingSavedAfter(const QString& why);
  // The correction dialog's first step: the calibration sheet, before it is printed; after it
  // went to `printer`; and why it could not be printed.
  static QString CheckSheetFirst();
  static QString CheckSheetSent(const QString& printer);
  static QString CheckSheetNotPrinted(const QString& why);
  // Asked before "Back to none" removes the correction of `printer` on `paper`.
  static QString RemoveCorrectionQuestion(const QString& printer, const QString& paper);
  // A correction saved that moves ink off a paper printed to its edges: `off` says where.
  static QString SavedButInkOff(const QString& off);
};

}  // namespace tagprint
