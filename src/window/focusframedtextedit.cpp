/*
 * Text box that draws its own focus frame over the text and keeps its alignment in the document's
 * default text option, where new lines find it too.
 */
#include "focusframedtextedit.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

namespace tagprint {

FocusFramedTextEdit::FocusFramedTextEdit(QWidget* parent) : QTextEdit(parent) {
  // The inset the design's text boxes have: the longest message line needs nearly the whole
  // width of the panel.
  document()->setDocumentMargin(1);
}

bool FocusFramedTextEdit::Centred() const {
  return document()->defaultTextOption().alignment() == Qt::AlignHCenter;
}

void FocusFramedTextEdit::SetCentred(bool centred) {
  QTextOption option = document()->defaultTextOption();
  option.setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
  document()->setDefaultTextOption(option);
}

void FocusFramedTextEdit::paintEvent(QPaintEvent* event) {
  QTextEdit::paintEvent(event);
  if (!hasFocus()) return;
  // A scroll area's content is painted on its viewport, not on the widget itself.
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Highlight));
  // A one-pixel pen draws a rectangle one pixel larger each way: 99 by 39 fills a viewport of 100
  // by 40.
  painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}

void FocusFramedTextEdit::focusInEvent(QFocusEvent* event) {
  QTextEdit::focusInEvent(event);
  viewport()->update();
}

void FocusFramedTextEdit::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  viewport()->update();
}

}  // namespace tagprint
