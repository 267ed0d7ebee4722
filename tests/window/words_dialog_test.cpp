// The words dialog: a list opened and counted in names and sheets, the same words typed, and
// the tag drawn with its words as it prints. With TAGPRINT_SHOTS set to a folder, the dialog
// is also saved there as a picture, at whatever scale the screen has.
#include "window/words_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace tagprint {
namespace {

class WordsWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "words_dialog_tests";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Letter inside a quarter inch at 300 dpi: 10 tags of 2 x 4 in a sheet.
    sheet.kind = &TagKinds().front();
    sheet.metrics.DpiX = sheet.metrics.DpiY = 300;
    sheet.metrics.PageWidth = 2400;
    sheet.metrics.PageHeight = 3150;
  }
  QString List(int count) {
    QFile f(dir.filePath("guests.txt"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 1; i <= count; ++i)
      f.write(QStringLiteral("Guest %1 Lindqvist|Table %2\n").arg(i).arg(i % 5 + 1).toUtf8());
    return f.fileName();
  }
  static int Inked(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 128;
    return n;
  }
  QTemporaryDir dir;
  WordsSheet sheet;
};

TEST_F(WordsWindow, AnOpenedListIsCountedInNamesAndSheetsAndGivesOneTagEach) {
  const QString file = List(37);
  WordsDialog dialog(SheetWords(), sheet, [&](QWidget*) { return file; });
  dialog.OpenListButton->click();
  EXPECT_TRUE(dialog.ListRadio->isChecked());
  EXPECT_EQ(dialog.ListCountLabel->text(), "37 names, 4 sheets");
  const SheetWords words = dialog.Words();
  EXPECT_EQ(words.tags.size(), 37u);
  EXPECT_FALSE(words.everyTag);
  EXPECT_EQ(words.tags[36].lines, (std::vector<std::string>{"Guest 37 Lindqvist", "Table 3"}));
  EXPECT_TRUE(dialog.DrawingNote->text().isEmpty()) << dialog.DrawingNote->text().toStdString();

  if (const QString shots = qEnvironmentVariable("TAGPRINT_SHOTS"); !shots.isEmpty()) {
    dialog.show();
    QApplication::processEvents();
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    dialog.grab().save(shots + "/words-dialog-scale" + scale + ".png");
  }
}

TEST_F(WordsWindow, TypedLinesGoOnEveryTagAndALineTooLongSaysSo) {
  WordsDialog dialog(SheetWords(), sheet, {});
  dialog.Line1Edit->setText("To:");
  dialog.Line3Edit->setText("From:");
  EXPECT_TRUE(dialog.SameWordsRadio->isChecked());
  SheetWords words = dialog.Words();
  ASSERT_EQ(words.tags.size(), 1u);
  EXPECT_TRUE(words.everyTag);
  // The blank line between is kept; none after the last.
  EXPECT_EQ(words.tags[0].lines, (std::vector<std::string>{"To:", "", "From:"}));
  EXPECT_EQ(words.sizePt, 14);

  dialog.Line1Edit->setText(QString(150, 'W'));
  EXPECT_TRUE(dialog.DrawingNote->text().contains("6 pt"))
      << dialog.DrawingNote->text().toStdString();
  dialog.NoWordsRadio->setChecked(true);
  EXPECT_FALSE(dialog.Words().Any());
  EXPECT_TRUE(dialog.DrawingNote->text().isEmpty());
}

TEST_F(WordsWindow, TheTagIsDrawnWithItsWordsAndWithoutThemAlike) {
  SheetWords words;
  words.tags = {TagWords{{"Anna Lindqvist", "Table 4"}}, TagWords{{"Ben"}}};
  QImage bare;
  const QImage drawn = DrawOneTag(sheet, words, &bare);
  ASSERT_EQ(drawn.size(), QSize(1200, 600));  // one 2 x 4 in tag at 300 dpi
  ASSERT_EQ(bare.size(), drawn.size());
  // The outline is the same; the words add ink inside it.
  int lost = 0;
  for (int y = 0; y < bare.height(); ++y)
    for (int x = 0; x < bare.width(); ++x)
      lost += qGray(bare.pixel(x, y)) < 128 && qGray(drawn.pixel(x, y)) >= 128;
  EXPECT_EQ(lost, 0);
  EXPECT_GT(Inked(drawn), Inked(bare) + 500);
}

}  // namespace
}  // namespace tagprint
