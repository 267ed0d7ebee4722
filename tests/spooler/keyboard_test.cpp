// The real program on a real X display with a window manager, driven by keys alone, printing
// on the private spooler's one queue: the printing screen keeps the keys, keys pressed twice
// print once, and Exit ends the process at once.
#include <time.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include "spooler_fixture.h"

namespace tagprint::test {
namespace {

constexpr char kQueue[] = "card";
constexpr char kTitle[] = "Tag Printing";

qint64 NowNs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class KeyboardTest : public SpoolerTest {
 protected:
  void SetUp() override {
    for (const char* tool : {"xvfb-run", "openbox", "xdotool"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_SKIP() << tool << " is not installed: the keys cannot be sent to a real display";
    SpoolerTest::SetUp();
    spooler.AddQueue(kQueue);
    ASSERT_EQ(spooler.Admin("lpadmin", {"-d", kQueue}), 0)
        << spooler.LastAdminError().toStdString();
  }

  void TearDown() override {
    if (program_.state() != QProcess::NotRunning) {
      program_.kill();
      program_.waitForFinished();
    }
    SpoolerTest::TearDown();
  }

  // Starts the program under its own X server with openbox, and waits until its window has
  // the focus. The shell records the display, and the moment the program ended.
  void StartOnDisplay() {
    const QString folder = spooler.Folder();
    QProcessEnvironment env = ProgramEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.insert("TAGPRINT_FOLDER", folder);
    program_.setProcessEnvironment(env);
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString script = QStringLiteral(
        "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > \"$TAGPRINT_FOLDER/display\"\n"
        "openbox >/dev/null 2>&1 &\n"
        "\"$0\"\n"
        "echo $? > \"$TAGPRINT_FOLDER/code\"\n"
        "date +%s%N > \"$TAGPRINT_FOLDER/ended\"\n"
        "kill $! 2>/dev/null\n");
    program_.start("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", script,
                                QStringLiteral(TAGPRINT_BINARY)});
    ASSERT_TRUE(program_.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    QStringList lines;
    while (lines.size() < 2 && clock.elapsed() < 30000) {
      QThread::msleep(100);
      QFile file(folder + "/display");
      if (file.open(QIODevice::ReadOnly))
        lines = QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    ASSERT_EQ(lines.size(), 2) << "xvfb-run named no display";
    xdotoolEnv_ = QProcessEnvironment::systemEnvironment();
    xdotoolEnv_.insert("DISPLAY", lines[0]);
    xdotoolEnv_.insert("XAUTHORITY", lines[1]);
    // The window manager gives the new window the focus; activating it makes sure.
    ASSERT_EQ(Xdotool({"search", "--sync", "--onlyvisible", "--name", kTitle, "windowactivate",
                       "--sync"}),
              0)
        << "the window never showed";
    QThread::msleep(500);
  }

  int Xdotool(const QStringList& arguments) {
    QProcess tool;
    tool.setProcessEnvironment(xdotoolEnv_);
    tool.start("timeout", QStringList{"30", "xdotool"} + arguments);
    if (!tool.waitForFinished(40000)) return -1;
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  }

  // Sends the keys one by one, with the pause a person leaves between them.
  void Keys(const QStringList& keys) {
    for (const QString& key : keys) {
      ASSERT_EQ(Xdotool({"key", key}), 0) << key.toStdString();
      QThread::msleep(300);
    }
  }

  size_t JobsSeen() const { return spooler.Jobs(kQueue, true).size(); }

  // Waits until the queue has seen `count` jobs, then a little longer for any more.
  void ExpectJobs(size_t count, const char* after) {
    QElapsedTimer clock;
    clock.start();
    while (JobsSeen() < count && clock.elapsed() < 60000) QThread::msleep(100);
    QThread::msleep(1500);
    EXPECT_EQ(JobsSeen(), count) << "jobs after " << after;
  }

  bool Running() { return !program_.waitForFinished(0) && program_.state() == QProcess::Running; }

  QProcess program_;
  QProcessEnvironment xdotoolEnv_;
};

TEST_F(KeyboardTest, PrintingScreenKeepsTheKeysAndExitEndsTheProcessAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartOnDisplay());

  // The focus starts on Exit: one Tab reaches Print. The second Enter means Continue.
  ASSERT_NO_FATAL_FAILURE(Keys({"Tab", "Return"}));
  ExpectJobs(1, "Tab, Enter");
  ASSERT_NO_FATAL_FAILURE(Keys({"Return"}));
  ExpectJobs(1, "Tab, Enter, Enter");
  ASSERT_TRUE(Running()) << "the program ended after Tab, Enter, Enter";

  // Ctrl+P prints; Enter is Continue, not the covered Exit.
  ASSERT_NO_FATAL_FAILURE(Keys({"ctrl+p"}));
  ExpectJobs(2, "Ctrl+P");
  ASSERT_NO_FATAL_FAILURE(Keys({"Return"}));
  QThread::msleep(1000);
  ASSERT_TRUE(Running()) << "the program ended after Ctrl+P, Enter";
  EXPECT_EQ(JobsSeen(), 2u) << "Enter after Ctrl+P printed again";

  // On the printing screen Tab goes round the panel and Continue alone: after two Tabs the
  // focus is back on Continue, and Enter returns to the main screen. A covered
  // control in the round would take Enter instead and print or end the program.
  ASSERT_NO_FATAL_FAILURE(Keys({"ctrl+p"}));
  ExpectJobs(3, "the third Ctrl+P");
  ASSERT_NO_FATAL_FAILURE(Keys({"Tab", "Tab", "Return"}));
  QThread::msleep(1500);
  ASSERT_TRUE(Running()) << "the program ended on the printing screen";
  EXPECT_EQ(JobsSeen(), 3u) << "a key on the printing screen printed again";

  // Back on the main screen the focus is on Print; Exit is one Shift+Tab before it. From
  // Enter on Exit to the end of the process: no more than half a second.
  ASSERT_NO_FATAL_FAILURE(Keys({"shift+Tab"}));
  const qint64 exitPressed = NowNs();
  // The display may go with the program before xdotool has finished talking to it.
  Xdotool({"key", "Return"});
  ASSERT_TRUE(program_.waitForFinished(30000)) << "Exit did not end the program";
  EXPECT_EQ(JobsSeen(), 3u);
  QFile code(spooler.Folder() + "/code"), ended(spooler.Folder() + "/ended");
  ASSERT_TRUE(code.open(QIODevice::ReadOnly) && ended.open(QIODevice::ReadOnly));
  EXPECT_EQ(code.readAll().trimmed(), "0");
  const qint64 lingeredMs = (ended.readAll().trimmed().toLongLong() - exitPressed) / 1000000;
  RecordProperty("exit_ms", static_cast<int>(lingeredMs));
  EXPECT_LE(lingeredMs, 500) << "the process ended " << lingeredMs << " ms after Exit";
}

// Keys pressed twice, fast, as an impatient user presses them: Enter, Enter on the printing
// screen is Continue and nothing more; the Print menu opened by Shift+F10 twice is one menu,
// which Escape closes; a second after Continue, Enter on Print prints again.
TEST_F(KeyboardTest, KeysPressedTwiceFastPrintOnce) {
  ASSERT_NO_FATAL_FAILURE(StartOnDisplay());
  ASSERT_NO_FATAL_FAILURE(Keys({"Tab", "Return"}));
  ExpectJobs(1, "Tab, Enter");
  ASSERT_EQ(Xdotool({"key", "--delay", "60", "Return", "Return"}), 0);
  ExpectJobs(1, "Enter, Enter pressed fast on the printing screen");
  ASSERT_EQ(Xdotool({"key", "--delay", "60", "shift+F10", "shift+F10"}), 0);
  ASSERT_NO_FATAL_FAILURE(Keys({"Escape"}));
  ExpectJobs(1, "Shift+F10 twice and Escape");
  ASSERT_NO_FATAL_FAILURE(Keys({"Return"}));
  ExpectJobs(2, "Enter on Print a second after Continue");
  // Continue, and a second later Exit, one Shift+Tab before Print: the program ends.
  ASSERT_NO_FATAL_FAILURE(Keys({"Return"}));
  QThread::msleep(1200);
  ASSERT_NO_FATAL_FAILURE(Keys({"shift+Tab"}));
  Xdotool({"key", "Return"});
  EXPECT_TRUE(program_.waitForFinished(30000)) << "Exit did not end the program";
  EXPECT_EQ(JobsSeen(), 2u);
}

}  // namespace
}  // namespace tagprint::test
