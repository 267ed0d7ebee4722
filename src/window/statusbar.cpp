#include "statusbar.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QSizeGrip>
#include <algorithm>

namespace tagprint {

namespace {
constexpr int kSmallestFontPixels = 8;
const QStringList kNarrowFamilies = {"Arial Narrow", "Liberation Sans Narrow", "Nimbus Sans Narrow",
                                     "DejaVu Sans Condensed"};
}  // namespace

StatusBar::StatusBar(const QList<PanelEntry>& panels, QWidget* parent)
    : QWidget(parent), grip_(new QSizeGrip(this)) {
  setFocusPolicy(Qt::NoFocus);
  for (int i = 0; i < panels.size(); ++i) {
    auto* panel = new QLabel(panels.at(i).text, this);
    panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setTextFormat(Qt::PlainText);
    panels_.append(panel);
    widths_.append(panels.at(i).width);
  }
  FitTexts();
  ArrangePanels();
}

void StatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangePanels();
}

void StatusBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitTexts();
}

void StatusBar::ArrangePanels() {
  // The panels keep their widths from the left; the grip sits in the bottom-right corner.
  int x = 0;
  for (int i = 0; i < panels_.size(); ++i) {
    panels_.at(i)->setGeometry(x, 2, widths_.at(i) - 2, height() - 2);
    x += widths_.at(i);
  }
  const QSize grip = grip_->sizeHint().boundedTo(QSize(height(), height()));
  grip_->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(), grip.height());
}

void StatusBar::FitTexts() {
  // A panel shows its text in the bar's font. Where the text does not fit the panel's width
  // in it, a narrow face of the same size is tried, then smaller sizes, so that a date or a
  // version is never cut.
  for (int i = 0; i < panels_.size(); ++i) {
    QLabel* panel = panels_.at(i);
    const int room = widths_.at(i) - 2 - 2 * panel->frameWidth() - 2;
    auto fits = [&](const QFont& f) {
      return QFontMetrics(f).horizontalAdvance(panel->text()) <= room;
    };
    QFont font = this->font();
    if (!fits(font)) {
      QFont narrow = font;
      narrow.setFamilies(kNarrowFamilies);
      if (QFontMetrics(narrow).horizontalAdvance(panel->text()) <
          QFontMetrics(font).horizontalAdvance(panel->text()))
        font = narrow;
    }
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    while (pixels > kSmallestFontPixels && !fits(font)) font.setPixelSize(--pixels);
    panel->setFont(font);
  }
}

}  // namespace tagprint
