// The window's multi-line text boxes: a one-pixel inset inside the frame, and a frame of the
// highlight colour while the box has the keyboard focus.
#pragma once
#include <QTextEdit>

namespace tagprint {

class FocusFramedTextEdit : public QTextEdit {
  Q_OBJECT
  // Every line centred, the ones typed later too.
  Q_PROPERTY(bool centred READ Centred WRITE SetCentred)

 public:
  explicit FocusFramedTextEdit(QWidget* parent = nullptr);

  bool Centred() const;
  void SetCentred(bool centred);

 protected:
  // A read-only box shows no caret, and the style's frame of a text box does not change with
  // the focus: without this frame the focus would not show.
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace tagprint
