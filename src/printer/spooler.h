// What the program asks of the print spooler. Every request has a time limit: a spooler that
// has stopped answering (frozen, overloaded, a dead network server) ends in an error after
// kSpoolerTimeLimitSeconds, never in a hang. Two implementations: spooler_cups.cpp speaks to
// CUPS itself; spooler_portable.cpp asks Qt's printer support (QPrinterInfo), on every system
// Qt prints on, and gives each of its calls the time limit on a thread of its own
// (spooler_thread.h).
#pragma once
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace tagprint {

inline constexpr int kSpoolerTimeLimitSeconds = 5;

// Qt names a printer instance "queue/instance"; the spooler knows the queue alone.
inline QString QueueOf(const QString& printer) {
  return printer.section('/', 0, 0);
}

// "the print spooler (/run/cups/cups.sock) does not answer within 5 seconds", for a request
// that got no answer in time.
QString SpoolerSilentReason();

// Whether SubmitToQueue hands documents to the spooler. Where it does not, Qt's print engine
// sends them to the queue itself, and the printer's driver reports its own errors.
bool SpoolerTakesDocuments();

// Which printer the machine offers when the user has not named one.
struct SystemPrinter {
  enum class State {
    Queue,           // the spooler answered: `queue` is the user's default queue (LPDEST,
                     // PRINTER, lpoptions), else the spooler's, else its first
    NoPrinterSetUp,  // no queue at all, or no spooler on this machine: sheets go to PDF files
    Unreachable,     // a printer is set up but its spooler cannot be reached: `reason` says why
    DefaultMissing,  // the user's default names `queue`, which the spooler does not have;
                     // `reason` is where it is set ("LPDEST", a file's path)
    InstanceMissing,  // the user's default names `queue`, an instance of one of the spooler's
                      // queues that no printer options define; `reason` as above
  };
  State state = State::NoPrinterSetUp;
  QString queue;
  QString reason;  // part of a sentence: "the print spooler (/run/cups/cups.sock) ..."
};
SystemPrinter FindSystemPrinter();

// Empty while the print spooler answers; else why it cannot be used, as part of a sentence
// ("the print spooler (/run/cups/cups.sock) cannot be reached").
QString SpoolerUnreachable();

// The default resolution of a queue as the spooler reports it, or 0 when it reports none.
// An absurd figure is passed on as it is (saturated at the largest int), for the caller to
// refuse.
int QueueDefaultResolution(const QString& queue);

// Whether the spooler knows the queue: 1 yes, 0 no, -1 when it could not be reached or did
// not answer in time.
int QueueKnown(const QString& queue);

// What the spooler says of a queue: whether it is paused or takes jobs, and why.
struct QueueState {
  enum class Printer { Idle = 3, Processing = 4, Stopped = 5 };  // IPP printer-state
  int known = -1;  // as QueueKnown; with -1, `down` says why as part of a sentence
  Printer printer = Printer::Idle;
  bool accepting = true;
  // The queue's own reason, as the administrator gave it ("Paper jam"), else its state
  // reasons ("media-empty-error"); empty when it has none.
  QString reason;
  QString down;
};
QueueState AskQueueState(const QString& queue);

// Whether the user's printer options (lpoptions) define this instance of a queue,
// "queue/instance"; a name without an instance is always defined.
bool InstanceDefined(const QString& name);

// The tray or media source the user's printer options name for a queue or instance
// (media-source or InputSlot on its Dest line); empty where they name none.
QString QueueMediaSource(const QString& name);

// Hands a finished document to a queue with these options. Returns the job's number; 0 when
// the spooler refused it, with its own reason in `error`; -1 when it could not be reached or
// did not answer in time, with that reason in `error` as part of a sentence.
int SubmitToQueue(const QString& queue, const QString& file,
                  const std::vector<std::pair<QByteArray, QByteArray>>& options, QString* error);

}  // namespace tagprint
