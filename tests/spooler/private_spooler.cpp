#include "private_spooler.h"

#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <map>
#include <stdexcept>

namespace tagprint::test {

namespace {

[[noreturn]] void Fail(const QString& text) {
  throw std::runtime_error(text.toStdString());
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// The daemon and the administration programs live in sbin, which a test's PATH may lack.
QString FindProgram(const QString& name) {
  QString path = QStandardPaths::findExecutable(name);
  if (path.isEmpty())
    path =
        QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/bin", "/sbin", "/usr/local/sbin"});
  if (path.isEmpty()) Fail(QStringLiteral("%1 is not installed").arg(name));
  return path;
}

QByteArray UserName() {
  const passwd* pw = getpwuid(geteuid());
  return pw != nullptr ? QByteArray(pw->pw_name) : QByteArray::number(geteuid());
}

QByteArray GroupName() {
  const group* gr = getgrgid(getegid());
  return gr != nullptr ? QByteArray(gr->gr_name) : QByteArray::number(getegid());
}

// Whether the daemon on `socket` answers an IPP request.
bool Answers(const QByteArray& socket) {
  http_t* http = httpConnect2(socket.constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                              1000, nullptr);
  if (http == nullptr) return false;
  ippDelete(cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_PRINTERS), "/"));
  const ipp_status_t status = cupsLastError();
  httpClose(http);
  return status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND;
}

}  // namespace

PrivateSpooler::PrivateSpooler() : dir_(QDir::tempPath() + "/tagprint-spooler-XXXXXX") {
  if (!dir_.isValid()) Fail(QStringLiteral("cannot create a temporary folder"));
  // A unix socket path has room for 107 bytes.
  if (Socket().toLocal8Bit().size() > 100) Fail(QStringLiteral("temporary folder path too long"));
  // The filters run as the daemon's unprivileged user, which must reach the spool and the PPDs.
  QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther);
  QDir base(dir_.path());
  for (const char* sub : {"etc/ppd", "etc/ssl", "bin/backend", "spool/tmp", "cache", "state", "log",
                          "out", "ppd-src", "home", "tmp", "runtime"})
    if (!base.mkpath(sub)) Fail(QStringLiteral("cannot create %1").arg(sub));
  QFile::setPermissions(base.filePath("runtime"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  WriteConfiguration();
  InstallBackend();
}

PrivateSpooler::~PrivateSpooler() {
  Stop();
  cupsSetServer(nullptr);
  unsetenv("CUPS_SERVER");
  unsetenv("CUPS_SERVERROOT");
}

QString PrivateSpooler::Socket() const {
  return dir_.filePath("cups.sock");
}

void PrivateSpooler::WriteConfiguration() {
  const QByteArray base = QFile::encodeName(dir_.path());
  // Every path the daemon writes to points into the folder, the printcap included.
  QByteArray files;
  files += "ServerRoot " + base + "/etc\n";
  files += "ServerBin " + base + "/bin\n";
  files += "StateDir " + base + "/state\n";
  files += "CacheDir " + base + "/cache\n";
  files += "RequestRoot " + base + "/spool\n";
  files += "TempDir " + base + "/spool/tmp\n";
  files += "AccessLog " + base + "/log/access_log\n";
  files += "ErrorLog " + base + "/log/error_log\n";
  files += "PageLog " + base + "/log/page_log\n";
  files += "Printcap " + base + "/state/printcap\n";
  if (geteuid() == 0) {
    files += "SystemGroup root\n";
  } else {
    // Unprivileged, the daemon runs everything as the user who started it.
    files +=
        "User " + UserName() + "\nGroup " + GroupName() + "\nSystemGroup " + GroupName() + "\n";
  }
  WriteFile(dir_.filePath("etc/cups-files.conf"), files);

  // Only the socket, no network port; no browsing, no web pages; anyone who can reach the
  // socket (the test) may administer.
  QByteArray conf;
  conf += "LogLevel debug\nMaxLogSize 0\n";
  conf += "Listen " + QFile::encodeName(Socket()) + "\n";
  conf += "Browsing Off\nWebInterface No\nDefaultAuthType None\n";
  // A job's document stays in the spool after it printed, so that a test can read what the
  // program sent beside what the queue made of it.
  conf += "PreserveJobFiles Yes\n";
  conf += "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
  conf += "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  WriteFile(dir_.filePath("etc/cupsd.conf"), conf);
}

void PrivateSpooler::InstallBackend() {
  // The system's filters and helpers as they are; the backends are ours alone.
  for (const char* sub : {"filter", "cgi-bin", "daemon", "driver", "monitor", "notifier"}) {
    const QString target = QStringLiteral("/usr/lib/cups/") + sub;
    if (QFileInfo::exists(target)) QFile::link(target, dir_.filePath("bin/") + sub);
  }
  // Copied rather than linked: as root the daemon runs only backends owned by root and
  // writable by nobody else, and runs one with no permissions for others as root, which the
  // output folders need.
  const QString backend = dir_.filePath("bin/backend/pdffolder");
  if (!QFile::copy(QStringLiteral(TAGPRINT_SPOOLER_BACKEND), backend))
    Fail(QStringLiteral("cannot copy the backend"));
  QFile::setPermissions(backend,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void PrivateSpooler::Start() {
  if (Running()) return;
  const QByteArray socket = QFile::encodeName(Socket());
  setenv("CUPS_SERVER", socket.constData(), 1);
  // The spooler's configuration folder, where the program looks for queues that are set up
  // when the spooler does not answer.
  setenv("CUPS_SERVERROOT", QFile::encodeName(dir_.filePath("etc")).constData(), 1);
  cupsSetServer(socket.constData());

  daemon_ = std::make_unique<QProcess>();
  // Its output goes into the folder, not into the test's pipes, and it ends with the test
  // even when the test dies without cleaning up.
  daemon_->setStandardOutputFile(dir_.filePath("log/cupsd.out"));
  daemon_->setStandardErrorFile(dir_.filePath("log/cupsd.out"), QIODevice::Append);
  daemon_->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
  daemon_->start(FindProgram("cupsd"), {"-f", "-c", dir_.filePath("etc/cupsd.conf"), "-s",
                                        dir_.filePath("etc/cups-files.conf")});
  if (!daemon_->waitForStarted(10000)) Fail(QStringLiteral("cupsd did not start"));
  QElapsedTimer clock;
  clock.start();
  while (!Answers(socket)) {
    if (daemon_->state() == QProcess::NotRunning || clock.elapsed() > 20000) {
      daemon_.reset();
      Fail(QStringLiteral("cupsd does not answer:\n%1").arg(ErrorLogTail()));
    }
    QThread::msleep(20);
  }
}

void PrivateSpooler::Freeze() {
  if (Running()) ::kill(static_cast<pid_t>(daemon_->processId()), SIGSTOP);
}

void PrivateSpooler::Thaw() {
  if (Running()) ::kill(static_cast<pid_t>(daemon_->processId()), SIGCONT);
}

void PrivateSpooler::Stop() {
  if (!daemon_) return;
  if (daemon_->state() != QProcess::NotRunning) {
    Thaw();  // a frozen daemon would not see the request to end
    daemon_->terminate();
    if (!daemon_->waitForFinished(15000)) {
      daemon_->kill();
      daemon_->waitForFinished(5000);
    }
  }
  daemon_.reset();
}

bool PrivateSpooler::Running() const {
  return daemon_ && daemon_->state() == QProcess::Running;
}

QString PrivateSpooler::OutputFolder(const QString& queue) const {
  return dir_.filePath("out/" + queue);
}

void PrivateSpooler::AddQueue(const QString& name, const QString& ppd, const QStringList& options) {
  const QString out = OutputFolder(name);
  if (!QDir().mkpath(out)) Fail(QStringLiteral("cannot create %1").arg(out));
  QStringList args{"-p", name, "-E", "-v", "pdffolder:" + out, "-P", ppd};
  if (Admin("lpadmin", args + options) != 0)
    Fail(QStringLiteral("lpadmin could not add %1: %2").arg(name, adminError_));
}

QString PrivateSpooler::PpdVariant(const QString& name,
                                   const std::vector<std::pair<QString, QString>>& lines) const {
  QFile source(QString::fromLatin1(kPdfPrinterPpd));
  if (!source.open(QIODevice::ReadOnly)) Fail(QStringLiteral("the PDF printer's PPD is missing"));
  QStringList text = QString::fromLatin1(source.readAll()).split('\n');
  for (const auto& [key, replacement] : lines) {
    int found = 0;
    for (QString& line : text) {
      if (line.startsWith(key)) {
        line = replacement;
        ++found;
      }
    }
    if (found != 1)
      Fail(QStringLiteral("the PPD has %1 lines starting with \"%2\"").arg(found).arg(key));
  }
  const QString path = dir_.filePath("ppd-src/" + name + ".ppd");
  WriteFile(path, text.join('\n').toLatin1());
  return path;
}

int PrivateSpooler::Admin(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessEnvironment(Environment());
  process.start(FindProgram(program), arguments);
  if (!process.waitForFinished(30000)) {
    process.kill();
    process.waitForFinished();
    adminError_ = program + " did not finish";
    return -1;
  }
  adminError_ = QString::fromLocal8Bit(process.readAllStandardError());
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList PrivateSpooler::Pdfs(const QString& queue) const {
  QStringList files = QDir(OutputFolder(queue)).entryList({"job-*.pdf"}, QDir::Files);
  static const QRegularExpression number("\\d+");
  std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
    return number.match(a).captured().toInt() < number.match(b).captured().toInt();
  });
  for (QString& f : files) f = OutputFolder(queue) + "/" + f;
  return files;
}

QStringList PrivateSpooler::WaitForPdfs(const QString& queue, int count, int timeoutMs) const {
  QElapsedTimer clock;
  clock.start();
  QStringList files = Pdfs(queue);
  while (files.size() < count && clock.elapsed() < timeoutMs) {
    QThread::msleep(50);
    files = Pdfs(queue);
  }
  return files;
}

std::vector<std::pair<int, int>> PrivateSpooler::Jobs(const QString& queue,
                                                      bool alsoCompleted) const {
  cups_job_t* jobs = nullptr;
  const QByteArray name = queue.toLocal8Bit();
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0,
                             alsoCompleted ? CUPS_WHICHJOBS_ALL : CUPS_WHICHJOBS_ACTIVE);
  std::vector<std::pair<int, int>> active;
  for (int i = 0; i < n; ++i) active.emplace_back(jobs[i].id, static_cast<int>(jobs[i].state));
  cupsFreeJobs(n, jobs);
  return active;
}

QProcessEnvironment PrivateSpooler::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("CUPS_SERVER", Socket());
  env.insert("CUPS_SERVERROOT", dir_.filePath("etc"));
  // Nothing of the program under test lands in the real home or temp folder.
  env.insert("HOME", dir_.filePath("home"));
  env.insert("TMPDIR", dir_.filePath("tmp"));
  env.insert("XDG_RUNTIME_DIR", dir_.filePath("runtime"));
  env.remove("XDG_STATE_HOME");
  env.remove("XDG_CONFIG_HOME");
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  return env;
}

std::vector<PrivateSpooler::Request> PrivateSpooler::Requests() const {
  std::vector<Request> requests;
  QFile log(dir_.filePath("log/error_log"));
  if (!log.open(QIODevice::ReadOnly)) return requests;
  // "[Client 7] 2.0 CUPS-Get-Default 2" opens a request on a connection; the first write on
  // that connection after it carries the answer: "cupsdWriteClient ... data_remaining=1227".
  static const QRegularExpression opened(QStringLiteral(R"(\[Client (\d+)\] \d\.\d (\S+) \d+$)"));
  static const QRegularExpression written(
      QStringLiteral(R"(\[Client (\d+)\] cupsdWriteClient .*data_remaining=(\d+))"));
  std::map<QString, size_t> open;  // a connection's request still without its answer
  for (const QString& line : QString::fromLocal8Bit(log.readAll()).split('\n')) {
    if (const QRegularExpressionMatch m = opened.match(line); m.hasMatch()) {
      open[m.captured(1)] = requests.size();
      requests.push_back({m.captured(2)});
    } else if (const QRegularExpressionMatch w = written.match(line); w.hasMatch()) {
      const auto request = open.find(w.captured(1));
      if (request == open.end()) continue;
      requests[request->second].answerBytes = w.captured(2).toLongLong();
      open.erase(request);
    }
  }
  return requests;
}

QString PrivateSpooler::ErrorLogTail(int lines) const {
  QFile log(dir_.filePath("log/error_log"));
  if (!log.open(QIODevice::ReadOnly)) return QStringLiteral("(no error log)");
  // The debug lines are many; errors, warnings and notes tell what went wrong.
  QStringList kept;
  for (const QString& line : QString::fromLocal8Bit(log.readAll()).split('\n'))
    if (!line.startsWith("D ") && !line.isEmpty()) kept << line;
  return kept.mid(std::max<qsizetype>(0, kept.size() - lines)).join('\n');
}

}  // namespace tagprint::test
