// The print spooler's side: which queue to use, its resolution, handing it a document, and
// whether it answers at all. Every request goes over a connection of our own with a time
// limit, never over the library's shared one, which waits for a frozen spooler for minutes.
#include <cups/cups.h>
#include <cups/ppd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <cerrno>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <mutex>

#include "printer/spooler.h"
#include "printer/spooler_thread.h"

namespace tagprint {

namespace {

// The spoolers that answered a request of this process. One of them that no longer takes a
// connection has stopped answering (killed, or shut down), which is not the same news as a
// spooler that was never there.
std::mutex answeredMutex;
QStringList answeredServers;

QString Server() {
  QString server = QString::fromLocal8Bit(cupsServer());
  // The library keeps a network server's port apart; the message names both.
  if (!server.startsWith('/')) server += ':' + QString::number(ippPort());
  return server;
}

void NoteAnswered() {
  NoteSpoolerSilent(false);
  const QString server = Server();
  std::lock_guard lock(answeredMutex);
  if (!answeredServers.contains(server)) answeredServers << server;
}

bool AnsweredBefore() {
  const QString server = Server();
  std::lock_guard lock(answeredMutex);
  return answeredServers.contains(server);
}

// Called by the library when a read or write has waited the whole limit: give up.
int GiveUp(http_t*, void* timedOut) {
  *static_cast<bool*>(timedOut) = true;
  return 0;
}

// A connection to the spooler whose every wait ends after the time limit.
class Connection {
 public:
  Connection()
      : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           SpoolerWaitMs(), nullptr)) {
    if (http_ != nullptr) httpSetTimeout(http_, SpoolerWaitMs() / 1000.0, GiveUp, &timedOut_);
  }
  ~Connection() {
    if (http_ != nullptr) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  http_t* get() const { return http_; }
  explicit operator bool() const { return http_ != nullptr; }
  // Whether a request on it waited the whole limit, rather than being cut off.
  bool TimedOut() const { return timedOut_ || (http_ != nullptr && httpError(http_) == ETIMEDOUT); }

 private:
  bool timedOut_ = false;
  http_t* http_;
};

QString StoppedAnswering() {
  return QStringLiteral("the print spooler (%1) stopped answering").arg(Server());
}

// No connection at all: a spooler that answered this process before has stopped since.
QString NotReached() {
  if (AnsweredBefore()) return StoppedAnswering();
  return QStringLiteral("the print spooler (%1) cannot be reached").arg(Server());
}

QString NoAnswer() {
  return QStringLiteral("the print spooler (%1) does not answer within %2 seconds")
      .arg(Server())
      .arg(kSpoolerTimeLimitSeconds);
}

// Why the last request on `http` got no answer: it waited the whole limit, or the spooler
// broke the connection off (it was killed, or shut down) and nothing was waited for.
QString SilenceReason(const Connection& http) {
  return http.TimedOut() ? NoAnswer() : StoppedAnswering();
}

// What answered at the spooler's address with no answer of a spooler's (a web server's "Not
// Found", a refusal before any request is read), as part of a sentence.
QString NotASpooler() {
  return QStringLiteral("the print spooler (%1) cannot be asked: it answers \"%2\"")
      .arg(Server(), QString::fromLocal8Bit(cupsLastErrorString()));
}

// Whether the last request on `http` got no answer at all, as opposed to an answer that says
// no. The connection's own error counts too: some of the library's calls replace a timeout by
// an error of their own ("No default destination").
bool LastUnanswered(const Connection& http) {
  const ipp_status_t status = cupsLastError();
  const bool silent = status == IPP_STATUS_ERROR_INTERNAL ||
                      status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
                      status == IPP_STATUS_ERROR_TIMEOUT || httpError(http.get()) != 0;
  if (!silent)
    NoteAnswered();
  else
    NoteSpoolerSilent(http.TimedOut());
  return silent;
}
bool Unanswered(const Connection& http, ipp_t* response) {
  if (response != nullptr) {
    NoteAnswered();
    return false;
  }
  return LastUnanswered(http);
}

QString ServerRoot() {
  QString root = qEnvironmentVariable("CUPS_SERVERROOT");
  if (root.isEmpty()) root = QStringLiteral("/etc/cups");
  return root;
}

// The user's printer options, then the machine's: the user's own lines count first.
QStringList OptionFiles() {
  return {QDir::homePath() + QStringLiteral("/.cups/lpoptions"),
          ServerRoot() + QStringLiteral("/lpoptions")};
}

// The names after `key` ("Default ", "Dest ") on the lines of a printer options file.
QStringList NamesIn(const QString& path, const QByteArray& key) {
  QStringList names;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return names;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith(key)) continue;
    const QByteArray name = trimmed.mid(key.size()).trimmed().split(' ').value(0);
    if (!name.isEmpty()) names << QString::fromLocal8Bit(name);
  }
  return names;
}

// The default printer the user has named, and where: LPDEST, else PRINTER (where "lp" means
// none), else the user's printer options, else the machine's. Read as the spooler's own
// programs read them; empty when nothing names one.
struct NamedDefault {
  QString name;
  QString where;
};
NamedDefault UserDefault() {
  for (const char* variable : {"LPDEST", "PRINTER"}) {
    const QString name = qEnvironmentVariable(variable);
    if (name.isEmpty() || (qstrcmp(variable, "PRINTER") == 0 && name == QLatin1String("lp")))
      continue;
    return {name, QString::fromLatin1(variable)};
  }
  for (const QString& file : OptionFiles()) {
    const QStringList names = NamesIn(file, "Default ");
    if (!names.isEmpty()) return {names.first(), file};
  }
  return {};
}

// Whether the spooler's address is another machine: a print server that is set up, whether or
// not it answers.
bool RemoteServer() {
  const QString server = QString::fromLocal8Bit(cupsServer());
  if (server.startsWith('/')) return false;
  static const QStringList loopback = {"localhost", "127.0.0.1", "::1", "[::1]"};
  return !loopback.contains(server, Qt::CaseInsensitive);
}

// Whether the user named the spooler to ask: CUPS_SERVER, or ServerName in the user's or the
// machine's client.conf (read as the library reads it, the directive in any case). A spooler
// someone named is set up, wherever it is and whether or not it answers; only the library's
// own default may be missing on a machine with no printer.
bool ServerNamed() {
  if (!qEnvironmentVariableIsEmpty("CUPS_SERVER")) return true;
  for (const QString& path : {QDir::homePath() + QStringLiteral("/.cups/client.conf"),
                              ServerRoot() + QStringLiteral("/client.conf")}) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> words = line.simplified().split(' ');
      if (words.size() >= 2 && words[0].toLower() == "servername") return true;
    }
  }
  return false;
}

// Whether this machine has a printer set up, judged without the spooler: a spooler the user
// named or one on another machine, a default printer named by the environment or the user's
// options, or queues in the spooler's own configuration (which may not be readable, but its
// size tells).
bool PrinterConfigured() {
  if (ServerNamed() || RemoteServer()) return true;
  if (!UserDefault().name.isEmpty()) return true;
  return QFileInfo(ServerRoot() + QStringLiteral("/printers.conf")).size() > 0;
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
// know the queue or did not answer (then `unanswered` is set). The library's named-queue
// lookup is not used: when its request fails it looks again over the library's shared
// connection, which waits for a frozen spooler for minutes.
// The spooler's resource for a queue: its PPD is the same path with ".ppd".
QByteArray QueueResource(const QByteArray& queue) {
  return "/printers/" + queue;
}

// The spooler's ipp:// address of a queue, as its requests name it.
QByteArray QueueUri(const QByteArray& queue) {
  char uri[1024];
  httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                  QueueResource(queue).constData());
  return QByteArray(uri);
}

ipp_t* QueueAttributes(const Connection& http, const QByteArray& queue,
                       std::initializer_list<const char*> attributes, bool* unanswered) {
  *unanswered = false;
  if (queue.isEmpty()) return nullptr;
  const QByteArray uri = QueueUri(queue);
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(attributes.size()), nullptr, std::data(attributes));
  ipp_t* response = cupsDoRequest(http.get(), request, "/");
  if (Unanswered(http, response)) {
    *unanswered = true;
    return nullptr;
  }
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
    ippDelete(response);
    return nullptr;
  }
  return response;
}

// The spooler's default queue, by name alone. Asked with no attributes named, the spooler
// sends every attribute of the queue (its papers, its driver's options: some thousands of
// fields), which the library reads a field at a time.
ipp_t* AskDefaultQueue(const Connection& http) {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-name");
  return cupsDoRequest(http.get(), request, "/");
}

QString Text(ipp_t* response, const char* name) {
  ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO);
  return a != nullptr ? QString::fromUtf8(ippGetString(a, 0, nullptr)) : QString();
}

}  // namespace

bool SpoolerTakesDocuments() {
  return true;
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
    found.reason = SilenceReason(http);
    return found;
  }
  if (response == nullptr) {
    // An answer, but no spooler's: what holds the address is not the spooler that was set up.
    found.state = SystemPrinter::State::Unreachable;
    found.reason = NotASpooler();
    return found;
  }
  QStringList queues;
  for (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a != nullptr;
       a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
    queues << QString::fromUtf8(ippGetString(a, 0, nullptr));
  ippDelete(response);

  // The user's own default (LPDEST, PRINTER, lpoptions) must be a queue of the spooler's: a
  // default that names a queue removed since is an error, never another queue in its place.
  const NamedDefault named = UserDefault();
  if (!named.name.isEmpty()) {
    found.queue = named.name;
    if (!queues.contains(QueueOf(named.name), Qt::CaseInsensitive)) {
      found.state = SystemPrinter::State::DefaultMissing;
      found.reason = named.where;
    } else if (!InstanceDefined(named.name)) {
      // An instance is a set of options the user defined for a queue: one nobody defined
      // would print with the queue's own options under a name that promises others.
      found.state = SystemPrinter::State::InstanceMissing;
      found.reason = named.where;
    } else {
      found.state = SystemPrinter::State::Queue;
    }
    return found;
  }
  if (queues.isEmpty()) return found;  // the spooler has no queue: no printer set up

  // Else the spooler's default, else its first queue.
  found.state = SystemPrinter::State::Queue;
  found.queue = queues.first();
  response = AskDefaultQueue(http);
  if (Unanswered(http, response)) {
    found.state = SystemPrinter::State::Unreachable;
    found.reason = SilenceReason(http);
    return found;
  }
  const QString spoolerDefault = Text(response, "printer-name");
  ippDelete(response);
  if (queues.contains(spoolerDefault)) found.queue = spoolerDefault;
  return found;
}

QString SpoolerUnreachable() {
  Connection http;
  if (!http) return NotReached();
  ipp_t* response = AskDefaultQueue(http);
  if (Unanswered(http, response)) return SilenceReason(http);
  if (response == nullptr) return NotASpooler();
  ippDelete(response);
  return {};
}

int QueueDefaultResolution(const QString& queue) {
  const QByteArray name = QueueOf(queue).toUtf8();
  if (name.isEmpty()) return 0;
  Connection http;
  if (!http) return 0;
  int resolution = 0;

  // The queue's IPP attribute printer-resolution-default first.
  bool unanswered = false;
  ipp_t* response = QueueAttributes(http, name, {"printer-resolution-default"}, &unanswered);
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
  const QByteArray resource = QueueResource(name) + ".ppd";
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
  return AskQueueState(queue).known;
}

QueueState AskQueueState(const QString& queue) {
  QueueState state;
  Connection http;
  if (!http) {
    state.down = NotReached();
    return state;
  }
  const QByteArray name = QueueOf(queue).toUtf8();
  bool unanswered = false;
  ipp_t* response = QueueAttributes(http, name,
                                    {"printer-state", "printer-state-message",
                                     "printer-state-reasons", "printer-is-accepting-jobs"},
                                    &unanswered);
  if (response == nullptr) {
    if (unanswered)
      state.down = SilenceReason(http);
    else
      state.known = 0;
    return state;
  }
  state.known = 1;
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
    state.printer = static_cast<QueueState::Printer>(ippGetInteger(a, 0));
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
    state.accepting = ippGetBoolean(a, 0) != 0;
  state.reason = Text(response, "printer-state-message").trimmed();
  if (state.reason.isEmpty()) {
    QStringList reasons;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD))
      for (int i = 0; i < ippGetCount(a); ++i) {
        const QString reason = QString::fromUtf8(ippGetString(a, i, nullptr));
        // "paused" says no more than the state itself.
        if (reason != QLatin1String("none") && reason != QLatin1String("paused")) reasons << reason;
      }
    state.reason = reasons.join(QStringLiteral(", "));
  }
  ippDelete(response);
  return state;
}

bool InstanceDefined(const QString& name) {
  if (!name.contains('/')) return true;
  for (const QString& file : OptionFiles())
    for (const char* key : {"Dest ", "Default "})
      if (NamesIn(file, key).contains(name, Qt::CaseInsensitive)) return true;
  return false;
}

QString QueueMediaSource(const QString& name) {
  // The user's options come before the machine's, as the spooler's own programs read them.
  for (const QString& path : OptionFiles()) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> words = line.simplified().split(' ');
      if (words.size() < 2 || (words[0] != "Dest" && words[0] != "Default") ||
          QString::fromLocal8Bit(words[1]).compare(name, Qt::CaseInsensitive) != 0)
        continue;
      for (const QByteArray& option : words.mid(2))
        for (const QByteArrayView key : {"media-source=", "InputSlot="})
          if (option.startsWith(key)) return QString::fromLocal8Bit(option.mid(key.size()));
      return QString();
    }
  }
  return QString();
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
  const QByteArray resource = QueueResource(QueueOf(queue).toUtf8());
  const QByteArray uri = QueueUri(QueueOf(queue).toUtf8());
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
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
    *error = SilenceReason(http);
    return -1;
  }
  *error = QString::fromLocal8Bit(cupsLastErrorString());
  return 0;
}

}  // namespace tagprint
