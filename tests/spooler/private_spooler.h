// A CUPS daemon of the test's own: its configuration, spool, cache, state and logs live in a
// temporary folder, it listens only on a unix-domain socket in that folder, and its queues print
// into folders of the test. Nothing of the machine's own print system is read or changed.
#pragma once
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <utility>
#include <vector>

namespace tagprint::test {

// The driver every queue uses: the PPD of the PDF printer package.
inline constexpr const char* kPdfPrinterPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

class PrivateSpooler {
 public:
  // Lays out the folders and the configuration; the daemon is not started yet.
  PrivateSpooler();
  // Stops the daemon, points this process back at the default spooler, removes the folder.
  ~PrivateSpooler();
  PrivateSpooler(const PrivateSpooler&) = delete;
  PrivateSpooler& operator=(const PrivateSpooler&) = delete;

  // Starts the daemon and waits until it answers. This process and the programs it starts
  // (CUPS_SERVER) talk to it from then on. Starting again after Stop keeps the queues.
  void Start();
  // Stops the daemon as a shutdown of the print service would; its socket goes away.
  void Stop();
  bool Running() const;
  // Stops the daemon in its tracks (SIGSTOP): its socket stays and takes connections, but
  // nothing answers, as with a hung or overloaded spooler. Thaw lets it carry on.
  void Freeze();
  void Thaw();

  // Adds an enabled queue that accepts jobs, with `ppd` as its driver and `options` as more
  // lpadmin arguments (e.g. {"-o", "Resolution=600dpi"}). Its sheets land in OutputFolder.
  void AddQueue(const QString& name, const QString& ppd = kPdfPrinterPpd,
                const QStringList& options = {});
  QString OutputFolder(const QString& queue) const;

  // A copy of the PDF printer's PPD in which every line beginning with a key of `lines` is
  // replaced by that line; each key must occur exactly once. Returns the copy's path.
  QString PpdVariant(const QString& name,
                     const std::vector<std::pair<QString, QString>>& lines) const;

  // Runs an administration program (lpadmin, cupsdisable, ...) against this daemon.
  // Returns its exit code; stderr is kept in LastAdminError.
  int Admin(const QString& program, const QStringList& arguments);
  QString LastAdminError() const { return adminError_; }

  // The PDFs that came out of a queue, oldest job first.
  QStringList Pdfs(const QString& queue) const;
  // Waits until `count` PDFs came out of the queue; returns them (fewer on timeout).
  QStringList WaitForPdfs(const QString& queue, int count, int timeoutMs = 90000) const;
  // The jobs of a queue as (job id, IPP job state): those not yet done, or all it has seen.
  std::vector<std::pair<int, int>> Jobs(const QString& queue, bool alsoCompleted = false) const;

  // The environment for a program under test: this daemon, a home and a temp folder of the
  // test, and no display.
  QProcessEnvironment Environment() const;
  QString Folder() const { return dir_.path(); }
  QString Socket() const;
  // The last lines of the daemon's error log above debug level, for failure messages.
  QString ErrorLogTail(int lines = 40) const;

  // A request the daemon answered, as its debug log tells it: the operation ("CUPS-Get-Default")
  // and the bytes of its answer (-1 where the log does not say).
  struct Request {
    QString operation;
    qint64 answerBytes = -1;
  };
  // Every request answered since the daemon was first started, oldest first.
  std::vector<Request> Requests() const;

 private:
  void WriteConfiguration();
  void InstallBackend();

  QTemporaryDir dir_;
  std::unique_ptr<QProcess> daemon_;
  QString adminError_;
};

}  // namespace tagprint::test
