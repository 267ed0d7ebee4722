// "Words on the tags...": the words every sheet carries from now on, the same lines on every
// tag or one tag per line of a list, their font and largest size, with one tag of the sheet
// drawn as it will print. The form is words_dialog.ui; the behaviour is here.
#pragma once
#include <QColor>
#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "output/words_file.h"
#include "sheet/job.h"
#include "ui_words_dialog.h"

namespace tagprint {

// The sheet the words go on, as the window shows it now.
struct WordsSheet {
  const TagKindInfo* kind = nullptr;
  int16_t width = kWidthStart;
  int16_t length = kLengthStart;
  PrinterMetrics metrics;  // the printer's resolution and page
  QColor pen = Qt::black;
  bool hole = true;
  FillSettings fill;  // what lies under the tag, and how its outline and words are printed
};

// One tag of `sheet` with `words` (the first tag's words) as it prints, at most 300 dots per
// inch, on white, with its fill and the fill's bleed round it. Throws what the sheet job throws for
// the words (a line that does not fit, a missing font); `bare` then holds the tag without words.
QImage DrawOneTag(const WordsSheet& sheet, const SheetWords& words, QImage* bare = nullptr);

// Empty when every tag of `words` fits `sheet` as the sheet job fits them, else why not, as
// the job would refuse the sheet (which tag, how long its line is at the least size and how
// long it may be).
QString WordsThatDoNotFit(const WordsSheet& sheet, const SheetWords& words);

class WordsDialog : public QDialog, public Ui::WordsDialog {
  Q_OBJECT

 public:
  // `openList` asks for a list file and returns its name, empty when cancelled.
  WordsDialog(const SheetWords& words, const WordsSheet& sheet,
              std::function<QString(QWidget* owner)> openList, QWidget* parent = nullptr);

  // The words as the dialog stands: none, the lines given, or the list read.
  SheetWords Words() const;

 private:
  void OpenList();
  void Redraw();
  // Fits every tag of the list as the sheet will, and keeps what does not fit (which tag,
  // how long its line is and may be at the least size) for the list's line to say.
  void CheckList();
  // A spreadsheet's list: its columns in the table, the first one on the tag; and its tags
  // made again from the columns ticked there.
  void ShowColumns();
  void TakeColumns();

  WordsSheet sheet_;
  std::function<QString(QWidget*)> openList_;
  std::vector<TagWords> list_;
  QString listProblem_;
  std::optional<WordsTable> table_;  // the list's columns, when it is a spreadsheet's
};

}  // namespace tagprint
