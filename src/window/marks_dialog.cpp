/*
 * Edits the registration marks directly in the form's widgets, with no separate copy of the
 * settings: Marks() reads the radio buttons and texts afresh on each call. A change to a widget
 * runs Update(), which shows either what describe_ says of the marks or why a length is refused.
 * accept() asks Marks() once more and closes the dialog only if it gets a result.
 */
#include "window/marks_dialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "window/texts.h"

namespace tagprint {

MarksDialog::MarksDialog(const MarkSettings& marks,
                         std::function<QString(const MarkSettings&)> describe, QWidget* parent)
    : QDialog(parent), describe_(std::move(describe)) {
  setupUi(this);
  setWindowTitle(WindowTexts::MarksDialogTitle());
  NoneRadio->setChecked(marks.layout == MarksLayout::None);
  ThreeRadio->setChecked(marks.layout == MarksLayout::Three);
  FourRadio->setChecked(marks.layout == MarksLayout::Four);
  InsetEdit->setText(QString::fromStdString(MillimetreText(marks.inset)));
  LengthEdit->setText(QString::fromStdString(MillimetreText(marks.length)));
  ThicknessEdit->setText(QString::fromStdString(MillimetreText(marks.thickness)));
  // Enter in a length presses OK, which refuses a length it cannot take.
  Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(Buttons, &QDialogButtonBox::accepted, this, &MarksDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &MarksDialog::reject);
  for (QRadioButton* radio : {NoneRadio, ThreeRadio, FourRadio})
    connect(radio, &QRadioButton::toggled, this, [this] { Update(); });
  for (QLineEdit* edit : {InsetEdit, LengthEdit, ThicknessEdit})
    connect(edit, &QLineEdit::textChanged, this, [this] { Update(); });
  // The widgets were filled before their signals were connected, so Update() has not run yet.
  // Without this call the sheet's line and the enabled boxes would not match the marks until the
  // first change.
  Update();
  // The focus starts on the layout chosen, as a group of radio buttons takes it.
  (FourRadio->isChecked() ? FourRadio : ThreeRadio->isChecked() ? ThreeRadio : NoneRadio)
      ->setFocus();
}

std::optional<MarkSettings> MarksDialog::Marks(QString* why, QLineEdit** at) const {
  MarkSettings marks;
  marks.layout = ThreeRadio->isChecked()  ? MarksLayout::Three
                 : FourRadio->isChecked() ? MarksLayout::Four
                                          : MarksLayout::None;
  // Returns before the texts are read, so a bad length left in a box does not block OK. The
  // lengths returned are then the defaults of MarkSettings, not what the boxes show.
  if (!marks.On()) return marks;
  const struct {
    QLineEdit* edit;
    QLabel* label;
    int32_t MarkSettings::*field;
  } lengths[] = {{InsetEdit, InsetLabel, &MarkSettings::inset},
                 {LengthEdit, LengthLabel, &MarkSettings::length},
                 {ThicknessEdit, ThicknessLabel, &MarkSettings::thickness}};
  for (const auto& length : lengths) {
    const std::optional<int32_t> micrometres =
        ParseLength(length.edit->text().toStdString(), true);
    // Each length against its own range, so that the one to mend is known.
    MarkSettings alone{marks.layout};
    if (micrometres) alone.*length.field = *micrometres;
    const std::string refused = micrometres ? CheckMarkSettings(alone) : std::string();
    // `refused` is also empty when the text could not be parsed, so both tests are needed.
    if (!micrometres || !refused.empty()) {
      if (why)
        *why = micrometres ? QString::fromStdString(refused)
                           : WindowTexts::NotAMarkLength(length.edit->text(), length.label->text());
      if (at) *at = length.edit;
      return std::nullopt;
    }
    marks.*length.field = *micrometres;
  }
  return marks;
}

void MarksDialog::Update() {
  const bool on = !NoneRadio->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{InsetLabel, InsetEdit, LengthLabel, LengthEdit,
                                                    ThicknessLabel, ThicknessEdit, UnitsLabel})
    w->setEnabled(on);
  QString why;
  // Called without `at`, so typing a bad length changes only the message and leaves the focus
  // alone.
  const std::optional<MarkSettings> marks = Marks(&why);
  SheetLabel->setText(marks ? (describe_ ? describe_(*marks) : QString()) : why);
}

void MarksDialog::accept() {
  QString why;
  QLineEdit* at = nullptr;
  // Marks() sets `at` wherever it returns nothing, so it can be used below unchecked; a new way to
  // fail there must set it too.
  if (Marks(&why, &at)) {
    QDialog::accept();
    return;
  }
  SheetLabel->setText(why);
  // The length that cannot be taken has the focus, to be mended.
  at->setFocus();
  at->selectAll();
}

}  // namespace tagprint
