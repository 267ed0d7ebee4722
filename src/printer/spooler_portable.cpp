// The print spooler's side through Qt's printer support alone, on every system Qt prints on:
// which queue to use, its resolution, whether it is known and whether the spooler answers.
// Qt's calls have no time limit of their own, so each runs on a thread of its own that is
// waited for no longer than the spooler's limit (spooler_thread.h). Qt hands documents to the
// queue itself (SpoolerTakesDocuments), and tells neither why a queue refuses jobs nor whether
// it takes any.
#include <QList>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <QStringList>
#include <optional>

#include "printer/spooler.h"
#include "printer/spooler_thread.h"

namespace tagprint {

namespace {

// The printers Qt lists, asked within the time limit; empty when the spooler did not answer.
std::optional<QStringList> Queues() {
  return OnSpoolerThread([] { return QPrinterInfo::availablePrinterNames(); }, true);
}

// Whether Qt lists `name`, or its queue when an instance of it is not listed on its own.
bool Listed(const QStringList& queues, const QString& name) {
  return queues.contains(name, Qt::CaseInsensitive) ||
         queues.contains(QueueOf(name), Qt::CaseInsensitive);
}

}  // namespace

QString SpoolerSilentReason() {
  return QStringLiteral("the print spooler does not answer within %1 seconds")
      .arg(kSpoolerTimeLimitSeconds);
}

bool SpoolerTakesDocuments() {
  return false;
}

SystemPrinter FindSystemPrinter() {
  struct Offered {
    QStringList queues;
    QString preferred;  // the system's default printer, as Qt reads it
  };
  const auto offered = OnSpoolerThread(
      [] {
        return Offered{QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName()};
      },
      true);
  SystemPrinter found;
  if (!offered) {
    found.state = SystemPrinter::State::Unreachable;
    found.reason = SpoolerSilentReason();
    return found;
  }
  if (!offered->preferred.isEmpty()) {
    // A default that names a printer removed since is an error, never another printer in its
    // place.
    found.queue = offered->preferred;
    if (Listed(offered->queues, offered->preferred)) {
      found.state = SystemPrinter::State::Queue;
    } else {
      found.state = SystemPrinter::State::DefaultMissing;
      found.reason = QStringLiteral("the system's printer settings");
    }
    return found;
  }
  if (offered->queues.isEmpty()) return found;  // no printer set up
  // No default: the first printer, as the system lists them.
  found.state = SystemPrinter::State::Queue;
  found.queue = offered->queues.first();
  return found;
}

QString SpoolerUnreachable() {
  // Qt tells a spooler that is not there from one with no printer by nothing; one that does
  // not answer shows in the time the system's default printer takes to be named, the
  // cheapest question it asks.
  const auto named = OnSpoolerThread([] { return QPrinterInfo::defaultPrinterName(); }, true);
  return named ? QString() : SpoolerSilentReason();
}

int QueueDefaultResolution(const QString& queue) {
  const auto resolution = OnSpoolerThread(
      [queue] {
        const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
        if (info.isNull()) return 0;
#ifdef Q_OS_WIN
        // A printer object in its high resolution takes the driver's own default.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        if (printer.printerName() == queue && printer.resolution() > 0) return printer.resolution();
#endif
        // Elsewhere Qt's printer object says 1200 whatever the queue, and Qt reports no
        // default among the resolutions a queue lists: only a queue that lists one alone has
        // a figure to tell.
        const QList<int> listed = info.supportedResolutions();
        return listed.size() == 1 ? listed.first() : 0;
      },
      true);
  return resolution.value_or(0);
}

int QueueKnown(const QString& queue) {
  return AskQueueState(queue).known;
}

QueueState AskQueueState(const QString& queue) {
  struct Asked {
    bool known = false;
    QPrinter::PrinterState state = QPrinter::Idle;
  };
  const auto asked = OnSpoolerThread(
      [queue] {
        const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
        return Asked{!info.isNull(), info.isNull() ? QPrinter::Idle : info.state()};
      },
      true);
  QueueState state;
  if (!asked) {
    state.down = SpoolerSilentReason();
    return state;
  }
  state.known = asked->known ? 1 : 0;
  switch (asked->state) {
    case QPrinter::Idle:
      state.printer = QueueState::Printer::Idle;
      break;
    case QPrinter::Active:
      state.printer = QueueState::Printer::Processing;
      break;
    case QPrinter::Aborted:
    case QPrinter::Error:
      state.printer = QueueState::Printer::Stopped;
      break;
  }
  return state;
}

bool InstanceDefined(const QString& name) {
  if (!name.contains('/')) return true;
  // Qt lists each instance the user's printer options define beside its queue. A spooler that
  // does not answer leaves the question to the queue's own check, which says so.
  const auto queues = Queues();
  return !queues || queues->contains(name, Qt::CaseInsensitive);
}

// Qt's printer support does not say which tray a queue's options name.
QString QueueMediaSource(const QString&) {
  return QString();
}

int SubmitToQueue(const QString&, const QString&,
                  const std::vector<std::pair<QByteArray, QByteArray>>&, QString* error) {
  // Never asked (SpoolerTakesDocuments): Qt's print engine hands the document over.
  *error = QStringLiteral("printing to a queue is not built in");
  return -1;
}

}  // namespace tagprint
