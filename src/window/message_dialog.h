// The window's message box: the window's caption as its title, the picture of its kind drawn
// for the screen's own pixels, its text plain with every line kept on one row where the
// screen is wide enough, and the buttons it is asked with. Built on public Qt API only.
#pragma once
#include <QDialog>
#include <QDialogButtonBox>
#include <QPixmap>
#include <QString>

#include "ui_message_dialog.h"

class QPushButton;

namespace tagprint {

class MessageDialog : public QDialog, private Ui::MessageDialog {
  Q_OBJECT

 public:
  enum class Kind { Information, Question, Warning, Critical };

  // A modal box owned by `owner` (none: a window of its own). Yes and Ok accept it; No,
  // Cancel and Escape reject it.
  MessageDialog(Kind kind, const QString& text, QDialogButtonBox::StandardButtons buttons,
                QWidget* owner);

  // The button that Enter presses and that has the focus when the box opens.
  void SetDefaultButton(QDialogButtonBox::StandardButton which);

  Kind KindShown() const { return kind_; }
  QString Text() const { return text_; }
  QPixmap IconPixmap() const { return IconLabel->pixmap(); }
  QPushButton* Button(QDialogButtonBox::StandardButton which) const;

  // The picture of a kind, drawn sharp for `ratio` device pixels per pixel.
  static QPixmap KindIcon(Kind kind, qreal ratio);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void KeepLinesWhole();

  Kind kind_;
  QString text_;
};

}  // namespace tagprint
