// The print spooler's side: which queue to use, its resolution, handing it a document, and
// whether it answers at all. Every request goes over a connection of our own with a time
// limit, never over the library's shared one, which waits for a frozen spooler for minutes.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <atomic>
#include <limits>

#include "printer/spooler.h"

#ifndef Q_OS_WIN
#include <cups/cups.h>
#include <cups/ppd.h>
#endif

namespace tagprint {

#ifndef Q_OS_WIN
namespace {

// Set while the last request went unanswered.
std::atomic<bool> spoolerSilent{false};

// Called by the library when a read or write has waited the whole limit: give up.
int GiveUp(http_t*, void*) {
  return 0;
}

// A connection to the spooler whose every wait ends after the time limit.
class Connection {
 public:
  Connection()
      : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           SpoolerWaitMs(), nullptr)) {
    if (http_ != nullptr) httpSetTimeout(http_, SpoolerWaitMs() / 1000.0, GiveUp, nullptr);
  }
  ~Connection() {
    if (http_ != nullptr) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  http_t* get() const { return http_; }
  explicit operator bool() const { return http_ != nullptr; }

 private:
  http_t* http_;
};

QString Server() {
  return QString::fromLocal8Bit(cupsServer());
}

QString NotReached() {
  return QStringLiteral("the print spooler (%1) cannot be reached").arg(Server());
}

QString NoAnswer() {
  return QStringLiteral("the print spooler (%1) does not answer within %2 seconds")
      .arg(Server())
      .arg(kSpoolerTimeLimitSeconds);
}

// Whether the last request on `http` got no answer at all, as opposed to an answer that says
// no. The connection's own error counts too: some of the library's calls replace a timeout by
// an error of their own ("No default destination").
bool LastUnanswered(const Connection& http) {
  const ipp_status_t status = cupsLastError();
  const bool silent = status == IPP_STATUS_ERROR_INTERNAL ||
                      status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
                      status == IPP_STATUS_ERROR_TIMEOUT || httpError(http.get()) != 0;
  spoolerSilent = silent;
  return silent;
}
bool Unanswered(const Connection& http, ipp_t* response) {
  if (response != nullptr) {
    spoolerSilent = false;
    return false;
  }
  return LastUnanswered(http);
}

bool FileMentions(const QString& path, const QByteArray& key) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.trimmed().startsWith(key)) return true;
  return false;
}

// Whether this machine has a printer set up, judged without the spooler: a default printer
// named by the environment or the user's options, or queues in the spooler's own
// configuration (which may not be readable, but its size tells).
bool PrinterConfigured() {
  for (const char* name : {"LPDEST", "PRINTER"})
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  QString root = qEnvironmentVariable("CUPS_SERVERROOT");
  if (root.isEmpty()) root = QStringLiteral("/etc/cups");
  if (QFileInfo(root + QStringLiteral("/printers.conf")).size() > 0) return true;
  for (const QString& dir : {QDir::homePath() + QStringLiteral("/.cups"), root})
    if (FileMentions(dir + QStringLiteral("/lpoptions"), "Default ")) return true;
  return false;
}

// "300dpi", "600x300dpi": the horizontal figure, saturated at the largest int; 0 when none.
int ParseResolution(const char* text) {
  if (text == nullptr) return 0;
  long long value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  }
  return static_cast<int>(value);
}

// The queue's attributes named, asked over `http` alone; nullptr when the spooler does not
// know the queue or did not answer (LastUnanswered tells which). The library's named-queue
// lookup is not used: when its request fails it looks again over the library's shared
// connection, which waits for a frozen spooler for minutes.
ipp_t* QueueAttributes(const Connection& http, const QByteArray& queue, const char* attribute) {
  if (queue.isEmpty()) return nullptr;
  char uri[1024];
  httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                  ("/printers/" + queue).constData());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               attribute);
  ipp_t* response = cupsDoRequest(http.get(), request, "/");
  if (Unanswered(http, response)) return nullptr;
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ippDelete(response);
    return nullptr;
  }
  return response;
}

}  // namespace

int SpoolerWaitMs() {
  return spoolerSilent ? 1000 : kSpoolerTimeLimitSeconds * 1000;
}

void NoteSpoolerSilent() {
  spoolerSilent = true;
}

QString SpoolerSilentReason() {
  return NoAnswer();
}

SystemPrinter FindSystemPrinter() {
  SystemPrinter found;
  Connection http;
  if (!http) {
    // Nothing listens. Only a machine with no printer set up gets the PDF files instead.
    if (PrinterConfigured()) {
      found.state = SystemPrinter::State::Unreachable;
      found.reason = NotReached();
    }
    return found;
  }
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-name");
  ipp_t* response = cupsDoRequest(http.get(), request, "/");
  if (Unanswered(http, response)) {
    // Something holds the spooler's address but does not answer: a spooler is there.
    found.state = SystemPrinter::State::Unreachable;
    found.reason = NoAnswer();
    return found;
  }
  QStringList queues;
  for (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a != nullptr;
       a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
    queues << QString::fromUtf8(ippGetString(a, 0, nullptr));
  ippDelete(response);
  if (queues.isEmpty()) return found;  // the spooler has no queue: no printer set up

  found.state = SystemPrinter::State::Queue;
  found.queue = queues.first();
  // The user's own default (lpoptions, LPDEST, PRINTER), else the spooler's.
  if (cups_dest_t* dest = cupsGetNamedDest(http.get(), nullptr, nullptr)) {
    const QString name = QString::fromLocal8Bit(dest->name);
    if (queues.contains(name)) {
      found.queue = name;
      if (dest->instance != nullptr) found.queue += '/' + QString::fromLocal8Bit(dest->instance);
    }
    cupsFreeDests(1, dest);
  } else if (LastUnanswered(http)) {
    found.state = SystemPrinter::State::Unreachable;
    found.reason = NoAnswer();
  }
  return found;
}

QString SpoolerUnreachable() {
  Connection http;
  if (!http) return NotReached();
  ipp_t* response = cupsDoRequest(http.get(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
  if (Unanswered(http, response)) return NoAnswer();
  ippDelete(response);
  return {};
}

int QueueDefaultResolution(const QString& queue) {
  const QByteArray name = queue.section('/', 0, 0).toUtf8();
  if (name.isEmpty()) return 0;
  Connection http;
  if (!http) return 0;
  int resolution = 0;

  // The queue's IPP attribute printer-resolution-default first.
  ipp_t* response = QueueAttributes(http, name, "printer-resolution-default");
  if (response == nullptr) {
    // Not known, or the spooler went silent; the sheet's own request will say which.
    return 0;
  }
  if (ipp_attribute_t* attr =
          ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION)) {
    int yres = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const long long xres = ippGetResolution(attr, 0, &yres, &units);
    const long long perInch = units == IPP_RES_PER_CM ? (xres * 254 + 50) / 100 : xres;
    if (perInch > 0)
      resolution = static_cast<int>(std::min<long long>(perInch, std::numeric_limits<int>::max()));
  }
  ippDelete(response);
  if (resolution > 0) return resolution;

  // Else the PPD's DefaultResolution, fetched over the same connection. (The library's own
  // PPD call may open a second connection of its own, with no limit of ours.)
  QTemporaryFile ppdFile(QDir::tempPath() + QStringLiteral("/tagprint-ppd-XXXXXX"));
  if (!ppdFile.open()) return 0;
  const QByteArray resource = "/printers/" + name + ".ppd";
  if (cupsGetFd(http.get(), resource.constData(), ppdFile.handle()) != HTTP_STATUS_OK) {
    LastUnanswered(http);
    return 0;
  }
  if (ppd_file_t* ppd = ppdOpenFile(QFile::encodeName(ppdFile.fileName()).constData())) {
    if (ppd_attr_t* attr = ppdFindAttr(ppd, "DefaultResolution", nullptr))
      resolution = ParseResolution(attr->value);
    ppdClose(ppd);
  }
  return resolution;
}

int QueueKnown(const QString& queue) {
  Connection http;
  if (!http) return -1;
  const QByteArray name = queue.section('/', 0, 0).toUtf8();
  if (ipp_t* response = QueueAttributes(http, name, "printer-name")) {
    ippDelete(response);
    return 1;
  }
  return spoolerSilent ? -1 : 0;
}

int SubmitToQueue(const QString& queue, const QString& file,
                  const std::vector<std::pair<QByteArray, QByteArray>>& options, QString* error) {
  Connection http;
  if (!http) {
    *error = NotReached();
    return -1;
  }
  std::vector<cups_option_t> raw;
  for (const auto& [name, value] : options)
    raw.push_back({const_cast<char*>(name.constData()), const_cast<char*>(value.constData())});
  // One Print-Job request on this connection. The library's own print calls look the queue
  // up again on its shared connection, which has no time limit.
  // Qt names a printer instance "queue/instance"; the spooler wants the queue.
  const QByteArray resource = "/printers/" + queue.section('/', 0, 0).toUtf8();
  char uri[1024];
  httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                  resource.constData());
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  // Named, so that the queue's list and a PDF queue's file name say what the job is.
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "tagprint sheet");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/pdf");
  cupsEncodeOptions2(request, static_cast<int>(raw.size()), raw.data(), IPP_TAG_OPERATION);
  cupsEncodeOptions2(request, static_cast<int>(raw.size()), raw.data(), IPP_TAG_JOB);
  ipp_t* response = cupsDoFileRequest(http.get(), request, resource.constData(),
                                      QFile::encodeName(file).constData());
  int job = 0;
  if (response != nullptr && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
      job = ippGetInteger(id, 0);
  }
  const bool unanswered = Unanswered(http, response);
  ippDelete(response);
  if (job > 0) return job;
  if (unanswered) {
    *error = NoAnswer();
    return -1;
  }
  *error = QString::fromLocal8Bit(cupsLastErrorString());
  return 0;
}
#else
int SpoolerWaitMs() {
  return kSpoolerTimeLimitSeconds * 1000;
}

void NoteSpoolerSilent() {}

QString SpoolerSilentReason() {
  return QStringLiteral("the print spooler does not answer within %1 seconds")
      .arg(kSpoolerTimeLimitSeconds);
}

int QueueKnown(const QString&) {
  return -1;
}

SystemPrinter FindSystemPrinter() {
  return {};
}

QString SpoolerUnreachable() {
  return {};
}

int QueueDefaultResolution(const QString&) {
  return 0;
}

int SubmitToQueue(const QString&, const QString&,
                  const std::vector<std::pair<QByteArray, QByteArray>>&, QString* error) {
  *error = QStringLiteral("printing to a queue is not built in");
  return -1;
}
#endif

}  // namespace tagprint
