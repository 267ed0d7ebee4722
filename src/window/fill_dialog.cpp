/*
 * Shows a FillSettings in the form's widgets and reads it back out of them. No copy of the
 * settings is kept: Fill builds a fresh one from the widgets, or gives a message and the box at
 * fault. Update does this after a finished edit and hands the result to the caller's functions,
 * which describe the sheet and draw the tag. OK goes through the same reading, plus a trial
 * drawing for a picture, before the dialog closes.
 */
#include "window/fill_dialog.h"

#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

#include "window/texts.h"

namespace tagprint {

namespace {

QString RgbText(uint32_t rgb) {
  return QColor::fromRgb(static_cast<QRgb>(rgb)).name(QColor::HexRgb).toUpper();
}

// The pattern comes first because QColor also takes names such as "red" and short forms such as
// "#F00", which are refused here. The mask drops the opaque alpha that rgb() adds: "#1a2b3c" gives
// 0xFF1A2B3C, kept as 0x1A2B3C.
std::optional<uint32_t> ParseRgbText(const QString& text) {
  static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
  if (!rgb.match(text.trimmed()).hasMatch()) return std::nullopt;
  return QColor::fromString(text.trimmed()).rgb() & 0xFFFFFF;
}

}  // namespace

FillDialog::FillDialog(const FillSettings& fill,
                       std::function<QString(const FillSettings&)> describe,
                       std::function<QImage(const FillSettings&)> drawTag,
                       std::function<QString(QWidget*)> openPicture, QWidget* parent)
    : QDialog(parent),
      describe_(std::move(describe)),
      drawTag_(std::move(drawTag)),
      openPicture_(std::move(openPicture)) {
  setupUi(this);
  setWindowTitle(WindowTexts::FillDialogTitle());
  NoFillRadio->setChecked(fill.kind == FillKind::None);
  ColourRadio->setChecked(fill.kind == FillKind::Colour);
  PictureRadio->setChecked(fill.kind == FillKind::Picture);
  ColourEdit->setText(RgbText(fill.rgb));
  PictureEdit->setText(QString::fromStdString(fill.picture));
  CoverRadio->setChecked(fill.fit == PictureFit::Cover);
  FitRadio->setChecked(fill.fit == PictureFit::Fit);
  BleedEdit->setText(QString::fromStdString(MillimetreText(fill.bleed)));
  PrintedRadio->setChecked(fill.outline == OutlineStyle::Printed);
  FaintRadio->setChecked(fill.outline == OutlineStyle::Faint);
  NoOutlineRadio->setChecked(fill.outline == OutlineStyle::None);
  WordsColourCheck->setChecked(fill.wordsRgb.has_value());
  // Without a words' colour the box starts at #000000, which counts only once the check box is
  // ticked.
  WordsColourEdit->setText(RgbText(fill.wordsRgb.value_or(0)));
  Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  connect(Buttons, &QDialogButtonBox::accepted, this, &FillDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &FillDialog::reject);
  connect(BrowseButton, &QPushButton::clicked, this, [this] {
    const QString file = openPicture_ ? openPicture_(this) : QString();
    if (file.isEmpty()) return;
    PictureEdit->setText(file);
    // setText does not emit editingFinished, so the new picture has to be shown by hand.
    Update();
  });
  // Connected only after the widgets are filled, so that setting them above does not run Update on
  // a half-filled form; the one call below does the first drawing.
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
           NoFillRadio, ColourRadio, PictureRadio, CoverRadio, FitRadio, PrintedRadio, FaintRadio,
           NoOutlineRadio, WordsColourCheck})
    connect(button, &QAbstractButton::toggled, this, [this] { Update(); });
  // A line of text is taken when it is left or Enter is pressed: a picture's file is read
  // then, not at every letter typed.
  for (QLineEdit* edit : {ColourEdit, PictureEdit, BleedEdit, WordsColourEdit})
    connect(edit, &QLineEdit::editingFinished, this, [this] { Update(); });
  Update();
  (PictureRadio->isChecked()  ? PictureRadio
   : ColourRadio->isChecked() ? ColourRadio
                              : NoFillRadio)
      ->setFocus();
}

// Reads only what the choices made put to use: a bad colour left in a box that is switched off
// refuses nothing, and its field keeps the default of FillSettings. The first problem found ends
// the reading. Both pointers may be null.
std::optional<FillSettings> FillDialog::Fill(QString* why, QWidget** at) const {
  FillSettings fill;
  const auto refuse = [&](const QString& text, QWidget* where) -> std::optional<FillSettings> {
    if (why) *why = text;
    if (at) *at = where;
    return std::nullopt;
  };
  fill.kind = ColourRadio->isChecked()    ? FillKind::Colour
              : PictureRadio->isChecked() ? FillKind::Picture
                                          : FillKind::None;
  fill.fit = FitRadio->isChecked() ? PictureFit::Fit : PictureFit::Cover;
  fill.outline = FaintRadio->isChecked()       ? OutlineStyle::Faint
                 : NoOutlineRadio->isChecked() ? OutlineStyle::None
                                               : OutlineStyle::Printed;
  if (fill.kind == FillKind::Colour) {
    const std::optional<uint32_t> rgb = ParseRgbText(ColourEdit->text());
    if (!rgb) return refuse(WindowTexts::NotAColour(ColourEdit->text()), ColourEdit);
    fill.rgb = *rgb;
  }
  if (fill.kind == FillKind::Picture) fill.picture = PictureEdit->text().trimmed().toStdString();
  if (fill.On()) {
    const std::optional<int32_t> bleed = ParseLength(BleedEdit->text().toStdString(), true);
    if (!bleed)
      return refuse(WindowTexts::NotAMarkLength(BleedEdit->text(), BleedLabel->text()), BleedEdit);
    fill.bleed = *bleed;
  }
  if (WordsColourCheck->isChecked()) {
    const std::optional<uint32_t> rgb = ParseRgbText(WordsColourEdit->text());
    if (!rgb) return refuse(WindowTexts::NotAColour(WordsColourEdit->text()), WordsColourEdit);
    fill.wordsRgb = *rgb;
  }
  // The boxes are sound one by one here; this checks the settings together. An empty string means
  // accepted.
  if (const std::string refused = CheckFillSettings(fill); !refused.empty())
    return refuse(QString::fromStdString(refused),
                  fill.kind == FillKind::Picture && fill.picture.empty() ? PictureEdit : BleedEdit);
  return fill;
}

void FillDialog::Update() {
  ColourEdit->setEnabled(ColourRadio->isChecked());
  for (QWidget* w :
       std::initializer_list<QWidget*>{PictureEdit, BrowseButton, CoverRadio, FitRadio})
    w->setEnabled(PictureRadio->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{BleedLabel, BleedEdit})
    w->setEnabled(!NoFillRadio->isChecked());
  WordsColourEdit->setEnabled(WordsColourCheck->isChecked());
  QString why;
  const std::optional<FillSettings> fill = Fill(&why);
  // The drawing of the last readable fill stays up while the message is shown.
  if (!fill) {
    SheetLabel->setText(why);
    return;
  }
  QImage tag;
  try {
    // Drawn before it is described: if this throws, `tag` stays null and the old drawing is
    // cleared below.
    if (drawTag_) tag = drawTag_(*fill);
    SheetLabel->setText(describe_ ? describe_(*fill) : QString());
  } catch (const std::exception& e) {
    // A picture that cannot be used, said as the sheet would say it.
    SheetLabel->setText(QString::fromUtf8(e.what()));
  }
  if (tag.isNull()) {
    TagDrawing->clear();
    return;
  }
  // The first call comes from the constructor, before the dialog is laid out, so the label's
  // minimum size is the floor.
  const QSize room = TagDrawing->contentsRect().size().expandedTo(TagDrawing->minimumSize());
  const qreal ratio = devicePixelRatioF();
  // Scaled in device pixels, then marked with the ratio: room of 200 by 100 at ratio 2 allows 400
  // by 200 pixels, shown at 200 by 100 and sharp.
  QPixmap pixmap =
      QPixmap::fromImage(tag.scaled(room * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  pixmap.setDevicePixelRatio(ratio);
  TagDrawing->setPixmap(pixmap);
}

void FillDialog::accept() {
  QString why;
  QWidget* at = nullptr;
  std::optional<FillSettings> fill = Fill(&why, &at);
  if (fill && fill->kind == FillKind::Picture && drawTag_) {
    // The picture is read as the sheet will read it: one that cannot be used is said here.
    try {
      // Only the exception matters; the image is thrown away.
      drawTag_(*fill);
    } catch (const std::exception& e) {
      why = QString::fromUtf8(e.what());
      at = PictureEdit;
      fill.reset();
    }
  }
  if (fill) {
    QDialog::accept();
    return;
  }
  SheetLabel->setText(why);
  // `at` is set whenever `fill` is empty: by Fill when it refuses, or by the catch above.
  at->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(at)) edit->selectAll();
}

}  // namespace tagprint
