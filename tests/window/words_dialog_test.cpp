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
  // What the dialog's line about lists says.
  static QString dialogText(const WordsSheet& sheet) {
    WordsDialog dialog(SheetWords(), sheet, {});
    return dialog.ListFormLabel->text();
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

// A list with a name too long for the tag says so as it is opened: which entry, how long it is
// at the least size and how long a line may be; a larger tag takes it.
TEST_F(WordsWindow, AnOpenedListSaysWhichNameIsTooLongAndHowLongItMayBe) {
  QFile f(dir.filePath("guests.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Anna\nBen|Table 2\n" + QByteArray(120, 'W') + "|Table 3\nDora\n");
  f.close();
  sheet.width = 16;  // 1 by 2 in
  sheet.length = 32;
  WordsDialog dialog(SheetWords(), sheet, [&](QWidget*) { return f.fileName(); });
  dialog.OpenListButton->click();
  const QString said = dialog.ListCountLabel->text();
  EXPECT_TRUE(said.startsWith("4 names, 1 sheet\n")) << said.toStdString();
  EXPECT_TRUE(said.contains("(tag 3 of the list) does not fit the tag even at 6 pt: it is "))
      << said.toStdString();
  EXPECT_TRUE(said.contains(" in long there, and a line of this tag may be ")) << said.toStdString();
  EXPECT_EQ(dialog.Words().tags.size(), 4u) << "the list stays, for a larger tag";
}

// A spreadsheet's list opens with its columns in a small table, the first on the tag; ticking
// another adds its cells as the tags' next line. The dialog says in a line what a list is.
TEST_F(WordsWindow, ASpreadsheetsColumnsArePickedInATable) {
  QFile f(dir.filePath("guests.csv"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Name,Table\n\"Lindqvist, Anna\",4\nBen,5\n");
  f.close();
  EXPECT_TRUE(dialogText(sheet).contains("|"));
  WordsDialog dialog(SheetWords(), sheet, [&](QWidget*) { return f.fileName(); });
  EXPECT_TRUE(dialog.ColumnsTable->isHidden());
  dialog.OpenListButton->click();
  ASSERT_FALSE(dialog.ColumnsTable->isHidden());
  ASSERT_EQ(dialog.ColumnsTable->rowCount(), 2);
  EXPECT_EQ(dialog.ColumnsTable->item(0, 0)->text(), "Name");
  EXPECT_EQ(dialog.ColumnsTable->item(1, 1)->text(), "4");
  EXPECT_EQ(dialog.ListCountLabel->text(), "2 names, 1 sheet");
  EXPECT_EQ(dialog.Words().tags[0].lines, (std::vector<std::string>{"Lindqvist, Anna"}));
  dialog.ColumnsTable->item(1, 0)->setCheckState(Qt::Checked);
  const SheetWords words = dialog.Words();
  ASSERT_EQ(words.tags.size(), 2u);
  EXPECT_EQ(words.tags[1].lines, (std::vector<std::string>{"Ben", "5"}));

  if (const QString shots = qEnvironmentVariable("TAGPRINT_SHOTS"); !shots.isEmpty()) {
    dialog.show();
    QApplication::processEvents();
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    dialog.grab().save(shots + "/words-dialog-csv-scale" + scale + ".png");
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
