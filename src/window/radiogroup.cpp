#include "radiogroup.h"

#include <qdrawutil.h>

#include <QEvent>
#include <QMap>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>

namespace tagprint {

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent) {}

QList<QRadioButton*> RadioGroup::Items() const {
  return findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
}

int RadioGroup::ItemIndex() const {
  const QList<QRadioButton*> items = Items();
  for (int i = 0; i < items.size(); ++i)
    if (items.at(i)->isChecked()) return i;
  return -1;
}

void RadioGroup::SetItemIndex(int index) {
  const QList<QRadioButton*> items = Items();
  if (index >= 0 && index < items.size()) {
    items.at(index)->setChecked(true);
    return;
  }
  // An exclusive radio button never lets itself go; clearing needs a moment without
  // exclusivity.
  for (QRadioButton* item : items) {
    if (!item->isChecked()) continue;
    item->setAutoExclusive(false);
    item->setChecked(false);
    item->setAutoExclusive(true);
  }
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  ArrangeItems();
}

void RadioGroup::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  // The caption's height follows the font.
  if (event->type() == QEvent::FontChange) ArrangeItems();
}

void RadioGroup::paintEvent(QPaintEvent*) {
  // The frame's top line runs through the middle of the caption, which sits on a strip of
  // the background near the left end.
  QPainter painter(this);
  const QFontMetrics metrics = fontMetrics();
  // An etched line, as the platform's group frames have: sunken, one pixel each way.
  qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1, 0);

  const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
  const QWidget* under = parentWidget() ? parentWidget() : this;
  painter.fillRect(caption, under->palette().brush(under->backgroundRole()));
  style()->drawItemText(&painter, caption.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                        palette(), isEnabled(), title(), QPalette::WindowText);
}

void RadioGroup::ArrangeItems() {
  // Items that share a left edge form a column, top to bottom in their order.
  QMap<int, QList<QRadioButton*>> columns;
  for (QRadioButton* item : Items()) columns[item->x()].append(item);
  if (columns.isEmpty()) return;
  qsizetype perColumn = 0;
  for (const auto& column : columns) perColumn = std::max(perColumn, column.size());

  // Rows share the height below the caption; what does not divide evenly is split above
  // and below the rows.
  const int rows = static_cast<int>(perColumn);
  const int captionHeight = fontMetrics().height();
  const int rowsHeight = std::max(0, height() - captionHeight - 5);
  const int rowHeight = rowsHeight / rows;
  const int top = captionHeight + 1 + (rowsHeight % rows) / 2;
  for (const auto& column : columns)
    for (int r = 0; r < column.size(); ++r)
      column.at(r)->setGeometry(column.at(r)->x(), top + r * rowHeight, column.at(r)->width(),
                                rowHeight);
}

}  // namespace tagprint
