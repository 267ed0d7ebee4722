#include "message_dialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "texts.h"

namespace tagprint {

namespace {

// A screen reader announces the box as an alert and reads its text, not only its title.
class MessageAccessible : public QAccessibleWidget {
 public:
  explicit MessageAccessible(MessageDialog* dialog)
      : QAccessibleWidget(dialog, QAccessible::AlertMessage) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description) return static_cast<MessageDialog*>(widget())->Text();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* MessageAccessibleFactory(const QString&, QObject* object) {
  if (auto* dialog = qobject_cast<MessageDialog*>(object)) return new MessageAccessible(dialog);
  return nullptr;
}

qreal RatioOf(const QWidget& widget) {
  const QScreen* screen = widget.screen() ? widget.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : widget.devicePixelRatio();
}

}  // namespace

MessageDialog::MessageDialog(Kind kind, const QString& text,
                             QDialogButtonBox::StandardButtons buttons, QWidget* owner)
    : QDialog(owner), kind_(kind), text_(text) {
  static const bool factoryInstalled =
      (QAccessible::installFactory(MessageAccessibleFactory), true);
  (void)factoryInstalled;
  setupUi(this);
  // Every box carries the window's caption as its title, errors and notices alike.
  setWindowTitle(WindowTexts::WindowTitle());
  TextLabel->setText(text);
  TextLabel->setTextInteractionFlags(Qt::TextInteractionFlags(
      style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this)));
  IconLabel->setPixmap(KindIcon(kind_, RatioOf(*this)));
  Buttons->setStandardButtons(buttons);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  const QList<QAbstractButton*> all = Buttons->buttons();
  if (all.size() == 1) SetDefaultButton(Buttons->standardButton(all.front()));
  KeepLinesWhole();
}

void MessageDialog::SetDefaultButton(QDialogButtonBox::StandardButton which) {
  if (QPushButton* button = Buttons->button(which)) {
    button->setDefault(true);
    button->setFocus();
  }
}

QPushButton* MessageDialog::Button(QDialogButtonBox::StandardButton which) const {
  return Buttons->button(which);
}

void MessageDialog::showEvent(QShowEvent* event) {
  // The screen is known for certain only now; the picture follows its pixels.
  IconLabel->setPixmap(KindIcon(kind_, RatioOf(*this)));
  QDialog::showEvent(event);
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

// A box's lines are lines: a sentence is not broken at half the screen's width, nor a path
// at its hyphens. Only a line wider than the widest box this screen takes is wrapped.
void MessageDialog::KeepLinesWhole() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // The widest a box may be on this screen, less the icon and the margins.
  const int screenWidth = screen ? screen->availableGeometry().width() : 0;
  const int room = (screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000)) - 100;
  if (room > 0 && TextLabel->sizeHint().width() > room) {
    // Wrapped after all, but never inside a name: a hyphen joins its neighbours.
    QString joined = text_;
    joined.replace(QRegularExpression(QStringLiteral("(?<=\\S)-(?=\\S)")),
                   QStringLiteral("\u2060-\u2060"));
    TextLabel->setText(joined);
    TextLabel->setWordWrap(true);
    TextLabel->setMinimumWidth(room);  // rows as long as the box can take
  }
}

// The icon of a box's kind, drawn for the screen's own pixels. The style's icons are small
// pictures that a scaled screen stretches until they are soft beside the box's crisp text.
QPixmap MessageDialog::KindIcon(Kind kind, qreal ratio) {
  constexpr int kSide = 32;  // in the box's own pixels, as the style's icons are
  QPixmap pixmap(QSize(kSide, kSide) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(1, 1, kSide - 2, kSide - 2);
  const QPointF centre = box.center();
  QPen mark(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap);
  switch (kind) {
    case Kind::Warning: {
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
    case Kind::Critical:
      painter.setPen(QPen(QColor(140, 0, 0), 1.5));
      painter.setBrush(QColor(210, 30, 30));
      painter.drawEllipse(box);
      painter.setPen(mark);
      painter.drawLine(centre + QPointF(-6.5, -6.5), centre + QPointF(6.5, 6.5));
      painter.drawLine(centre + QPointF(6.5, -6.5), centre + QPointF(-6.5, 6.5));
      break;
    case Kind::Question:
    case Kind::Information:
      painter.setPen(QPen(QColor(20, 60, 150), 1.5));
      painter.setBrush(QColor(50, 110, 210));
      painter.drawEllipse(box);
      painter.setPen(mark);
      if (kind == Kind::Question) {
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

}  // namespace tagprint
