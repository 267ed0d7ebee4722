#include "window/correction_dialog.h"

#include <QMessageBox>
#include <QPushButton>
#include <stdexcept>

#include "window/texts.h"

namespace tagprint {

CorrectionDialog::CorrectionDialog(CorrectionStore& store, CorrectionKey key, int32_t paperWidth,
                                   int32_t paperHeight, const QString& printer, QWidget* parent)
    : QDialog(parent),
      store_(store),
      key_(std::move(key)),
      paperWidth_(paperWidth),
      paperHeight_(paperHeight),
      printer_(printer) {
  setupUi(this);
  PrinterLabel->setText(WindowTexts::CorrectionFor(printer, key_.paper, key_.source));
  const QString problem = store_.Problem();
  if (!problem.isEmpty()) Refuse(problem + '.');
  QPushButton* none = ButtonBox->button(QDialogButtonBox::Reset);
  none->setText(WindowTexts::BackToNone());
  // Nothing to go back from without a correction.
  none->setEnabled(store_.Find(key_).has_value());
  // Enter in a box is OK, never the removal: OK is the default button. Enter on a focused
  // button presses that button; "Back to none" asks before it removes anything.
  ButtonBox->button(QDialogButtonBox::Ok)->setDefault(true);
  PrintSheetButton->setAutoDefault(false);
  PrintSheetButton->hide();
  SheetLabel->hide();
  // The lengths are what the user came to type; the unit above them is a letter or a
  // Shift+Tab away.
  LeftEdit->setFocus();
  connect(PrintSheetButton, &QPushButton::clicked, this, &CorrectionDialog::PrintSheet);
  connect(ButtonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
          &CorrectionDialog::SaveCorrection);
  connect(none, &QPushButton::clicked, this, &CorrectionDialog::RemoveCorrection);
  connect(ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CorrectionDialog::SetPrintSheet(std::function<bool(QWidget*)> printSheet) {
  printSheet_ = std::move(printSheet);
  PrintSheetButton->setVisible(bool(printSheet_));
  SheetLabel->setVisible(bool(printSheet_));
  SheetLabel->setText(WindowTexts::CheckSheetFirst());
}

void CorrectionDialog::Refuse(const QString& text) {
  MessageLabel->setText(text);
  MessageLabel->show();
  // The dialog grows to take the message whole: the boxes above keep their height.
  layout()->activate();
  resize(width(), qMax(height(), layout()->totalHeightForWidth(width())));
}

void CorrectionDialog::PrintSheet() {
  if (!printSheet_) return;
  try {
    if (!printSheet_(this)) return;
  } catch (const std::exception& e) {
    return Refuse(WindowTexts::CheckSheetNotPrinted(QString::fromLocal8Bit(e.what())));
  }
  SheetLabel->setText(WindowTexts::CheckSheetSent(printer_));
  MessageLabel->hide();
  LeftEdit->setFocus();
}

void CorrectionDialog::SaveCorrection() {
  const LengthUnit unit = InchesRadio->isChecked() ? LengthUnit::Inch : LengthUnit::Millimetre;
  const struct {
    QLabel* label;
    QLineEdit* edit;
    int32_t Measurements::*field;
  } boxes[] = {
      {LeftLabel, LeftEdit, &Measurements::Left},
      {TopLabel, TopEdit, &Measurements::Top},
      {RightLabel, RightEdit, &Measurements::Right},
      {BottomLabel, BottomEdit, &Measurements::Bottom},
      {SquareWidthLabel, SquareWidthEdit, &Measurements::SquareWidth},
      {SquareHeightLabel, SquareHeightEdit, &Measurements::SquareHeight},
  };
  Measurements measured;
  for (const auto& box : boxes) {
    const std::optional<int32_t> length = ParseLength(box.edit->text().toStdString(), unit);
    if (!length) {
      box.edit->setFocus();
      box.edit->selectAll();
      return Refuse(WindowTexts::NotALength(box.edit->text(), box.label->text()));
    }
    measured.*box.field = *length;
  }
  Correction correction;
  try {
    // The sheet measured went through the correction recorded when it was printed; one
    // printed before such records were kept went through the stored one.
    const Correction printedWith =
        store_.CheckSheet(key_).value_or(store_.Find(key_).value_or(Correction{}));
    correction = CorrectionFrom(measured, paperWidth_, paperHeight_, printedWith);
    store_.Save(key_, correction);
  } catch (const std::exception& e) {
    // Neither the store nor the arithmetic changes anything when it throws.
    return Refuse(WindowTexts::NothingSavedAfter(QString::fromLocal8Bit(e.what())));
  }
  if (margins_) {
    const std::string off = InkOffPaper(correction, paperWidth_, paperHeight_, *margins_);
    if (!off.empty())
      QMessageBox::information(this, windowTitle(),
                               WindowTexts::SavedButInkOff(QString::fromStdString(off)));
  }
  accept();
}

void CorrectionDialog::RemoveCorrection() {
  if (QMessageBox::question(
          this, windowTitle(), WindowTexts::RemoveCorrectionQuestion(printer_, key_.paper),
          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  try {
    store_.Remove(key_);
  } catch (const std::exception& e) {
    return Refuse(QString::fromLocal8Bit(e.what()));
  }
  accept();
}

}  // namespace tagprint
