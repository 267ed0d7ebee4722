#include "application.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <algorithm>

namespace tagprint {

namespace {
TagApplication::ErrorSink& Sink() {
  static TagApplication::ErrorSink sink;
  return sink;
}

// Qt's box wraps its text at about half the screen's width, which on a scaled screen breaks
// paths at their hyphens and leaves words of a sentence alone on rows of their own. Its lines
// are lines: the box shows the text in a label of its own that keeps each line whole, and Qt
// sizes the box around it. Only a line wider than the screen is wrapped.
void KeepLinesWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  auto* qtLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (grid == nullptr || qtLabel == nullptr) return;
  const int index = grid->indexOf(qtLabel);
  if (index < 0) return;
  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(index, &row, &column, &rows, &columns);

  auto* label = new QLabel(box.text(), &box);
  label->setObjectName(QStringLiteral("WholeLinesLabel"));
  label->setTextFormat(Qt::PlainText);
  label->setFont(qtLabel->font());
  label->setTextInteractionFlags(qtLabel->textInteractionFlags());
  label->setContentsMargins(qtLabel->contentsMargins());
  label->setAlignment(qtLabel->alignment());
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  // The widest Qt lets a box be on this screen, less the icon and the margins.
  const int screenWidth = screen ? screen->availableGeometry().width() : 0;
  const int room = (screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000)) - 100;
  if (room > 0 && label->sizeHint().width() > room) {
    // Wrapped after all, but never inside a name: a hyphen joins its neighbours.
    QString joined = box.text();
    joined.replace(QRegularExpression(QStringLiteral("(?<=\\S)-(?=\\S)")),
                   QStringLiteral("\u2060-\u2060"));
    label->setText(joined);
    label->setWordWrap(true);
    label->setMinimumWidth(room);  // rows as long as the box can take
  }
  qtLabel->hide();
  grid->addWidget(label, row, column, rows, columns);
}

}  // namespace

TagApplication::TagApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void TagApplication::SetErrorSink(ErrorSink sink) {
  Sink() = std::move(sink);
}

void TagApplication::ShowError(const QString& text) {
  if (Sink()) {
    Sink()(text);
    return;
  }
  ShowBox(QMessageBox::Critical, text, activeWindow());
}

void TagApplication::ShowBox(QMessageBox::Icon icon, const QString& text, QWidget* owner) {
  // Every box carries the window's caption as its title, errors and notices alike.
  QMessageBox box(icon, WindowTexts::WindowTitle(), text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  KeepLinesWhole(box);
  box.exec();
}

}  // namespace tagprint
