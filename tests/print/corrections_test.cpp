// The file of corrections: one per queue, paper and tray, read back only when sound, and a
// write that fails is said.
#include "printer/corrections.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>

namespace tagprint {
namespace {

class CorrectionFile : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString FilePath() const { return dir.filePath("tagprint/corrections.ini"); }
  SettingsCorrectionStore Store() const { return SettingsCorrectionStore(FilePath()); }
};

TEST_F(CorrectionFile, KeepsOnePerQueuePaperAndTray) {
  SettingsCorrectionStore store = Store();
  const CorrectionKey letter{"q1", "Letter", ""};
  const Correction c{1270, -762, 1008000, 995000};
  ASSERT_NO_THROW(store.Save(letter, c));
  EXPECT_TRUE(QFile::exists(FilePath()));
  // A new store reads what the last one wrote.
  EXPECT_EQ(Store().Find(letter), c);
  // Another paper, an instance of the queue, another tray, another queue: none.
  for (const CorrectionKey& other :
       {CorrectionKey{"q1", "A4", ""}, CorrectionKey{"q1/card", "Letter", ""},
        CorrectionKey{"q1", "Letter", "Tray2"}, CorrectionKey{"q", "1@Letter", ""}})
    EXPECT_EQ(store.Find(other), std::nullopt) << other.queue.toStdString();
  // Names with slashes, dots and spaces are kept apart whole.
  const CorrectionKey card{"q1/card", "Executive.7.5x10in", "Manual Feed"};
  ASSERT_NO_THROW(store.Save(card, Correction{}));
  EXPECT_EQ(store.Find(card), Correction{});
  EXPECT_EQ(store.Find(letter), c);
  ASSERT_NO_THROW(store.Remove(letter));
  EXPECT_EQ(store.Find(letter), std::nullopt);
  EXPECT_EQ(store.Find(card), Correction{});
  // Nothing outside the limits is kept.
  EXPECT_THROW(store.Save(letter, Correction{0, 0, 1060000, 1000000}), std::runtime_error);
  EXPECT_EQ(store.Find(letter), std::nullopt);
}

TEST_F(CorrectionFile, ABadEntryCountsAsNone) {
  SettingsCorrectionStore store = Store();
  ASSERT_NO_THROW(store.Save({"good", "A4", ""}, Correction{100, 200, 1001000, 999000}));
  // Entries written by hand or by a damaged run, beside the sound one.
  QFile file(FilePath());
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write(
      "\n[text@A4@]\noffset-x-um=one\noffset-y-um=0\nscale-x-ppm=1000000\n"
      "scale-y-ppm=1000000\n"
      "[far@A4@]\noffset-x-um=9000\noffset-y-um=0\nscale-x-ppm=1000000\n"
      "scale-y-ppm=1000000\n"
      "[small@A4@]\noffset-x-um=0\noffset-y-um=0\nscale-x-ppm=900000\n"
      "scale-y-ppm=1000000\n"
      "[short@A4@]\noffset-x-um=0\noffset-y-um=0\nscale-x-ppm=1000000\n"
      "[huge@A4@]\noffset-x-um=99999999999\noffset-y-um=0\nscale-x-ppm=1000000\n"
      "scale-y-ppm=1000000\n");
  file.close();
  for (const char* queue : {"text", "far", "small", "short", "huge"})
    EXPECT_EQ(store.Find({queue, "A4", ""}), std::nullopt) << queue;
  EXPECT_EQ(store.Find({"good", "A4", ""}), (Correction{100, 200, 1001000, 999000}));
}

TEST_F(CorrectionFile, AWriteThatFailsIsSaid) {
  // A folder where the file should be: nothing can be written there.
  ASSERT_TRUE(QDir().mkpath(FilePath()));
  SettingsCorrectionStore store = Store();
  try {
    store.Save({"q1", "Letter", ""}, Correction{});
    ADD_FAILURE() << "saved into a folder";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("could not be saved"), std::string::npos) << e.what();
  }
  EXPECT_THROW(store.Remove({"q1", "Letter", ""}), std::runtime_error);
}

// The correction in words, as the status bar says it: where the sheets move and how they are
// scaled, leaving out what rounds to nothing, and nothing at all for the identity.
TEST(CorrectedText, SaysTheCorrectionInWords) {
  const std::pair<Correction, const char*> cases[] = {
      {{-500, -1000, 990000, 990000},
       "Printer corrected: sheets moved 0.5 mm left, 1.0 mm up, scaled 99 %"},
      {{1270, 762, 1008000, 995000},
       "Printer corrected: sheets moved 1.3 mm right, 0.8 mm down, scaled 100.8 % across, "
       "99.5 % down"},
      {{0, 40, 1006000, 1006000}, "Printer corrected: sheets scaled 100.6 %"},
      {{-505, 0, 1000000, 1000000}, "Printer corrected: sheets moved 0.5 mm left"},
      {{30, -20, 1000300, 1000000}, "Printer corrected by less than 0.1 mm and 0.1 %"},
      {{}, ""},
  };
  for (const auto& [c, says] : cases) EXPECT_EQ(CorrectedText(c), says);
}

// The file is looked at before anything opens it: a pipe, a device behind a link or a file
// larger than any store of ours is damaged, finds nothing at once and is left as it is; so is
// a file with a junk line, whose message says so. A link at the file is replaced by the new
// file, its own file untouched.
TEST_F(CorrectionFile, AnOddFileIsDamagedAndKept) {
  const CorrectionKey key{"q1", "Letter", ""};
  const QByteArray sound =
      "[q1@Letter@]\noffset-x-um=100\noffset-y-um=0\nscale-x-ppm=1000000\n"
      "scale-y-ppm=1000000\n";
  struct Case {
    const char* what;
    std::function<void(const QString& path)> place;
    const char* problem;  // empty: sound
  };
  const Case cases[] = {
      {"a pipe", [](const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path), 0600), 0); },
       "is not a regular file"},
      {"a link to a device", [](const QString& path) { QFile::link("/dev/zero", path); },
       "is not a regular file"},
      {"two megabytes",
       [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         ASSERT_TRUE(file.resize(2 * 1024 * 1024));
       },
       "is too large"},
      {"a junk line",
       [&](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(sound + "junk\n");
       },
       "is damaged"},
      {"a link to a sound file",
       [&](const QString& path) {
         QFile file(path + ".real");
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(sound);
         file.close();
         QFile::link(path + ".real", path);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    const QString path = folder.filePath("corrections.ini");
    c.place(path);
    const QFileInfo before(path);
    SettingsCorrectionStore store(path);
    const QString problem = store.Problem();
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "");
      EXPECT_EQ(store.Find(key), (Correction{100, 0, 1000000, 1000000}));
      ASSERT_NO_THROW(store.Save({"q2", "A4", ""}, Correction{}));
      EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
      QFile real(path + ".real");
      ASSERT_TRUE(real.open(QIODevice::ReadOnly));
      EXPECT_EQ(real.readAll(), sound);
      EXPECT_EQ(store.Find(key), (Correction{100, 0, 1000000, 1000000}));
      continue;
    }
    EXPECT_TRUE(problem.contains(c.problem)) << problem.toStdString();
    EXPECT_TRUE(problem.contains(path)) << problem.toStdString();
    EXPECT_EQ(store.Find(key), std::nullopt);
    try {
      store.Save(key, Correction{});
      ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("left as it is"), std::string::npos) << e.what();
    }
    const QFileInfo after(path);
    EXPECT_EQ(after.isSymLink(), before.isSymLink());
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.lastModified(), before.lastModified());
  }
}

// The correction a calibration sheet was printed through is kept apart from the correction
// itself: a removal leaves it, and a new store reads it back.
TEST_F(CorrectionFile, KeepsWhatTheCheckSheetWentThrough) {
  const CorrectionKey key{"q1", "Letter", ""};
  SettingsCorrectionStore store = Store();
  EXPECT_EQ(store.CheckSheet(key), std::nullopt);
  ASSERT_NO_THROW(store.Save(key, Correction{100, 0, 1001000, 1000000}));
  ASSERT_NO_THROW(store.RecordCheckSheet(key, Correction{}));
  ASSERT_NO_THROW(store.Remove(key));
  EXPECT_EQ(Store().Find(key), std::nullopt);
  EXPECT_EQ(Store().CheckSheet(key), Correction{});
}

// With no HOME the file is in the account's home, as the documents folder is; never under
// "/.config".
TEST(CorrectionFilePlace, WithoutHomeItIsTheAccountsHome) {
  const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
  qunsetenv("HOME");
  qunsetenv("XDG_CONFIG_HOME");
  const QString path = SettingsCorrectionStore::DefaultPath();
  qputenv("HOME", home);
  if (!config.isNull()) qputenv("XDG_CONFIG_HOME", config);
  const struct passwd* account = getpwuid(geteuid());
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(path, QFile::decodeName(account->pw_dir) + "/.config/tagprint/corrections.ini");
  EXPECT_FALSE(path.startsWith("/.config"));
}

}  // namespace
}  // namespace tagprint
