#include "radiogroup.h"

#include <qdrawutil.h>

#include <QButtonGroup>
#include <QEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>

namespace tagprint {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items,
                       const QList<int>& columnWidths, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), columnWidths_(columnWidths) {
  if (columnWidths_.isEmpty()) columnWidths_ = {width()};
  for (int i = 0; i < items.size(); ++i) {
    auto* item = new QRadioButton(items.at(i), this);
    item->setObjectName(QStringLiteral("Item%1").arg(i));
    group_->addButton(item, i);
    items_.append(item);
  }
  ArrangeItems();
}

int RadioGroup::ItemIndex() const {
  return group_->checkedId();
}

void RadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < Count()) {
    items_.at(index)->setChecked(true);
    return;
  }
  // An exclusive group never lets its last ticked button go; clearing needs a moment
  // without exclusivity.
  if (QAbstractButton* checked = group_->checkedButton()) {
    group_->setExclusive(false);
    checked->setChecked(false);
    group_->setExclusive(true);
  }
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  ArrangeItems();
}

void RadioGroup::changeEvent(QEvent* event) {
  QGroupBox::changeEvent(event);
  // The caption's height and the items' widths follow the font.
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
  if (items_.isEmpty()) return;
  const int perColumn = (Count() + Columns() - 1) / Columns();

  // Rows share the height below the caption; what does not divide evenly is split above
  // and below the rows.
  const int captionHeight = fontMetrics().height();
  const int rowsHeight = std::max(0, height() - captionHeight - 5);
  const int rowHeight = rowsHeight / perColumn;
  const int top = captionHeight + 1 + (rowsHeight % perColumn) / 2;

  int x = 8;
  for (int c = 0; c < Columns(); ++c) {
    for (int r = 0; r < perColumn && c * perColumn + r < Count(); ++r)
      items_.at(c * perColumn + r)
          ->setGeometry(x, top + r * rowHeight, columnWidths_.at(c), rowHeight);
    x += columnWidths_.at(c);
  }
}

}  // namespace tagprint
