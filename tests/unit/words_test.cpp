// Words on the tags: fitting each line to the writing area, and a list over several pages.
#include "sheet/words.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sheet/job.h"
#include "sheet/writing_area.h"
#include "support/recorder.h"

namespace tagprint {
namespace {

// Letters half the size wide; the font's ascent and descent 4/5 and 1/5 of its size.
TextExtent FakeExtent(int32_t size, std::string_view line) {
  return {0, static_cast<int32_t>(line.size()) * size / 2, (size * 4 + 4) / 5, (size + 4) / 5};
}

struct DrawnText {
  int32_t x, y, size;
  std::string line;
};

// A recording printer whose canvas measures text as above and keeps the lines drawn, the page
// each went on, and the outlines' first points per page.
class WordsDevice : public test::RecordingDevice {
 public:
  struct MeasuringCanvas : test::RecordingCanvas {
    WordsDevice* device = nullptr;
    TextExtent MeasureText(const TextFont& font, std::string_view line) override {
      EXPECT_EQ(font.family, "Sans");
      return FakeExtent(font.sizeDots, line);
    }
    void Text(int32_t x, int32_t y, const TextFont& font, std::string_view line) override {
      EXPECT_TRUE(device->docOpen);
      device->texts.push_back({x, y, font.sizeDots, std::string(line)});
      device->textPage.push_back(device->pages);
    }
    void MoveTo(int32_t x, int32_t y) override {
      RecordingCanvas::MoveTo(x, y);
      ++device->movesOnPage[device->pages - 1];
    }
  } measuring;
  std::vector<DrawnText> texts;
  std::vector<int> textPage;
  std::vector<int> movesOnPage{0};
  int pages = 1;

  WordsDevice() { measuring.device = this; }
  Canvas& GetCanvas() override { return measuring; }
  void BeginDoc() override {
    RecordingDevice::BeginDoc();
    measuring.calls.push_back({test::Call::BeginDoc});
  }
  void NewPage() override {
    ASSERT_TRUE(docOpen);
    ++pages;
    movesOnPage.push_back(0);
  }
};

class SheetWordsJob : public ::testing::Test {
 protected:
  WordsDevice dev;  // 2400 x 3180 dots at 300 dpi: 2 x 5 tags of 2 x 4 in
  PrinterMetrics metrics;
  HoleBox hole;

  SheetSettings Settings(int kind, std::vector<TagWords> tags, bool everyTag = false) {
    PrinterMetrics shown;
    RefreshPrinterMetrics(dev, shown);
    SheetSettings s = MakeSheetSettings(kind, 32, 64, shown, [] { return true; });
    s.words.tags = std::move(tags);
    s.words.everyTag = everyTag;
    s.words.family = "Sans";
    return s;
  }
  std::vector<std::string> Run(const SheetSettings& s) {
    return RunSheetJob(dev, metrics, s, hole);
  }
  bool Opened() const {
    return std::any_of(dev.measuring.calls.begin(), dev.measuring.calls.end(),
                       [](const test::Call& c) { return c.kind == test::Call::BeginDoc; });
  }
};

std::vector<TagWords> Names(int count) {
  std::vector<TagWords> tags;
  for (int i = 1; i <= count; ++i) tags.push_back({{"Guest " + std::to_string(i)}});
  return tags;
}

// The cell (x0, y0) a point lies in, on a sheet of 1200 x 600 dot cells.
std::pair<int32_t, int32_t> CellOf(int32_t x, int32_t y) {
  return {x / 1200 * 1200, y / 600 * 600};
}

TEST_F(SheetWordsJob, AListLongerThanASheetFillsPagesInWalkOrderWithEveryOutline) {
  const auto log = Run(Settings(0, Names(23)));
  // 10 tags a sheet: three pages, the last with 3 names and still 10 outlines.
  EXPECT_EQ(dev.pages, 3);
  EXPECT_EQ(dev.movesOnPage, (std::vector<int>{10, 10, 10}));
  ASSERT_EQ(dev.texts.size(), 23u);
  for (size_t i = 0; i < 23; ++i) {
    EXPECT_EQ(dev.texts[i].line, "Guest " + std::to_string(i + 1));
    EXPECT_EQ(dev.textPage[i], int(i / 10) + 1);
    // Down the first column, then the second: the grid walk's order.
    const size_t onPage = i % 10;
    EXPECT_EQ(CellOf(dev.texts[i].x, dev.texts[i].y),
              (std::pair<int32_t, int32_t>{int32_t(onPage / 5) * 1200, int32_t(onPage % 5) * 600}))
        << i;
  }
  // The log: the sheet's header once, each page's columns and its end, then the end.
  const std::vector<std::string> tail(log.begin() + 7, log.end());
  const std::string column = "Finished drawing a column to printer.";
  EXPECT_EQ(tail, (std::vector<std::string>{column, column, "Finished page 1 of 3.", column, column,
                                            "Finished page 2 of 3.", column, column,
                                            "Finished page 3 of 3.", "Printing done."}));
}

TEST_F(SheetWordsJob, TheSameWordsGoOnEveryTagOfOneSheet) {
  const auto log = Run(Settings(0, {{{"To:", "From:"}}}, true));
  EXPECT_EQ(dev.pages, 1);
  EXPECT_EQ(dev.texts.size(), 20u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Finished page 1 of 1."), 0);
}

TEST_F(SheetWordsJob, ACellOfARowAboveThePageTakesNoWords) {
  // Curved Ends walks a row above the page first; the names go on the cells seen whole.
  Run(Settings(2, Names(10)));
  ASSERT_EQ(dev.texts.size(), 10u);
  EXPECT_EQ(dev.pages, 1);
  for (const DrawnText& t : dev.texts) EXPECT_GE(t.y - t.size, 0) << t.line;
  EXPECT_EQ(CellOf(dev.texts[0].x, dev.texts[0].y), (std::pair<int32_t, int32_t>{0, 0}));
}

TEST_F(SheetWordsJob, EveryLineIsCentredInsideTheWritingAreaAndShrunkOnlyAsFarAsNeeded) {
  const std::string longName(40, 'W');  // 40 letters need 2 * width / 40 dots a letter
  Run(Settings(0, {{{"Anna"}}, {{longName, "Table 4"}}, {{"", "Below a blank line"}}, {}}));
  // The writing area of the first cell, with the hole drawn.
  const HoleBox cornerHole = PunchHoleBox(1200, 0, 600, 1200);
  const WritingArea area = TagWritingArea(TagKinds()[0], 600, 1200, 0, 0, &cornerHole, 300 / 16);
  const int32_t width = area.Right - area.Left;
  const int32_t largest = 14 * 300 / 72;
  ASSERT_EQ(dev.texts.size(), 4u);
  for (const DrawnText& t : dev.texts) {
    const auto [cx, cy] = CellOf(t.x, t.y);
    const TextExtent e = FakeExtent(t.size, t.line);
    SCOPED_TRACE(t.line);
    EXPECT_GE(t.x + e.left, area.Left + cx);
    EXPECT_LE(t.x + e.right, area.Right + cx);
    EXPECT_GE(t.y - e.ascent, area.Top + cy);
    EXPECT_LE(t.y + e.descent, area.Bottom + cy);
    // Centred across, to the dot.
    EXPECT_LE(std::abs((t.x + e.left - area.Left - cx) - (area.Right + cx - t.x - e.right)), 1);
  }
  EXPECT_EQ(dev.texts[0].size, largest);  // short: as large as asked
  EXPECT_LT(dev.texts[1].size, largest);  // long: shrunk until it fits, and no further
  EXPECT_LE(int32_t(longName.size()) * dev.texts[1].size / 2, width);
  EXPECT_GT(int32_t(longName.size()) * (dev.texts[1].size + 1) / 2, width);
  EXPECT_EQ(dev.texts[2].size, largest);  // the other line of a tag keeps its size
  // A blank first line keeps its room: the line below it sits lower than a single line.
  EXPECT_GT(dev.texts[3].y - dev.texts[3].size, dev.texts[0].y - dev.texts[0].size);
}

TEST_F(SheetWordsJob, WordsThatCannotFitAtSixPointsAreRefusedBeforeTheDocumentOpens) {
  const std::string tooLong(200, 'M');
  struct Case {
    std::vector<TagWords> tags;
    bool everyTag;
    std::vector<std::string> named;  // what the message must name
  } cases[] = {
      {{{{"Anna"}}, {{"Ben"}}, {{"Cleo", tooLong}}}, false, {"tag 3", "\"MMMM", "6 pt"}},
      {{{{tooLong}}}, true, {"every tag", "\"MMMM", "6 pt"}},
  };
  for (const Case& c : cases) {
    WordsDevice fresh;
    PrinterMetrics m;
    PrinterMetrics shown;
    RefreshPrinterMetrics(fresh, shown);
    SheetSettings s = MakeSheetSettings(0, 32, 64, shown, [] { return true; });
    s.words = {c.tags, c.everyTag, "Sans", 14};
    try {
      RunSheetJob(fresh, m, s, hole);
      ADD_FAILURE() << "not refused: " << c.named[0];
    } catch (const std::runtime_error& e) {
      for (const std::string& part : c.named)
        EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fresh.measuring.calls.empty()) << "the document was opened: " << c.named[0];
    EXPECT_TRUE(fresh.texts.empty());
  }
}

// At 72 dpi a Triangle of 1/2 x 1 11/16 in with its hole has no writing area left: words for it
// are refused by the tag's kind and size, not by a line, and a list of blank tags still prints.
TEST_F(SheetWordsJob, ATagWithNoRoomForWordsSaysSoByItsKindAndSize) {
  WordsDevice small;
  small.width = 576;
  small.height = 756;
  small.dpiX = small.dpiY = 72;
  PrinterMetrics shown;
  RefreshPrinterMetrics(small, shown);
  SheetSettings s = MakeSheetSettings(7, 8, 27, shown, [] { return true; });
  s.words = {{{{"Jo"}}}, true, "Sans", 14};
  PrinterMetrics m;
  try {
    RunSheetJob(small, m, s, hole);
    ADD_FAILURE() << "not refused";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "The Triangle tag of 0.500 x 1.687 in has no room for words (6 pt at least). "
                 "Choose a larger tag.");
  }
  EXPECT_TRUE(small.measuring.calls.empty());
  s.words = {{TagWords{}, TagWords{}}, false, "Sans", 14};
  EXPECT_NO_THROW(RunSheetJob(small, m, s, hole));
}

TEST(WordsFit, LinesShareTheHeightAndATagWithoutRoomForThemIsRefused) {
  struct Measuring : test::RecordingCanvas {
    TextExtent MeasureText(const TextFont& font, std::string_view line) override {
      return FakeExtent(font.sizeDots, line);
    }
  } canvas;
  const TagWords four{{"a", "b", "c", "d"}};
  // 100 dots of height for four lines: 25 a line at most, whatever the largest size.
  const auto lines = FitTagWords(canvas, four, "Sans", 58, 25, 1000, 100, "tag 1", 300);
  ASSERT_EQ(lines.size(), 4u);
  int32_t stack = 0;
  for (const FittedLine& l : lines) stack += l.extent.ascent + l.extent.descent;
  EXPECT_LE(stack, 100);
  EXPECT_EQ(lines[0].sizeDots, 25);
  // With the least size above what the height allows, the tag has no room.
  try {
    FitTagWords(canvas, four, "Sans", 58, 26, 1000, 100, "tag 7", 300);
    ADD_FAILURE() << "four lines fitted into too little height";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("tag 7"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("4 lines"), std::string::npos) << e.what();
  }
  // A tag with no lines needs no room at all.
  EXPECT_TRUE(FitTagWords(canvas, TagWords{}, "Sans", 58, 25, 0, 0, "tag 2", 300).empty());
  // A line too wide even at the least size says how long it is there and how long it may be:
  // 40 letters at 25 dots are 500 dots, 1.67 in at 300 dpi, where the tag has 450 dots, 1.50 in.
  try {
    FitTagWords(canvas, TagWords{{std::string(40, 'W')}}, "Sans", 58, 25, 450, 100, "tag 3", 300);
    ADD_FAILURE() << "a line wider than the tag fitted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("(tag 3) does not fit the tag even at 6 pt: it is 1.67 "
                                         "in long there, and a line of this tag may be 1.50 in "
                                         "at most."),
              std::string::npos)
        << e.what();
  }
}

TEST(WordsSizes, PointsBecomeDotsNeverBelowTheLeastSize) {
  EXPECT_EQ(LargestSizeDots(14, 600), 116);  // 116.67 truncated
  EXPECT_EQ(LeastSizeDots(6, 600), 50);
  EXPECT_EQ(LeastSizeDots(6, 300), 25);
  EXPECT_EQ(LeastSizeDots(6, 100), 9);  // 8.33 rounded up: never smaller than 6 pt
}

}  // namespace
}  // namespace tagprint
