// The file of corrections: one per queue, paper and tray, read back only when sound, and a
// write that fails is said.
#include "printer/corrections.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace tagprint {
namespace {

class CorrectionFile : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
  }
  QString FilePath() const { return dir.filePath("tagprint/corrections.ini"); }
};

TEST_F(CorrectionFile, KeepsOnePerQueuePaperAndTray) {
  SettingsCorrectionStore store;
  const CorrectionKey letter{"q1", "Letter", ""};
  const Correction c{1270, -762, 1008000, 995000};
  ASSERT_NO_THROW(store.Save(letter, c));
  EXPECT_TRUE(QFile::exists(FilePath()));
  // A new store reads what the last one wrote.
  EXPECT_EQ(SettingsCorrectionStore().Find(letter), c);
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
  SettingsCorrectionStore store;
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
  SettingsCorrectionStore store;
  try {
    store.Save({"q1", "Letter", ""}, Correction{});
    ADD_FAILURE() << "saved into a folder";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("could not be saved"), std::string::npos) << e.what();
  }
  EXPECT_THROW(store.Remove({"q1", "Letter", ""}), std::runtime_error);
}

TEST(CorrectedText, SaysEachAxisWhereTheyDiffer) {
  EXPECT_EQ(CorrectedText({400, 400, 1006000, 1006000}), "corrected: +0.4 mm, 100.6 %");
  EXPECT_EQ(CorrectedText({1270, -762, 1008000, 995000}),
            "corrected: +1.3 mm / -0.8 mm, 100.8 % / 99.5 %");
}

}  // namespace
}  // namespace tagprint
