// Which queue a sheet goes to from the command line: the one the user named or the default
// the user set, and no other. A default or a print server that is set up but missing is an
// error that names it; a queue removed, or a spooler killed, at any moment of a run ends in
// the sheet on that queue or in a message that says what happened.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <climits>
#include <functional>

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
  EXPECT_TRUE(NoPdfInDocuments());

  // The user's own default that exists is taken over the spooler's.
  WriteText(Home() + "/.cups/lpoptions", "Default alpha\n");
  const Outcome run = Print({});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith("Sheet sent to alpha\n")) << run.out.toStdString();
}

// A print server that is set up but cannot be reached is an error, not a machine with no
// printer: no PDF in the documents folder, no success.
TEST_F(QueueChoice, UnreachablePrintServer) {
  SKIP_WHERE_QT_ASKS_THE_SPOOLER(
      "a print server that does not answer from a machine with no printer");
  // An address reserved for documentation: nothing answers there.
  const QString server = "192.0.2.1:631";
  struct Case {
    const char* what;
    std::function<void(QProcessEnvironment&)> set;
  };
  const Case cases[] = {
      {"CUPS_SERVER", [&](QProcessEnvironment& env) { env.insert("CUPS_SERVER", server); }},
      {"client.conf",
       [&](QProcessEnvironment& env) {
         env.remove("CUPS_SERVER");
         WriteText(Home() + "/.cups/client.conf", "ServerName " + server.toLatin1() + "\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(Home() + "/.cups/client.conf");
    // Nothing of the private spooler's own configuration says that a printer is set up.
    QProcessEnvironment env = ProgramEnvironment();
    env.insert("CUPS_SERVERROOT", spooler.Folder() + "/no-such-folder");
    c.set(env);
    const Outcome run = PrintIn(env, {});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_EQ(run.err.trimmed().toStdString(),
              ("A printer is set up, but the print spooler (" + server +
               ") cannot be reached. Start the printing service and try again.")
                  .toStdString());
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
