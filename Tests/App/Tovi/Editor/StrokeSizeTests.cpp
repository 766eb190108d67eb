// Stroke sizes: their order, titles and the widths and font sizes they give at a scale.
#include "Tovi/Editor/StrokeSize.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(StrokeSize, SizesAtEachScale) {
  struct Row {
    StrokeSize size;
    int raw;
    const char* title;
    double scale;
    double line;
    double font;
    double counterFont;
  };
  // The widths and fonts grow in proportion to the scale: medium is 4 wide at 1, 6 at 1.5 and 8 at
  // 2. The counter font scales as a whole too: medium gives 26 * 1.5 = 39, where adding the
  // unscaled gap of 6 to the font of 30 would give 36.
  const Row rows[] = {
      {StrokeSize::thin, 0, "Thin", 1, 2, 14, 20},       {StrokeSize::medium, 1, "Medium", 1, 4, 20, 26},
      {StrokeSize::thick, 2, "Thick", 1, 7, 30, 36},     {StrokeSize::thin, 0, "Thin", 2, 4, 28, 40},
      {StrokeSize::medium, 1, "Medium", 2, 8, 40, 52},   {StrokeSize::thick, 2, "Thick", 2, 14, 60, 72},
      {StrokeSize::medium, 1, "Medium", 1.5, 6, 30, 39},
  };
  for (const Row& row : rows) {
    // Names the failing row, since every row runs through the same expectations.
    SCOPED_TRACE(std::string(row.title) + " at scale " + std::to_string(row.scale));
    EXPECT_EQ(int(row.size), row.raw);
    EXPECT_EQ(title(row.size), QLatin1String(row.title));
    EXPECT_DOUBLE_EQ(lineWidth(row.size, row.scale), row.line);
    EXPECT_DOUBLE_EQ(fontSize(row.size, row.scale), row.font);
    EXPECT_DOUBLE_EQ(counterFontSize(row.size, row.scale), row.counterFont);
  }
  EXPECT_EQ(allStrokeSizes, (std::array{StrokeSize::thin, StrokeSize::medium, StrokeSize::thick}));
}

}  // namespace
}  // namespace tovi
