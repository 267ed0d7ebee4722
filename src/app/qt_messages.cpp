#include "app/qt_messages.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <utility>

#include "printer/spooler_thread.h"

namespace tagprint {

namespace {

// "cannot open the display: tried xcb (could not connect to display :99). ...": the line for
// Qt's messages about the platforms it tried, in order, and its own last words, which list the
// platforms there are.
QString CannotOpenDisplay(const QList<std::pair<QString, QString>>& attempts,
                          const QString& lastWords) {
  static const QRegularExpression missing(
      QStringLiteral("^Could not find the Qt platform plugin \"([^\"]*)\""));
  static const QRegularExpression failed(
      QStringLiteral("^Could not load the Qt platform plugin \"([^\"]*)\""));
  QStringList tried;
  QStringList reasons;  // the platform's own, before Qt names it
  for (const auto& [category, text] : attempts) {
    const QRegularExpressionMatch notThere = missing.match(text);
    const QRegularExpressionMatch notLoaded = failed.match(text);
    if (notThere.hasMatch()) {
      tried << QStringLiteral("%1 (no such platform)").arg(notThere.captured(1));
    } else if (notLoaded.hasMatch()) {
      tried << QStringLiteral("%1 (%2)").arg(
          notLoaded.captured(1),
          reasons.isEmpty() ? QStringLiteral("it would not start") : reasons.join("; "));
      reasons.clear();
    } else {
      QString reason = text.trimmed();
      // Qt names the display it tried; with none set there is no name to give.
      if (reason.endsWith(QLatin1String("display"))) reason += QStringLiteral(" (none is set)");
      reasons << reason;
    }
  }
  QString line = QStringLiteral("cannot open the display: tried ") +
                 (tried.isEmpty() ? QStringLiteral("no platform") : tried.join(", ")) + '.';
  const qsizetype there = lastWords.indexOf(QLatin1String("Available platform plugins are: "));
  if (there >= 0) line += QStringLiteral(" Platforms here: ") + lastWords.mid(there + 32).trimmed();
  if (!line.endsWith('.')) line += '.';
  return line + QStringLiteral(" Use --print to print from a script.");
}

QtMessageHandler qtHandler = nullptr;
// Qt's messages about platforms while a DisplayOpening lives: category, text.
QList<std::pair<QString, QString>>* heldBack = nullptr;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg &&
      message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  if (heldBack != nullptr) {
    const QLatin1String category(context.category != nullptr ? context.category : "");
    if (category.startsWith(QLatin1String("qt.qpa."))) {
      heldBack->append({QString(category), message});
      return;
    }
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
      std::fprintf(stderr, "%s\n", CannotOpenDisplay(*heldBack, message).toLocal8Bit().constData());
      EndProcess(2);
    }
  }
  qtHandler(type, context, message);
}

void Install() {
  if (qtHandler == nullptr) qtHandler = qInstallMessageHandler(Filter);
}

}  // namespace

void QuietenRuntimeFolderNotice() {
  Install();
}

DisplayOpening::DisplayOpening() {
  Install();
  heldBack = new QList<std::pair<QString, QString>>;
}

DisplayOpening::~DisplayOpening() {
  QList<std::pair<QString, QString>>* held = std::exchange(heldBack, nullptr);
  for (const auto& [category, text] : *held) {
    const QByteArray name = category.toLatin1();
    QMessageLogContext context(nullptr, 0, nullptr, name.constData());
    Filter(QtWarningMsg, context, text);
  }
  delete held;
}

}  // namespace tagprint
