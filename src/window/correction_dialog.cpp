#include "window/correction_dialog.h"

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
      paperHeight_(paperHeight) {
  setupUi(this);
  PrinterLabel->setText(WindowTexts::CorrectionFor(printer, key_.paper, key_.source));
  QPushButton* none = ButtonBox->button(QDialogButtonBox::Reset);
  none->setText(WindowTexts::BackToNone());
  // Enter in a box is OK, never the removal: OK is the default button. Enter on a focused
  // button presses that button, "Back to none" as well as Cancel.
  ButtonBox->button(QDialogButtonBox::Ok)->setDefault(true);
  // The lengths are what the user came to type; the unit above them is a letter or a
  // Shift+Tab away.
  LeftEdit->setFocus();
  connect(ButtonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this,
          &CorrectionDialog::SaveCorrection);
  connect(none, &QPushButton::clicked, this, &CorrectionDialog::RemoveCorrection);
  connect(ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CorrectionDialog::Refuse(const QString& text) {
  MessageLabel->setText(text);
  MessageLabel->show();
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
  try {
    store_.Save(key_, CorrectionFrom(measured, paperWidth_, paperHeight_));
  } catch (const std::exception& e) {
    return Refuse(WindowTexts::NothingSavedAfter(QString::fromLocal8Bit(e.what())));
  }
  accept();
}

void CorrectionDialog::RemoveCorrection() {
  try {
    store_.Remove(key_);
  } catch (const std::exception& e) {
    return Refuse(QString::fromLocal8Bit(e.what()));
  }
  accept();
}

}  // namespace tagprint
