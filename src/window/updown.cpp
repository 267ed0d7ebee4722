#include "updown.h"

#include <QToolButton>
#include <algorithm>

namespace tagprint {

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  up_->setObjectName("UpArrow");
  down_->setObjectName("DownArrow");
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {up_, down_}) {
    // The arrows never take the keyboard focus; holding one down repeats like the
    // platform's own spin arrows.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(60);
  }
  setFocusPolicy(Qt::NoFocus);
  connect(up_, &QToolButton::clicked, this, [this] { Step(Arrow::Up, 1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(Arrow::Down, 1); });
}

void UpDown::SetMin(int min) {
  min_ = static_cast<int16_t>(min);
  max_ = std::max(min_, max_);
  SetPosition(position_);
}

void UpDown::SetMax(int max) {
  max_ = std::max(min_, static_cast<int16_t>(max));
  SetPosition(position_);
}

void UpDown::SetPosition(int position) {
  position_ = static_cast<int16_t>(std::clamp<int>(position, min_, max_));
}

void UpDown::Step(Arrow arrow, int steps) {
  // No wrap-around: steps past either end are simply not taken.
  const int16_t before = position_;
  const int target = position_ + (arrow == Arrow::Up ? steps : -steps);
  position_ = static_cast<int16_t>(std::clamp<int>(target, min_, max_));
  if (position_ != before) emit Click(arrow);
}

void UpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The upper arrow takes the odd pixel, as a 21-pixel pair splits into 11 and 10.
  const int upper = (height() + 1) / 2;
  up_->setGeometry(0, 0, width(), upper);
  down_->setGeometry(0, upper, width(), height() - upper);
}

}  // namespace tagprint
