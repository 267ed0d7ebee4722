#include "statusbar.h"

#include <QLabel>
#include <QSizeGrip>

namespace tagprint {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent), grip_(new QSizeGrip(this)) {
  setFocusPolicy(Qt::NoFocus);
}

QList<QLabel*> StatusBar::Panels() const {
  return findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

void StatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangePanels();
}

void StatusBar::ArrangePanels() {
  // The grip sits in the bottom-right corner; the last panel takes the room up to it (at
  // least its minimum width), so that a short date panel still shows its whole text in the
  // same font as the others.
  const QSize grip = grip_->sizeHint().boundedTo(QSize(height(), height()));
  grip_->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(), grip.height());
  const QList<QLabel*> panels = Panels();
  for (QLabel* panel : panels) {
    const int panelWidth =
        panel == panels.last() ? width() - grip.width() - panel->x() - 2 : panel->width();
    panel->setGeometry(panel->x(), 2, panelWidth, height() - 2);
  }
}

}  // namespace tagprint
