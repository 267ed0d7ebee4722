// Which queue a sheet goes to from the command line: the one the user named or the default
// the user set, and no other. A default or a print server that is set up but missing is an
// error that names it; a queue removed, or a spooler killed, at any moment of a run ends in
// the sheet on that queue or in a message that says what happened.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <thread>

#include "printer/spooler.h"
#include "silent_relay.h"
#include "spooler_fixture.h"

namespace tagprint::test {
namespace {

void WriteText(const QString& path, const QByteArray& text) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(text), text.size());
}

class QueueChoice : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    if (HasFatalFailure()) return;
    // "alpha" is the spooler's first queue, "q1" its default.
    ASSERT_NO_THROW(spooler.AddQueue("alpha"));
    ASSERT_NO_THROW(spooler.AddQueue("q1"));
    ASSERT_EQ(spooler.Admin("lpadmin", {"-d", "q1"}), 0) << spooler.LastAdminError().toStdString();
  }

  QString Home() const { return spooler.Folder() + "/home"; }
  int JobsOn(const QString& queue) const {
    return static_cast<int>(spooler.Jobs(queue, true).size());
  }
  bool NoPdfInDocuments() const { return !QFile::exists(Home() + "/Documents"); }

  // Runs `tagprint --print` with the arguments through a relay in front of the spooler.
  Outcome PrintThrough(const SilentRelay& relay, const QStringList& arguments) {
    QProcessEnvironment env = ProgramEnvironment();
    env.insert("CUPS_SERVER", relay.Socket());
    return PrintIn(env, arguments, {}, 60000);
  }
  // The pieces of data a run with these arguments sends the spooler when nothing goes wrong.
  int PiecesOfARun(const QStringList& arguments) {
    const SilentRelay relay(spooler.Folder() + "/count.sock", spooler.Socket(), INT_MAX);
    const Outcome run = PrintThrough(relay, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return relay.PiecesSeen();
  }
};

// A default that names a queue the spooler does not have is an error that names it, whichever
// way it was set; the spooler's default or first queue never takes the sheet in its place.
TEST_F(QueueChoice, DefaultThatNamesAMissingQueue) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a default printer (LPDEST, lpoptions) that names a queue the spooler does not have");
  struct Case {
    const char* what;
    std::function<void(QProcessEnvironment&)> set;
    QString names;
  };
  const Case cases[] = {
      {"the user's options",
       [&](QProcessEnvironment&) { WriteText(Home() + "/.cups/lpoptions", "Default gone\n"); },
       Home() + "/.cups/lpoptions"},
      {"LPDEST", [](QProcessEnvironment& env) { env.insert("LPDEST", "gone"); }, "LPDEST"},
      {"PRINTER", [](QProcessEnvironment& env) { env.insert("PRINTER", "gone"); }, "PRINTER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(Home() + "/.cups/lpoptions");
    QProcessEnvironment env = ProgramEnvironment();
    c.set(env);
    const Outcome run = PrintIn(env, {});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_EQ(run.err.trimmed().toStdString(), ("The default printer \"gone\" (set in " + c.names +
                                                ") is not known to the print spooler.")
                                                   .toStdString());
    EXPECT_EQ(run.out.toStdString(), "");
  }
  EXPECT_EQ(JobsOn("alpha") + JobsOn("q1"), 0);
  // An instance of a queue the spooler has, which no printer options define, is refused as
  // --printer refuses it, never printed with the queue's own options.
  WriteText(Home() + "/.cups/lpoptions", "Dest q1/card media=A4\n");
  for (const char* variable : {"LPDEST", "PRINTER"}) {
    SCOPED_TRACE(variable);
    QProcessEnvironment env = ProgramEnvironment();
    env.insert(variable, "q1/noinst");
    const Outcome run = PrintIn(env, {});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_EQ(run.err.trimmed().toStdString(),
              "The default printer \"q1/noinst\" (set in " + std::string(variable) +
                  "): no printer options define the instance \"noinst\" of \"q1\".");
    EXPECT_EQ(run.out.toStdString(), "");
    env.insert(variable, "q1/card");  // one that is defined prints
    const Outcome defined = PrintIn(env, {});
    EXPECT_EQ(defined.exitCode, 0) << defined.err.toStdString();
  }
  QFile::remove(Home() + "/.cups/lpoptions");
  EXPECT_EQ(JobsOn("alpha"), 0);
  EXPECT_EQ(JobsOn("q1"), 2);
  EXPECT_TRUE(NoPdfInDocuments());

  // The user's own default that exists is taken over the spooler's.
  WriteText(Home() + "/.cups/lpoptions", "Default alpha\n");
  const Outcome run = Print({});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith("Sheet sent to alpha\n")) << run.out.toStdString();
}

// A port on the loopback address that nothing listens on: one taken from the system and given
// back at once.
QString ClosedLoopbackAddress() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(fd);
  return QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
}

// A web server on the loopback address that has no such page for any request: it answers,
// but not as a print spooler would.
class NotFoundServer {
 public:
  NotFoundServer() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length), 0);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) return;
        Answer(client);
        ::close(client);
      }
    });
  }
  ~NotFoundServer() {
    ::shutdown(fd_, SHUT_RDWR);  // ends the accept above
    thread_.join();
    ::close(fd_);
  }
  QString Address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

 private:
  // Reads the request, head and body, then says there is no such page.
  static void Answer(int client) {
    QByteArray request;
    qsizetype wanted = -1;
    pollfd poll{client, POLLIN, 0};
    while ((wanted < 0 || request.size() < wanted) && ::poll(&poll, 1, 2000) == 1) {
      char buffer[4096];
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, n);
      const qsizetype head = request.indexOf("\r\n\r\n");
      if (wanted < 0 && head >= 0) {
        static const QRegularExpression length("content-length:\\s*(\\d+)",
                                               QRegularExpression::CaseInsensitiveOption);
        wanted = head + 4 + length.match(QString::fromLatin1(request.left(head))).captured(1).toInt();
      }
    }
    const QByteArray answer =
        "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: 0\r\n"
        "Connection: close\r\n\r\n";
    (void)!::write(client, answer.constData(), static_cast<size_t>(answer.size()));
  }

  int fd_;
  int port_ = 0;
  std::thread thread_;
};

// A print server that is set up but cannot be asked is an error that names it, not a machine
// with no printer: no PDF in the documents folder, no success. A server someone named counts as
// set up wherever it is (another machine, a port of this one), and so does one that answers,
// but not as a print spooler.
TEST_F(QueueChoice, UnreachablePrintServer) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a print server that does not answer from a machine with no printer");
  const NotFoundServer web;
  const QString closed = ClosedLoopbackAddress();
  const auto cannotBeReached = [](const QString& server) {
    return "A printer is set up, but the print spooler (" + server +
           ") cannot be reached. Start the printing service and try again.";
  };
  struct Case {
    const char* what;
    QString server;
    bool clientConf;  // named in the user's client.conf, else in CUPS_SERVER
    QString says;
  };
  // An address reserved for documentation: nothing answers there.
  const Case cases[] = {
      {"another machine in CUPS_SERVER", "192.0.2.1:631", false,
       cannotBeReached("192.0.2.1:631")},
      {"another machine in client.conf", "192.0.2.1:631", true, cannotBeReached("192.0.2.1:631")},
      {"a closed port of this machine in CUPS_SERVER", closed, false, cannotBeReached(closed)},
      {"a closed port of this machine in client.conf", closed, true, cannotBeReached(closed)},
      {"a web server in CUPS_SERVER", web.Address(), false,
       "A printer is set up, but the print spooler (" + web.Address() +
           ") cannot be asked: it answers \"Not Found\". Start the printing service and try "
           "again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(Home() + "/.cups/client.conf");
    // Nothing of the private spooler's own configuration says that a printer is set up.
    QProcessEnvironment env = ProgramEnvironment();
    env.insert("CUPS_SERVERROOT", spooler.Folder() + "/no-such-folder");
    if (c.clientConf) {
      env.remove("CUPS_SERVER");
      WriteText(Home() + "/.cups/client.conf", "ServerName " + c.server.toLatin1() + "\n");
    } else {
      env.insert("CUPS_SERVER", c.server);
    }
    const Outcome run = PrintIn(env, {});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_EQ(run.err.trimmed().toStdString(), c.says.toStdString());
    EXPECT_EQ(run.out.toStdString(), "");
    EXPECT_TRUE(NoPdfInDocuments());
  }
}

// --printer takes a queue, or a queue's instance that the user's options define; an empty
// name, an empty instance or one nobody defined is refused before anything is asked.
// Without --printer a sheet goes to the spooler's default queue, else to its first: a machine
// with printers never gets PDF files instead, whichever way the spooler is asked.
TEST_F(QueueChoice, SheetWithoutAPrinterGoesToTheDefaultElseTheFirstQueue) {
  struct Case {
    const char* what;
    QStringList admin;  // run before the sheet
    QString queue;
  };
  const Case cases[] = {
      {"the spooler's default", {}, "q1"},
      {"the default removed: the first queue", {"-x", "q1"}, "alpha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.admin.isEmpty()) {
      ASSERT_EQ(spooler.Admin("lpadmin", c.admin), 0);
    }
    const int before = JobsOn(c.queue);
    const Outcome run = Print({});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(JobsOn(c.queue), before + 1) << run.out.toStdString();
    EXPECT_TRUE(NoPdfInDocuments());
  }
}

TEST_F(QueueChoice, PrinterNamesThatAreRefused) {
  WriteText(Home() + "/.cups/lpoptions", "Dest q1/card media=A4\n");
  for (const QString& name : {QString(""), QString("q1/"), QString("q1/inst"), QString("/inst")}) {
    SCOPED_TRACE(name.toStdString());
    const Outcome run = Print({"--printer", name});
    EXPECT_EQ(run.exitCode, 2) << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith("--printer")) << run.err.toStdString();
  }
  EXPECT_EQ(JobsOn("alpha") + JobsOn("q1"), 0);

  const Outcome run = Print({"--printer", "q1/card"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(JobsOn("q1"), 1);
}

// The queue named is removed at every moment of a run: the sheet goes to it or the run says
// it could not, and never "Sheet sent to" another queue.
TEST_F(QueueChoice, QueueRemovedAtAnyMomentOfARun) {
  ASSERT_NO_THROW(spooler.AddQueue("rm1"));
  const QStringList arguments{"--printer", "rm1"};
  const int pieces = PiecesOfARun(arguments);
  ASSERT_GE(pieces, 6) << "the relay did not see the run's requests";
  int failed = 0;
  for (int at = 1; at <= pieces; ++at) {
    SCOPED_TRACE("removed before piece " + std::to_string(at) + " of " + std::to_string(pieces));
    const SilentRelay relay(spooler.Folder() + "/relay.sock", spooler.Socket(), at, [&] {
      EXPECT_EQ(spooler.Admin("lpadmin", {"-x", "rm1"}), 0);
    });
    const Outcome run = PrintThrough(relay, arguments);
    if (run.exitCode == 0) {
      EXPECT_TRUE(run.out.startsWith("Sheet sent to rm1\n")) << run.out.toStdString();
    } else {
      ++failed;
      EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
      EXPECT_TRUE(run.err.contains("\"rm1\"")) << run.err.toStdString();
      EXPECT_EQ(run.out.toStdString(), "");
    }
    ASSERT_NO_THROW(spooler.AddQueue("rm1"));
  }
  EXPECT_GT(failed, 0);
  EXPECT_EQ(JobsOn("alpha") + JobsOn("q1"), 0) << "a sheet went to another queue";
}

// The spooler dies (as with SIGKILL) at every moment of a run: the run ends at once and says
// that the spooler stopped answering, neither that the queue is unknown nor that it waited.
TEST_F(QueueChoice, SpoolerKilledAtAnyMomentOfARun) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a spooler that stopped answering from a queue it does not have, nor the spooler's "
      "address");
  const QStringList arguments{"--printer", "q1"};
  const int pieces = PiecesOfARun(arguments);
  ASSERT_GE(pieces, 6) << "the relay did not see the run's requests";
  for (int at = 1; at <= pieces; ++at) {
    SCOPED_TRACE("killed at piece " + std::to_string(at) + " of " + std::to_string(pieces));
    const SilentRelay relay(spooler.Folder() + "/relay.sock", spooler.Socket(), at,
                            SilentRelay::Fault::Death);
    const Outcome run = PrintThrough(relay, arguments);
    if (run.exitCode == 0) continue;  // the sheet was handed over before
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("the print spooler (" + relay.Socket() + ") stopped answering"))
        << run.err.toStdString();
    EXPECT_LT(run.elapsedMs, kSpoolerTimeLimitSeconds * 1000)
        << "waited for a spooler that was gone";
  }
}

}  // namespace
}  // namespace tagprint::test
