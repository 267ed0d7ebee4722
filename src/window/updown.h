// A pair of up-down arrows holding a position between a least and a greatest value.
#pragma once
#include <QWidget>
#include <cstdint>

class QToolButton;

namespace tagprint {

class UpDown : public QWidget {
  Q_OBJECT
  // Set in this order (the form writes them so): each bound holds the position inside it.
  Q_PROPERTY(int minimum READ Min WRITE SetMin)
  Q_PROPERTY(int maximum READ Max WRITE SetMax)
  Q_PROPERTY(int position READ Position WRITE SetPosition)

 public:
  enum class Arrow { Up, Down };

  explicit UpDown(QWidget* parent = nullptr);

  int16_t Min() const { return min_; }
  int16_t Max() const { return max_; }
  int16_t Position() const { return position_; }
  // Each setter keeps the position inside the bounds and raises no Click.
  void SetMin(int min);
  void SetMax(int max);
  void SetPosition(int position);

  // Up to `steps` steps towards the arrow's end, stopping there; one Click if it moved. At
  // the end nothing moves and nothing is raised, so a handler never sees a click that
  // changed nothing.
  void Step(Arrow arrow, int steps);

  QToolButton* UpArrow() const { return up_; }
  QToolButton* DownArrow() const { return down_; }

 signals:
  // A click on either arrow that changed the position, raised after the change.
  void Click(tagprint::UpDown::Arrow arrow);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
  int16_t min_ = 0;
  int16_t max_ = 100;
  int16_t position_ = 0;
};

}  // namespace tagprint
