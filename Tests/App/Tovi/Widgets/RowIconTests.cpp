// The icon square of a row: the glyph or symbol, white on a square of the row's tint.
#include "Tovi/Widgets/RowIcon.h"

#include "Support/WidgetPictures.h"

#include <gtest/gtest.h>

#include <map>

namespace tovi {
namespace {

const QColor tint(52, 199, 89);

// White pixels in the middle of the square, away from the corners where the window shows.
int whiteMarks(const QImage& icon) {
  return test::countPixels(icon.copy(4, 4, 20, 20),
                           [](QColor c) { return c.red() > 230 && c.green() > 230 && c.blue() > 230; });
}

TEST(RowIcon, DrawsTheGlyphFirstThenTheSymbol) {
  struct Case {
    const char* name;
    std::optional<Glyph> glyph;
    std::optional<QString> symbol;
    RowIcon::Mark mark;
  };
  const Case cases[] = {
      {"glyph-and-symbol", Glyph::area, QStringLiteral("keyboard"), RowIcon::Mark::glyph},
      {"glyph", Glyph::area, std::nullopt, RowIcon::Mark::glyph},
      {"symbol", std::nullopt, QStringLiteral("keyboard"), RowIcon::Mark::symbol},
      {"neither", std::nullopt, std::nullopt, RowIcon::Mark::none},
      {"unknown-symbol", std::nullopt, QStringLiteral("no.such.symbol"), RowIcon::Mark::none},
  };
  std::map<QString, QImage> pictures;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowIcon icon(c.glyph, c.symbol, tint);
    EXPECT_EQ(icon.size(), QSize(28, 28));
    EXPECT_EQ(icon.mark(), c.mark);
    const QImage picture = test::rendered(icon);
    const int whitePixels = whiteMarks(picture);
    if (c.mark == RowIcon::Mark::none) {
      EXPECT_EQ(whitePixels, 0);
      // The gradient square alone: the tint, lighter at the bottom where it is more transparent.
      EXPECT_TRUE(test::near(picture.pixelColor(14, 3), tint, 40));
    } else {
      EXPECT_GT(whitePixels, 12);
    }
    pictures[QLatin1String(c.name)] = picture;
  }
  EXPECT_EQ(pictures["glyph-and-symbol"], pictures["glyph"]);
  EXPECT_NE(pictures["glyph"], pictures["symbol"]);
}

}  // namespace
}  // namespace tovi
