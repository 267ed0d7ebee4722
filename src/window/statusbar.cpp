#include "statusbar.h"

#include <QLabel>
#include <QSizeGrip>
#include <algorithm>

namespace tagprint {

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
  ArrangePanels();
}

void StatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangePanels();
}

void StatusBar::ArrangePanels() {
  // The grip sits in the bottom-right corner; the panels keep their widths from the left,
  // and the last one takes the room up to the grip, so that a short date panel still shows
  // its whole text in the same font as the others.
  const QSize grip = grip_->sizeHint().boundedTo(QSize(height(), height()));
  grip_->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(), grip.height());
  int x = 0;
  for (int i = 0; i < panels_.size(); ++i) {
    const bool last = i + 1 == panels_.size();
    const int panelWidth =
        last ? std::max(widths_.at(i), width() - grip.width() - x) : widths_.at(i);
    panels_.at(i)->setGeometry(x, 2, panelWidth - 2, height() - 2);
    x += widths_.at(i);
  }
}

}  // namespace tagprint
