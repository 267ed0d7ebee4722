#include "application.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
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

// The icon of a box's kind, drawn for the screen's own pixels. The style's icons are small
// pictures that a scaled screen stretches until they are soft beside the box's crisp text.
QPixmap BoxIcon(QMessageBox::Icon icon, qreal ratio) {
  constexpr int kSide = 32;  // in the box's own pixels, as the style's icons are
  QPixmap pixmap(QSize(kSide, kSide) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(1, 1, kSide - 2, kSide - 2);
  const QPointF centre = box.center();
  QPen mark(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap);
  switch (icon) {
    case QMessageBox::Warning: {
      const QPolygonF triangle(
          {QPointF(centre.x(), 2), QPointF(kSide - 1.5, kSide - 3), QPointF(1.5, kSide - 3)});
      painter.setPen(QPen(QColor(150, 100, 0), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.setBrush(QColor(250, 200, 40));
      painter.drawPolygon(triangle);
      mark.setColor(Qt::black);
      painter.setPen(mark);
      painter.drawLine(QPointF(centre.x(), 11), QPointF(centre.x(), 20));
      painter.drawPoint(QPointF(centre.x(), 25));
      break;
    }
    case QMessageBox::Critical:
      painter.setPen(QPen(QColor(140, 0, 0), 1.5));
      painter.setBrush(QColor(210, 30, 30));
      painter.drawEllipse(box);
      painter.setPen(mark);
      painter.drawLine(centre + QPointF(-6.5, -6.5), centre + QPointF(6.5, 6.5));
      painter.drawLine(centre + QPointF(6.5, -6.5), centre + QPointF(-6.5, 6.5));
      break;
    case QMessageBox::Question:
    case QMessageBox::Information:
    default:
      painter.setPen(QPen(QColor(20, 60, 150), 1.5));
      painter.setBrush(QColor(50, 110, 210));
      painter.drawEllipse(box);
      painter.setPen(mark);
      if (icon == QMessageBox::Question) {
        QFont font = painter.font();
        font.setPixelSize(22);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
      } else {
        painter.drawPoint(QPointF(centre.x(), 9));
        painter.drawLine(QPointF(centre.x(), 15), QPointF(centre.x(), 24));
      }
      break;
  }
  return pixmap;
}

}  // namespace

QPixmap TagApplication::KindIcon(QMessageBox& box) {
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  return BoxIcon(box.icon(), screen ? screen->devicePixelRatio() : box.devicePixelRatio());
}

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
  // The kind stays the box's (a screen reader's alert); only the picture is ours.
  if (auto* iconLabel = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
    iconLabel->setPixmap(KindIcon(box));
  box.exec();
}

}  // namespace tagprint
