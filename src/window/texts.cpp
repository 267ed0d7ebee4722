/*
 * Supplies the wording for the window and its dialogs as ready-made strings: captions, menu
 * entries, questions, notices and the parts of a status line. Callers pass in values such as a
 * queue name, a count or a file; a function picks the variant that suits them, fills the numbered
 * places and returns the result without showing anything. Nearly every string goes through tr on
 * each call, so a translator installed later affects the next call. No function changes shared
 * state, so they can be called in any order. Several texts are fragments made to be joined, so
 * their punctuation has to fit what the caller puts before or after them.
 */
#include "texts.h"

#include <QDir>

namespace tagprint {

namespace {
// Converts the address byte by byte as Latin-1, so the constant has to stay within that character
// set. The texts that show the address fetch it here and insert it through a place marker, which
// keeps it out of the strings to be translated.
QString Site() {
  return QString::fromLatin1(MakerSiteAddress);
}
}  // namespace

QString WindowTexts::WindowTitle() {
  return tr("Bramblewick, Inc. Tag Printing");
}

QString WindowTexts::OwnershipNotice() {
  return tr("\u00a9 2001-2002 Bramblewick, Inc.  %1").arg(Site());
}

// The marker %1 stands in three places, and the single arg call fills them all, because arg
// replaces every occurrence of the lowest-numbered marker. A translation may therefore use the
// address more or fewer times, but needs it at least once.
QString WindowTexts::InformationText() {
  // Lines 11 and 12 end in a blank, 15 and 16 in two: the text is kept as it was written.
  return tr("This software is free for your personal use only.\n"
            "It may not be sold, or put on any disc, CD or web site, without the written\n"
            "permission of Bramblewick, Inc.  You are welcome to link to our web site.\n"
            "Copies of the printed tag outlines may not be sold or given away.\n"
            "Anything you make with the printed tags may be sold or given away,\n"
            "once the tags have been decorated.\n"
            "Bramblewick, Inc. - %1\n"
            "\n"
            "To use this software:\n"
            "1. Printer Setup -- select the printer, paper size, # of copies and orientation.\n"
            "2. Tag Size -- use the up/down arrows at the end ot the Width and Length to set \n"
            "the size you want the tags to print.  The number of tags that will fit on the sheet "
            "will \n"
            "be shown just below.\n"
            "3. Select the \"Kind of Tag\".\n"
            "4. Select Print Color - default is Black.  \n"
            "5. Print -- click print when ready to print the sheet of tags.  \n"
            "\n"
            "\n"
            "Thank you for using this software.\n"
            "Visit us at %1 to see all of our products.\n"
            "If you use these tags for a class or a demonstration, please give each student\n"
            "or person shown the name Bramblewick, Inc. and %1.")
      .arg(Site());
}

// Returns a colour and the lines to show in it, one list entry per line. The address is filled in
// before the closing block is joined on, so markers are looked for only in the message's own text.
// For k = 1 the own text has 4 line feeds and the closing block 4, so the split gives 9 entries,
// the last one empty; k = 0 gives 10 and k = 3 gives 14. Code that lays out the lines has to cope
// with these different lengths.
WindowTexts::Promotion WindowTexts::PromotionMessage(int k) {
  // Each message's own lines end in a line feed, so the closing lines follow them directly.
  const QString closing =
      tr("Bramblewick Freeware development is paid for by your\n"
         "orders of Bramblewick products, Thank you.\n"
         "\n"
         "Wait for Printing to complete, before pressing Continue.\n");
  QColor color;
  QString own;
  switch (k) {
    case 0:
      color = QColor(255, 0, 0);
      own =
          tr("Visit %1/snugform/snugform.htm\n"
             "to learn about \"Snugform - Volume 1 Template Printing\" cdrom\n"
             "and about the 30 box templates all of which are sizeable\n"
             "as easily as this sheet of tags.\n"
             "\n");
      break;
    case 1:
      color = QColor(0, 0, 0);
      own =
          tr("Visit %1/sheets/sheets.htm\n"
             "to learn about Bramblewick sheets of rubber\n"
             "over 70 sheets of high quality images.\n"
             "\n");
      break;
    case 2:
      color = QColor(0, 128, 0);
      own =
          tr("Visit %1/snugform/snugform.htm\n"
             "to learn about \"Snugform - Frames Template Printing\" cdrom\n"
             "and about the 41 frame templates all of which are sizeable\n"
             "as easily as this sheet of tags.\n"
             "\n");
      break;
    // Serves 3, the highest number the window's generator draws, and also any number outside 0 to
    // 3, so a colour and a text come back whatever k is.
    default:
      color = QColor(0, 0, 255);
      own =
          tr("Visit %1/resources/tindledolls.htm\n"
             "\n"
             "Bramblewick presents the Tindle Doll Kit\n"
             "Jointed Dolls, Animals and Fantasy Figures\n"
             "Thousands of combinations\n"
             "Perfect for both beginners and experienced stampers\n"
             "Adults and children can both enjoy the possibilities\n"
             "\n"
             "\n");
      break;
  }
  // The closing block ends in an empty line: the last line feed opens it.
  return {color, (own.arg(Site()) + closing).split(QLatin1Char('\n'))};
}

// The line ends are converted before the path is inserted, so the replacement cannot touch
// characters of the path. The path is shown in the form the caller passes, which by the
// parameter's name is the lower-case one the location check compares, not the spelling on disk.
QString WindowTexts::RunLocationWarning(const QString& lowerPath) {
  const QString text =
      tr("***********WARNING****************\n"
         "You have downloaded the program to:\n"
         "\"%1\"\n"
         " \n"
         "This program will not run if saved to\n"
         "any directory/folder in \"c:\\windows\\...\" or if\n"
         "\"temporary internet file\" is in the path name\n"
         " \n"
         "This program must be downloaded and saved\n"
         "to your harddrive to run correctly.\n"
         " \n"
         "The program will exit when you click \"OK\".\n"
         " \n"
         "Then select to download the program again,\n"
         "and this time when your browser asks you\n"
         "if you want to run or save the program,\n"
         "select that you want to save.\n"
         " \n"
         "Remember the complete path and filename\n"
         "where you saved the program.\n"
         "A good way to do that is to make a directory\n"
         "\"c:/Bramblewick\" and save the program there.\n"
         " \n"
         "Thank you for using Bramblewick, Inc. products.\n");
  // Every line is ended by CR LF, the last one too; the path goes in as it is.
  return QString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n")).arg(lowerPath);
}

// The folder is turned to the platform's separators here, so callers can pass it in Qt's form with
// forward slashes.
QString WindowTexts::NoPrinterNotice(const QString& folder) {
  return tr("No printer is set up on this computer, so each sheet will be saved as a PDF file "
            "(tagprint-sheet.pdf, tagprint-sheet-2.pdf, ...) in this folder:\n%1\n\n"
            "To print on paper, set up a printer and choose it in Printer Setup.")
      .arg(QDir::toNativeSeparators(folder));
}

// Unlike the folder in NoPrinterNotice, the file name is shown exactly as passed, with no change
// of separators.
QString WindowTexts::SheetSavedNotice(const QString& file) {
  return tr("The sheet has been saved as a PDF file:\n%1").arg(file);
}

// The reason opens the message as a paragraph of its own, so it should be a complete sentence. The
// question that follows is worded for a yes or no answer.
QString WindowTexts::SheetFolderRefused(const QString& why) {
  return tr("%1\n\nThe sheet could not be saved in this folder. Choose another folder for the "
            "sheets? It will be used for every sheet from now on.")
      .arg(why);
}

QString WindowTexts::CutFileSavedNotice(const QString& file) {
  return tr("The sheet has been saved for a cutting machine:\n%1").arg(file);
}

// The ampersand marks the letter that selects the entry from the keyboard. The entries here use W,
// M, F, G and A; a translation should keep such letters distinct within one menu.
QString WindowTexts::WordsMenuEntry() {
  return tr("&Words on the tags...");
}

QString WindowTexts::MarksMenuEntry() {
  return tr("&Marks for a cutting machine...");
}

QString WindowTexts::MarksDialogTitle() {
  return tr("Marks for a Cutting Machine");
}

// Takes the label as it stands on the form and reduces it to a plain field name: every ampersand
// goes, then all colons at the end, so "&Length:" becomes "Length". A blank after the colon would
// stop the trimming. Text and field go in through one arg call, which fills both markers in a
// single pass; with two chained calls, a "%2" typed by the user would be taken for a marker.
QString WindowTexts::NotAMarkLength(const QString& text, const QString& label) {
  QString field = label;
  field.remove('&');
  while (field.endsWith(':')) field.chop(1);
  return tr("\"%1\" is not a length (%2): type a number of millimetres such as 10, or 0.625 in.")
      .arg(text, field);
}

// The grid is mentioned only with marks; without them, across and down are ignored and may hold
// anything. Chaining arg works here because the count text and the numbers contain no percent
// sign.
QString WindowTexts::SheetHolds(int tags, int across, int down, bool marks) {
  // Only exactly 1 takes the singular, so an empty sheet reads "0 tags".
  const QString count = tags == 1 ? tr("1 tag") : tr("%1 tags").arg(tags);
  return marks ? tr("With these marks a sheet holds %1 of the size shown, in a grid of %2 across "
                    "and %3 down.")
                     .arg(count)
                     .arg(across)
                     .arg(down)
               : tr("Without marks a sheet holds %1 of the size shown.").arg(count);
}

QString WindowTexts::FillMenuEntry() {
  return tr("&Fill and outline...");
}

QString WindowTexts::FillDialogTitle() {
  return tr("Fill and Outline");
}

QString WindowTexts::NotAColour(const QString& text) {
  return tr("\"%1\" is not a colour: type it as #RRGGBB, such as #3366CC.").arg(text);
}

// Same pattern as SheetHolds, but the grid appears only when there is bleed between the tags;
// otherwise across and down are unused.
QString WindowTexts::FilledSheetHolds(int tags, int across, int down, bool bleed) {
  const QString count = tags == 1 ? tr("1 tag") : tr("%1 tags").arg(tags);
  return bleed ? tr("With the bleed between them a sheet holds %1 of the size shown, %2 across "
                    "and %3 down.")
                     .arg(count)
                     .arg(across)
                     .arg(down)
               : tr("A sheet holds %1 of the size shown.").arg(count);
}

// The second sentence follows after a blank, so the reason must bring its own full stop.
QString WindowTexts::PictureGoneNotice(const QString& why) {
  return tr("%1 The tags are not filled.").arg(why);
}

QString WindowTexts::SavePngEntry() {
  return tr("Save as PN&G...");
}

QString WindowTexts::PngSavedNotice(const QString& file) {
  return tr("The sheet has been saved as a picture:\n%1").arg(file);
}

QString WindowTexts::WordsDialogTitle() {
  return tr("Words on the tags");
}

// Each number chooses its singular or plural separately: 1 and 1 give "1 name, 1 sheet", while 30
// and 2 give "30 names, 2 sheets". The comma between them is not translated.
QString WindowTexts::WordsListCount(int entries, int sheets) {
  return (entries == 1 ? tr("1 name") : tr("%1 names").arg(entries)) + QStringLiteral(", ") +
         (sheets == 1 ? tr("1 sheet") : tr("%1 sheets").arg(sheets));
}

QString WindowTexts::NoWordsList() {
  return tr("No list is open.");
}

// This is Qt's file dialog filter syntax: two semicolons separate the choices and the patterns
// stand in parentheses. A translation may change the words but has to keep both, or the dialog
// filters wrongly.
QString WindowTexts::ListFilter() {
  return tr("Lists of names (*.txt *.csv);;All files (*)");
}

QString WindowTexts::CutFileWithoutWords() {
  return tr(
      "Cut files carry no words (a cutting machine would cut the letters out): it holds "
      "the outlines alone.");
}

// This and the next two are whole sentences, so they can follow a reason in an error message, as
// NothingSavedAfter does with NothingSaved.
QString WindowTexts::NothingPrinted() {
  return tr("Nothing was printed.");
}

QString WindowTexts::NothingSaved() {
  return tr("Nothing was saved.");
}

QString WindowTexts::NothingPreviewed() {
  return tr("There is nothing to preview.");
}

QString WindowTexts::UnexpectedError() {
  return tr("An unexpected error occurred.");
}

// The switch has no default, which lets a compiler warn when a new dialog is added without a
// title. A value outside the enumeration gets an empty string.
QString WindowTexts::DialogTitle(Dialog dialog) {
  switch (dialog) {
    case Dialog::PrinterSetup:
      return tr("Printer Setup");
    case Dialog::Preview:
      return tr("Preview");
    case Dialog::SaveAsPdf:
      return tr("Save as PDF");
    case Dialog::SaveForCutting:
      return tr("Save for a cutting machine");
    case Dialog::SaveAsPng:
      return tr("Save as PNG");
    case Dialog::SheetFolder:
      return tr("Folder for the sheets");
  }
  return {};
}

QString WindowTexts::PdfFileEntry(bool noPrinterSetUp) {
  return noPrinterSetUp ? tr("No printer is set up: sheets are saved as PDF files")
                        : tr("PDF file");
}

// The text adds the final full stop itself, so the reason should come without one.
QString WindowTexts::PrintersUnlisted(const QString& reason) {
  return tr("Printer Setup cannot list the printers: %1.").arg(reason);
}

QString WindowTexts::StartAfresh() {
  return tr("Start &afresh");
}

QString WindowTexts::ChoosePrinter() {
  return tr("Choose a printer");
}

QString WindowTexts::PrinterGone(const QString& queue) {
  return tr("The printer \"%1\" is not known to the print spooler any more. Choose another "
            "printer.")
      .arg(queue);
}

// Builds the status from the inside out: activity first, then whether jobs are accepted, then the
// reason. A paused queue that refuses jobs, with the reason "out of paper", reads "Paused, not
// accepting jobs: out of paper".
QString WindowTexts::QueueStatus(QueueActivity activity, bool accepting, const QString& reason) {
  QString status;
  switch (activity) {
    case QueueActivity::Ready:
      status = tr("Ready");
      break;
    case QueueActivity::Printing:
      status = tr("Printing");
      break;
    case QueueActivity::Paused:
      status = tr("Paused");
      break;
  }
  if (!accepting) status = tr("%1, not accepting jobs").arg(status);
  // The two-argument form fills both markers in one pass, so a percent sign in the reason is left
  // as it is.
  if (!reason.isEmpty()) status = tr("%1: %2").arg(status, reason);
  return status;
}

// An empty reason drops the colon and what follows it. Otherwise the reason is placed before a
// full stop and should not end in one.
QString WindowTexts::PausedQueueQuestion(const QString& queue, const QString& reason) {
  const QString paused = reason.isEmpty()
                             ? tr("The printer \"%1\" is paused.").arg(queue)
                             : tr("The printer \"%1\" is paused: %2.").arg(queue, reason);
  return paused + QLatin1Char('\n') +
         tr("The sheet would wait in its queue until the printer is resumed.\n\n"
            "Send the sheet anyway?");
}

// An empty printer name means the sheets go into PDF files, and copies of 0 or less leave the
// copies out. A4, landscape and 2 copies on "Office" read: Prints on "Office", A4 landscape, 2
// copies.
QString WindowTexts::PrintsOn(const QString& printer, const QString& paper, bool landscape,
                              int copies) {
  QString page = landscape ? tr("%1 landscape").arg(paper) : paper;
  if (copies > 0) page += ", " + (copies == 1 ? tr("1 copy") : tr("%1 copies").arg(copies));
  return printer.isEmpty() ? tr("PDF files, %1").arg(page)
                           : tr("Prints on \"%1\", %2").arg(printer, page);
}

QString WindowTexts::PenColour(const QColor& colour) {
  // The colours people call by a name; any other by its number, as the colour dialog shows it.
  struct Named {
    // Written without an alpha byte, which is why the colour looked up is masked before the
    // comparison.
    QRgb rgb;
    // The untranslated source word. QT_TR_NOOP only marks it for the translation tools; tr looks
    // it up when a match is found, so the static table does not fix the language at its first use.
    const char* name;
  };
  static const Named kNamed[] = {
      {0x000000, QT_TR_NOOP("black")},  {0x808080, QT_TR_NOOP("grey")},
      {0xc0c0c0, QT_TR_NOOP("silver")}, {0xffffff, QT_TR_NOOP("white")},
      {0x800000, QT_TR_NOOP("maroon")}, {0xff0000, QT_TR_NOOP("red")},
      {0x800080, QT_TR_NOOP("purple")}, {0xff00ff, QT_TR_NOOP("magenta")},
      {0x008000, QT_TR_NOOP("green")},  {0x00ff00, QT_TR_NOOP("lime")},
      {0x808000, QT_TR_NOOP("olive")},  {0xffff00, QT_TR_NOOP("yellow")},
      {0x000080, QT_TR_NOOP("navy")},   {0x0000ff, QT_TR_NOOP("blue")},
      {0x008080, QT_TR_NOOP("teal")},   {0x00ffff, QT_TR_NOOP("cyan")},
  };
  // QColor::rgb returns an opaque alpha in the top byte, so black arrives as 0xff000000. Without
  // the mask no entry of the table would match.
  const QRgb rgb = colour.rgb() & 0xffffff;
  // Only an exact match earns a name: 0x808080 gives "grey pen", while 0x808081 falls through to
  // "pen #808081".
  for (const Named& named : kNamed)
    if (named.rgb == rgb) return tr("%1 pen").arg(tr(named.name));
  return tr("pen %1").arg(colour.name());
}

// The pattern is chosen first and the count then goes into whichever was taken, so both
// translations need the marker.
QString WindowTexts::MarksHold(bool fourCorners, int tags) {
  const QString count = tags == 1 ? tr("1 tag") : tr("%1 tags").arg(tags);
  return (fourCorners ? tr("four corners: %1") : tr("three marks: %1")).arg(count);
}

QString WindowTexts::StatusSeparator() {
  return QStringLiteral("; ");
}

// The lead has no full stop because it either ends there or runs on into the printer now in use.
// With an empty `now`, the sentence is simply closed.
QString WindowTexts::RememberedPrinterGone(const QString& gone, const QString& now) {
  const QString lead = tr("The printer \"%1\" used last time is not set up any more").arg(gone);
  // One arg call with two values matters here: the lead already contains a printer name, and a
  // percent marker in that name must not be filled with the second value.
  return now.isEmpty() ? lead + '.' : tr("%1; sheets now go to \"%2\".").arg(lead, now);
}

// There is no singular form, as the window asks this only for a list that takes more than one
// sheet.
QString WindowTexts::PrintListAgain(int names, int sheets) {
  return tr("Print the %1 names again, %2 sheets?").arg(names).arg(sheets);
}

QString WindowTexts::NoPrinterToCheck() {
  return tr(
      "There is no printer to check: the sheets go into PDF files. Choose a printer in "
      "Printer Setup first.");
}

QString WindowTexts::CalibrationSavedNotice(const QString& file) {
  return tr("With no printer set up, the calibration sheet has been saved as \"%1\". There is "
            "no printer to correct; printed from a PDF viewer at actual size, its rulers show "
            "what that way to paper does to the scale.")
      .arg(QDir::toNativeSeparators(file));
}

// The paper source is optional: an empty one selects a sentence that ends after the paper, rather
// than leaving a dangling "from".
QString WindowTexts::CorrectionFor(const QString& printer, const QString& paper,
                                   const QString& source) {
  return source.isEmpty()
             ? tr("For the printer \"%1\" on %2 paper.").arg(printer, paper)
             : tr("For the printer \"%1\" on %2 paper from %3.").arg(printer, paper, source);
}

QString WindowTexts::BackToNone() {
  return tr("Back to none");
}

// Cleans the label as NotAMarkLength does, but accepts other ways of writing a length in its
// examples, such as fractions and a decimal comma. It already says that nothing was saved, so
// passing it through NothingSavedAfter would say so twice.
QString WindowTexts::NotALength(const QString& text, const QString& label) {
  QString field = label;
  field.remove('&');
  while (field.endsWith(':')) field.chop(1);
  return tr("\"%1\" is not a length (%2): type what the ruler reads, such as 1 1/16 in, "
            "2.54 cm or 25,4 mm. Nothing was saved.")
      .arg(text, field);
}

// Joins with one blank and adds no punctuation, so the reason must be a finished sentence.
QString WindowTexts::NothingSavedAfter(const QString& why) {
  return why + ' ' + NothingSaved();
}

QString WindowTexts::CheckSheetFirst() {
  return tr(
      "First print the check sheet; measure it when it is out, then type what you "
      "measured below. To correct a typing mistake, type again: nothing is printed.");
}

QString WindowTexts::CheckSheetSent(const QString& printer) {
  return tr("The check sheet went to \"%1\". Measure it when it is out, then type what you "
            "measured below.")
      .arg(printer);
}

// The reason ends the message, so its own full stop is the only one.
QString WindowTexts::CheckSheetNotPrinted(const QString& why) {
  return tr("The check sheet was not printed: %1").arg(why);
}

QString WindowTexts::RemoveCorrectionQuestion(const QString& printer, const QString& paper) {
  return tr("Remove the correction of the printer \"%1\" on %2 paper? Its sheets will print "
            "as the printer places them, uncorrected.")
      .arg(printer, paper);
}

// The added text follows the full stop as a sentence of its own, so it needs a capital and its own
// ending.
QString WindowTexts::SavedButInkOff(const QString& off) {
  return tr("The correction is saved. %1").arg(off);
}

}  // namespace tagprint
