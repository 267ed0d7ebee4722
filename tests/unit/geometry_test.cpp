// Tag size to dots, the size texts and the counts, against worked figures.
#include <gtest/gtest.h>

#include "sheet/printer_metrics.h"
#include "support/recorder.h"

namespace tagprint {
namespace {

// Checks the arithmetic that turns a tag size in sixteenths of an inch into printer dots, text and
// counts per page. Sizes pass through ConvertTagSize into CountTags, both working from one
// PrinterMetrics record. The last tests fill that record from a recording device and check that a
// failed refresh leaves it alone.
struct DotsCase {
  int16_t position;
  int32_t dpi;
  int32_t dots;
};

TEST(SixteenthsToDots, KeepsTheOrderOfOperations) {
  // Each step truncates: 13/16 becomes 812 thousandths, and 812 x 300 div 1000 gives 243, where
  // rounding would give 244.
  const DotsCase cases[] = {
      {9, 2400, 1348},  // 562 x 2400 div 1000, not the exact 1350
      {32, 300, 600},     {64, 300, 1200}, {32, 600, 1200},  {64, 600, 2400},
      {8, 300, 150},      {12, 300, 225},  {10, 300, 187},   {13, 300, 243},
      {53, 600, 1987},    {54, 600, 2025}, {128, 600, 4800}, {80, 600, 3000},
      {128, 2400, 19200}, {8, 2, 1},       {12, 2, 1},       {8, 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SixteenthsToDots(c.position, c.dpi), c.dots)
        << c.position << "/16 at " << c.dpi << " dpi";
}

TEST(ConvertTagSize, WidthUsesDpiXAndLengthUsesDpiY) {
  // Unequal resolutions expose swapped axes, which would give 360 and 1440.
  PrinterMetrics m{360, 180, 0, 0, ""};
  const TagDots t = ConvertTagSize(32, 64, m);
  EXPECT_EQ(t.Wd, 720);  // 2000 x 360 div 1000
  EXPECT_EQ(t.Ld, 720);  // 4000 x 180 div 1000
}

TEST(SizeText, ThousandthsTruncatedWithAPoint) {
  // Under one inch there is no leading zero, and 15/16 (.9375) is cut to .937, not rounded up.
  const std::pair<int16_t, const char*> cases[] = {
      {8, ".500"},   {9, ".562"},   {12, ".750"},  {15, ".937"},  {16, "1.000"},
      {17, "1.062"}, {32, "2.000"}, {64, "4.000"}, {80, "5.000"}, {128, "8.000"},
  };
  for (const auto& [position, text] : cases) EXPECT_EQ(SizeText(position), text) << position;
}

TEST(CountTags, ColumnsAndRowsInsideThePrintableArea) {
  // Length runs across the page and width down it: 2400 / 1200 is 2, and 3180 / 600 is 5 with the
  // rest dropped.
  PrinterMetrics m{300, 300, 2400, 3180, "p"};
  auto counts = CountTags(ConvertTagSize(32, 64, m), m);
  EXPECT_EQ(counts.Across, 2);  // an exact multiple counts its last column
  EXPECT_EQ(counts.Down, 5);
  counts = CountTags(ConvertTagSize(8, 12, m), m);
  EXPECT_EQ(counts.Across, 10);
  EXPECT_EQ(counts.Down, 21);

  // The tag is 4800 dots long, 40 more than the page is wide.
  PrinterMetrics wide{600, 600, 4760, 6000, "p"};
  EXPECT_EQ(CountTags(ConvertTagSize(32, 128, wide), wide).Across, 0);

  EXPECT_EQ(TagsAcrossText(2), "Tags Across = 2");
  EXPECT_EQ(TagsDownText(5), "Tags Down = 5");
}

TEST(CountTags, ATagWithNoDotsFitsNowhere) {
  // Both sides truncate to 0 dots (500 x 1 div 1000, and 750 x 0), so the count must not divide by
  // them.
  PrinterMetrics m{1, 0, 2400, 3180, "p"};
  const auto counts = CountTags(ConvertTagSize(8, 12, m), m);
  EXPECT_EQ(counts.Across, 0);
  EXPECT_EQ(counts.Down, 0);
}

TEST(RefreshPrinterMetrics, ReadsAllFiveAndKeepsTheOldOnFailure) {
  test::RecordingDevice dev;
  dev.dpiX = 360;
  dev.dpiY = 180;
  PrinterMetrics m;
  RefreshPrinterMetrics(dev, m);
  EXPECT_EQ(m.PrinterName, "Test Printer");
  EXPECT_EQ(m.PageWidth, 2400);
  EXPECT_EQ(m.PageHeight, 3180);
  EXPECT_EQ(m.DpiX, 360);
  EXPECT_EQ(m.DpiY, 180);

  struct NoPrinter : test::RecordingDevice {
    std::string PrinterName() override { throw std::runtime_error("no printer"); }
  } none;
  EXPECT_THROW(RefreshPrinterMetrics(none, m), std::runtime_error);
  EXPECT_EQ(m.DpiX, 360);
  EXPECT_EQ(m.PrinterName, "Test Printer");
}

// The highest resolution whose longest tag still converts within 32 bits is taken; one more,
// in either direction, is refused as too high and leaves the record as it was.
TEST(RefreshPrinterMetrics, RefusesAResolutionTooHighToConvert) {
  test::RecordingDevice dev;
  dev.dpiX = dev.dpiY = kDpiMax;
  PrinterMetrics m;
  RefreshPrinterMetrics(dev, m);
  // The 64-bit factor keeps the expected product from overflowing.
  EXPECT_EQ(SixteenthsToDots(kLengthMax, m.DpiY), int64_t{8000} * kDpiMax / 1000);

  // Only one axis is too high in each pair, so each needs its own check.
  for (const auto& [x, y] : {std::pair{kDpiMax + 1, 300}, std::pair{300, INT32_MAX}}) {
    dev.dpiX = x;
    dev.dpiY = y;
    try {
      RefreshPrinterMetrics(dev, m);
      ADD_FAILURE() << x << " by " << y << " taken";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("too high"), std::string::npos) << e.what();
    }
    // Still the value from the successful refresh before the loop.
    EXPECT_EQ(m.DpiX, kDpiMax);
  }
}

}  // namespace
}  // namespace tagprint
