/*
 * Checks how text is measured and painted, mostly by painting it on a transparent image and
 * reading pixels back. A test calls the local draw helper, which measures the text, paints it one
 * font size in from the top left and returns image, size and margin together; column and row scans
 * then turn pixels into ink edges or runs. Expected positions come from the measured size, the
 * padding and Qt's own font metrics, so most limits carry a tolerance of a few pixels. The last
 * test paints a full sheet of styles and compares it with a stored picture.
 */
#include "ToviKit/Imaging/TextLayout.h"

#include "Support/ReferencePicture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tovi::Point;
using tovi::RGBA;
using tovi::Size;
using tovi::TextStyle;
namespace TextLayout = tovi::TextLayout;
using Font = TextStyle::Font;
using Background = TextStyle::Background;
using Alignment = TextStyle::Alignment;

namespace {

TextStyle styleOf(Font font, Background background = Background::none, Alignment alignment = Alignment::left) {
  TextStyle style;
  style.font = font;
  style.background = background;
  style.alignment = alignment;
  return style;
}

// A text drawn at (margin, margin) on a transparent image with room around it.
struct Drawn {
  QImage image;
  Size size;
  double margin = 0;

  // Alpha above 128 means roughly half coverage or more, so the faint outer part of an antialiased
  // edge does not count as ink.
  bool inked(int x, int y) const { return qAlpha(image.pixel(x, y)) > 128; }
  // Strict enough that white glyphs, and edges blended between white and red, are not taken for
  // the box. A probe for a box must therefore keep clear of the letters.
  bool red(int x, int y) const {
    const QRgb p = image.pixel(x, y);
    return qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
  }
  // Rows [top, bottom) whose pixels are inked somewhere in columns [left, right).
  std::pair<int, int> inkColumns(int top, int bottom, int left = 0, int right = -1) const {
    // A negative right stands for the full image width. Both returned columns are inclusive, and
    // without ink the result is (width, -1), so first > last or a second of -1 tells a caller that
    // nothing was painted.
    if (right < 0) right = image.width();
    int first = image.width();
    int last = -1;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if (!inked(x, y)) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    return {first, last};
  }
};

Drawn draw(const QString& text, double fontSize, const TextStyle& style, std::optional<RGBA> fill = std::nullopt,
           RGBA color = RGBA(0, 0, 0.5, 1)) {
  Drawn drawn;
  drawn.size = TextLayout::size(text, fontSize, style);
  // The margin equals the font size, which is why the tests below use fs itself as the x and y of
  // the block's top left corner. It also leaves room for whatever is painted outside the measured
  // block, such as box padding.
  drawn.margin = fontSize;
  drawn.image = QImage(int(drawn.size.width + 2 * drawn.margin), int(drawn.size.height + 2 * drawn.margin),
                       QImage::Format_ARGB32_Premultiplied);
  drawn.image.fill(Qt::transparent);
  QPainter painter(&drawn.image);
  TextLayout::draw(painter, text, {drawn.margin, drawn.margin}, fontSize, color, style, fill);
  return drawn;
}

// Distance from the top of a line to its baseline. Adding the margin gives the image row of the
// first line's baseline, as the bar and slant tests do.
double ascentOf(const TextStyle& style, double fontSize) {
  return QFontMetricsF(style.makeFont(fontSize).font).ascent();
}

// The runs of rows in column x where the predicate holds, as (first, last) rows.
template <typename Probe>
std::vector<std::pair<int, int>> runsInColumn(const Drawn& drawn, int x, Probe probe) {
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < drawn.image.height(); ++y) {
    if (!probe(x, y)) continue;
    // A row directly below the last run extends it, and a gap opens a new one: hits in rows 3, 4
    // and 7 give (3, 4) and (7, 7). Ends are inclusive, so a run's height is second - first + 1.
    if (!runs.empty() && runs.back().second == y - 1) {
      runs.back().second = y;
    } else {
      runs.emplace_back(y, y);
    }
  }
  return runs;
}

const RGBA fillRed(1, 0, 0, 1);

}  // namespace

TEST(TextLayout, HighlightPadding) {
  EXPECT_EQ(TextLayout::highlightPadding(50), (Size{16, 5}));
  EXPECT_EQ(TextLayout::highlightPadding(0), (Size{0, 0}));
}

TEST(TextLayout, SizeIsWholeAtLeastTwoWiderThanTheInkAndAtLeastALineTall) {
  for (Font font : tovi::allCases<Font>()) {
    for (double fontSize : {9.0, 20.0, 37.5}) {
      SCOPED_TRACE(tovi::rawValue(font).toStdString() + " " + std::to_string(fontSize));
      const TextStyle style = styleOf(font);
      const Drawn drawn = draw(QStringLiteral("Hello"), fontSize, style);
      EXPECT_EQ(drawn.size.width, std::floor(drawn.size.width));
      EXPECT_EQ(drawn.size.height, std::floor(drawn.size.height));
      // At size 9 this asks for at least ceil(10.8) = 11 rows.
      EXPECT_GE(drawn.size.height, std::ceil(1.2 * fontSize));
      const auto [left, right] = drawn.inkColumns(0, drawn.image.height());
      // Stops here if nothing was painted, since inkColumns then gives a left of the image width
      // and a right of -1, which would make the limits below meaningless.
      ASSERT_GE(right, left);
      // The ink (antialiased edge included) ends at least one pixel before the block's last two.
      EXPECT_LE(right + 1, drawn.margin + drawn.size.width - 1);
      // Keeps the block from being needlessly wide. At size 20 the ink must end between 6 and 1
      // pixels before the block's right edge; the part that grows with the font size allows for
      // the blank space beside the last letter.
      EXPECT_GE(right + 1, drawn.margin + drawn.size.width - 3 - 0.15 * fontSize);
    }
  }
}

TEST(TextLayout, EmptyTextIsSizedAsABlank) {
  for (Font font : tovi::allCases<Font>()) {
    const TextStyle style = styleOf(font);
    const Size blank = TextLayout::size(QStringLiteral(" "), 30, style);
    EXPECT_EQ(TextLayout::size(QString(), 30, style), blank);
    // A blank has no width of its own, so what is left is the 2 pixels a block has beyond its
    // text. The height still is that of one line, at least 1.2 * 30 = 36.
    EXPECT_EQ(blank.width, 2);
    EXPECT_GE(blank.height, 36);
    EXPECT_LT(blank.height, 30 * 1.7);
  }
}

TEST(TextLayout, TrailingWhiteSpaceDoesNotWidenLeadingWhiteSpaceDoes) {
  const TextStyle style = styleOf(Font::typewriter);
  const Size plain = TextLayout::size(QStringLiteral("ab"), 20, style);
  EXPECT_EQ(TextLayout::size(QStringLiteral("ab   \t"), 20, style), plain);
  // Trailing blanks are dropped on a line inside the text too, not just at the end of the text.
  EXPECT_EQ(TextLayout::size(QStringLiteral("ab  \nab"), 20, style).width, plain.width);
  EXPECT_GT(TextLayout::size(QStringLiteral("  ab"), 20, style).width, plain.width + 10);
}

TEST(TextLayout, LinesBreakAtTheTextsOwnLineBreaksOnly) {
  const TextStyle style = styleOf(Font::classic);
  const Size one = TextLayout::size(QStringLiteral("a"), 20, style);
  const Size two = TextLayout::size(QStringLiteral("a\nb"), 20, style);
  // Heights are whole numbers, so two lines need not be exactly twice one line; 5 % either way
  // covers the rounding.
  EXPECT_GT(two.height, 1.9 * one.height);
  EXPECT_LT(two.height, 2.1 * one.height);
  EXPECT_LT(two.width, TextLayout::size(QStringLiteral("ab"), 20, style).width);
  for (const QString& text : {QStringLiteral("a\r\nb"), QStringLiteral("a\rb"), QStringLiteral("a\u2028b"),
                              QStringLiteral("a\u2029b")}) {
    // Comparing the full size shows that "\r\n" counts as one break: as two it would add a third
    // line and more height.
    EXPECT_EQ(TextLayout::size(text, 20, style), two);
  }
  // A trailing line break starts a further, empty line.
  EXPECT_EQ(TextLayout::size(QStringLiteral("a\n"), 20, style).height, two.height);
  // The block is as wide as its widest line; a long line never wraps.
  const QString longLine(400, QLatin1Char('m'));
  EXPECT_EQ(TextLayout::size("mm\n" + longLine + "\nm", 20, style).width, TextLayout::size(longLine, 20, style).width);
  EXPECT_GT(TextLayout::size(longLine, 20, style).width, 400 * 10);
}

TEST(TextLayout, EveryNonEmptyLineGetsItsOwnBox) {
  const double fs = 40;
  const TextStyle solid = styleOf(Font::classic, Background::solid);
  const double px = TextLayout::highlightPadding(fs).width;
  // With white text on a red box, a column through letters would break the red into pieces.
  // Halfway into the left padding it stays whole, so each run is a box or several merged ones.
  const int padColumn = int(std::lround(fs - px / 2));  // inside every box's left padding, left of any glyph

  // Adjacent lines' boxes overlap and merge; the trailing empty line has none.
  const Drawn trailing = draw(QStringLiteral("Hello\nHi\n"), fs, solid, fillRed, RGBA::White());
  const auto runs = runsInColumn(trailing, padColumn, [&](int x, int y) { return trailing.red(x, y); });
  ASSERT_EQ(runs.size(), 1u);
  const double lineHeight = TextLayout::size(QStringLiteral("a\nb"), fs, solid).height / 2;
  // The merged run starts one vertical padding above the block, 40 - 4 = 36, and ends the same 4
  // pixels below the second line. A box for the empty third line would push the end down by a
  // whole line height.
  EXPECT_NEAR(runs[0].first, fs - 0.1 * fs, 3);
  EXPECT_NEAR(runs[0].second, fs + 2 * lineHeight + 0.1 * fs, 3);
  EXPECT_NEAR(trailing.size.height, std::ceil(3 * lineHeight), 1);

  // An empty line between two lines gets none either.
  const Drawn gap = draw(QStringLiteral("Hi\n\nHi"), fs, solid, fillRed, RGBA::White());
  // The boxes around the empty line reach 4 pixels into it from above and below, which leaves most
  // of its height unpainted and so splits the red into two runs.
  EXPECT_EQ(runsInColumn(gap, padColumn, [&](int x, int y) { return gap.red(x, y); }).size(), 2u);
  // Nor does a line of blanks.
  const Drawn blanks = draw(QStringLiteral("Hi\n    \nHi"), fs, solid, fillRed, RGBA::White());
  EXPECT_EQ(runsInColumn(blanks, padColumn, [&](int x, int y) { return blanks.red(x, y); }).size(), 2u);

  // Each box hugs its own line's width. The probes sit between a line's top and its
  // capitals, below the box of the line above.
  const Drawn hug = draw(QStringLiteral("Hello World\nHi"), fs, solid, fillRed, RGBA::White());
  // Taking off the 2 spare pixels gives the width of the text itself, from which the box's right
  // edge is reckoned as fs + hiWidth + px. The probes lie 4 pixels to either side of that edge.
  const double hiWidth = TextLayout::size(QStringLiteral("Hi"), fs, solid).width - 2;
  const int beyondHi = int(fs + hiWidth + px + 4);
  const int firstLine = int(fs + 2);
  // The first line's box ends 0.1 * fs below that line, so the probe goes 2 pixels further down.
  // Any higher, the wide first box would show red there and hide the second box's true width.
  const int secondLine = int(fs + lineHeight + 0.1 * fs + 2);
  EXPECT_TRUE(hug.red(beyondHi, firstLine));
  EXPECT_FALSE(hug.red(beyondHi, secondLine));
  EXPECT_TRUE(hug.red(int(fs + hiWidth + px - 4), secondLine));
}

TEST(TextLayout, BoxesOnlyForSolidAndTranslucentWithAFill) {
  struct Case {
    Background background;
    bool withFill;
    bool boxes;
  };
  for (const Case& c : {Case{Background::solid, true, true}, Case{Background::translucent, true, true},
                        Case{Background::solid, false, false}, Case{Background::none, true, false},
                        Case{Background::glow, true, false}}) {
    const Drawn drawn = draw(QStringLiteral("Hi"), 40, styleOf(Font::serif, c.background),
                             c.withFill ? std::optional(fillRed) : std::nullopt, RGBA::White());
    int reds = 0;
    for (int y = 0; y < drawn.image.height(); ++y)
      for (int x = 0; x < drawn.image.width(); ++x) reds += drawn.red(x, y);
    // The glyphs are white, so red pixels can come from a box alone. A box needs both a fill and
    // one of the two boxed backgrounds; lacking either, the count must be 0.
    EXPECT_EQ(reds > 0, c.boxes) << tovi::rawValue(c.background).toStdString() << " " << c.withFill;
  }
  // An empty text is a blank: no box and no ink at all.
  const Drawn empty = draw(QString(), 40, styleOf(Font::classic, Background::solid), fillRed, RGBA::White());
  EXPECT_EQ(empty.inkColumns(0, empty.image.height()).second, -1);
}

TEST(TextLayout, LinesAlignWithinTheBlock) {
  const double fs = 40;
  for (Alignment alignment : tovi::allCases<Alignment>()) {
    SCOPED_TRACE(tovi::rawValue(alignment).toStdString());
    const Drawn drawn = draw(QStringLiteral("Hello there\nHi"), fs, styleOf(Font::typewriter, Background::none, alignment));
    // Halfway down the block is the border between its two lines, so each scan sees the ink of one
    // line.
    const int middle = int(fs + drawn.size.height / 2);
    const auto [firstLeft, firstRight] = drawn.inkColumns(0, middle);
    const auto [secondLeft, secondRight] = drawn.inkColumns(middle, drawn.image.height());
    switch (alignment) {
      case Alignment::left:
        EXPECT_NEAR(firstLeft, secondLeft, 2);
        EXPECT_NEAR(firstLeft, fs, 6);
        break;
      case Alignment::center:
        // The sums of the edges are twice the centres, so a tolerance of 4 here allows the centres
        // to differ by 2 pixels.
        EXPECT_NEAR(firstLeft + firstRight, secondLeft + secondRight, 4);
        EXPECT_NEAR((firstLeft + firstRight) / 2.0, fs + (drawn.size.width + 2) / 2, 4);
        break;
      case Alignment::right:
        EXPECT_NEAR(firstRight, secondRight, 3);
        // Right-aligned in a frame 2 wider than the block.
        EXPECT_NEAR(firstRight + 1, fs + drawn.size.width + 2, 4);
        break;
    }
  }
}

TEST(TextLayout, UnderlineAndStrikethroughBarsSpanTheInkWidth) {
  const double fs = 40;
  TextStyle style = styleOf(Font::classic);
  const double ascent = ascentOf(style, fs);
  const int baseline = int(std::lround(fs + ascent));
  const double thickness = 0.065 * fs;
  // The column in the middle of the blanks between the words: only bars ink it.
  const QString text = QStringLiteral("ab      cd   ");
  const double abWidth = TextLayout::size(QStringLiteral("ab    "), fs, style).width - 2;
  const int between = int(fs + abWidth);
  const int beyondEnd = int(fs + TextLayout::size(QStringLiteral("ab      cd"), fs, style).width + 4);

  const auto inkRuns = [&](const TextStyle& s, int x) {
    const Drawn drawn = draw(text, fs, s);
    return runsInColumn(drawn, x, [&](int cx, int cy) { return drawn.inked(cx, cy); });
  };
  // Without bars the column must be empty, or the runs counted below could be glyph ink.
  EXPECT_TRUE(inkRuns(style, between).empty());

  style.underline = true;
  auto runs = inkRuns(style, between);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_GT(runs[0].first, baseline);  // below the baseline
  // At size 40 the bar is 2.6 pixels thick; with the tolerance, 2 to 4 inked rows pass.
  EXPECT_NEAR(runs[0].second - runs[0].first + 1, thickness, 1.5);
  EXPECT_TRUE(inkRuns(style, beyondEnd).empty());  // trailing blanks get no bar

  style.underline = false;
  style.strikethrough = true;
  runs = inkRuns(style, between);
  ASSERT_EQ(runs.size(), 1u);
  const double xHeight = QFontMetricsF(style.makeFont(fs).font).xHeight();
  // The run's last row is inclusive, hence the + 1 to get the bar's true middle. It should lie
  // half an x-height above the baseline.
  EXPECT_NEAR((runs[0].first + runs[0].second + 1) / 2.0, fs + ascent - xHeight / 2, 1.5);

  style.underline = true;
  // Two runs show that both bars are painted and stay apart.
  EXPECT_EQ(inkRuns(style, between).size(), 2u);
}

TEST(TextLayout, SyntheticSlantLeansTheGlyphsAboutTheirBaseline) {
  const double fs = 120;
  const auto stemShift = [&](Font font, bool italic) {
    TextStyle style = styleOf(font);
    style.italic = italic;
    const Drawn drawn = draw(QStringLiteral("l"), fs, style);
    const int baseline = int(fs + ascentOf(style, fs));
    const int high = baseline - int(0.6 * fs);
    const auto top = drawn.inkColumns(high, high + 1);
    const auto bottom = drawn.inkColumns(baseline - 3, baseline - 2);
    // The stem's sideways shift per row of height: half the difference of the edge sums is the
    // distance between the two centres, divided by the rows between the samples. At size 120 these
    // are 72 - 3 = 69 rows, so a slant of 0.22 moves the top about 15 pixels right.
    return ((top.first + top.second) - (bottom.first + bottom.second)) / 2.0 / (baseline - 3 - high);
  };
  EXPECT_NEAR(stemShift(Font::strong, false), 0, 0.02);
  EXPECT_NEAR(stemShift(Font::strong, true), 0.22, 0.03);
  // The slant is measured against the upright glyph, so any lean the upright one already has
  // cancels out.
  EXPECT_NEAR(stemShift(Font::hand, true) - stemShift(Font::hand, false), 0.22, 0.04);
  // Real italics lean by their own design, not on top of the slant.
  EXPECT_LT(stemShift(Font::classic, true), 0.2);
  EXPECT_GT(stemShift(Font::classic, true), 0.1);
}

// Every family, bold and italic, on every background, as the reference text-style-sheet.png
// shows them at half size.
TEST(TextLayout, StyleSheet) {
  const double fs = 26;
  const std::vector<std::pair<bool, bool>> emphases{{false, false}, {true, false}, {false, true}, {true, true}};
  const double cellWidth = 380;
  const double cellHeight = 2 * 1.6 * fs + 16;
  // One row for each font and emphasis, plus a last one for the bars and alignments. The loop must
  // leave row at that last index.
  const int rows = int(tovi::allCases<Font>().size() * emphases.size()) + 1;
  QImage sheet(int(cellWidth * 4 + 20), int(cellHeight * rows + 20), QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(0x8a, 0x9b, 0xad));
  QPainter painter(&sheet);
  const RGBA colour = RGBA::Red();
  const auto cell = [&](int row, int column, const QString& text, TextStyle style) {
    const Point at{20 + column * cellWidth, 14 + row * cellHeight};
    // A boxed style gets its fill here: solid puts white text on the colour, translucent puts
    // coloured text on mostly opaque white. The other two are painted without a fill.
    switch (style.background) {
      case Background::none:
      case Background::glow:
        TextLayout::draw(painter, text, at, fs, colour, style, std::nullopt);
        break;
      case Background::solid:
        TextLayout::draw(painter, text, at, fs, RGBA::White(), style, colour);
        break;
      case Background::translucent:
        TextLayout::draw(painter, text, at, fs, colour, style, RGBA::White().withAlpha(0.78));
        break;
    }
  };
  int row = 0;
  for (Font font : tovi::allCases<Font>()) {
    for (const auto& [bold, italic] : emphases) {
      for (Background background : tovi::allCases<Background>()) {
        TextStyle style = styleOf(font, background);
        style.bold = bold;
        style.italic = italic;
        QString label = tovi::title(font) + (bold ? " bold" : "") + (italic ? " italic" : "");
        // The enum's value is the column, so the sheet's four columns rely on the backgrounds
        // being numbered 0 to 3.
        cell(row, int(background), label + "\n" + tovi::rawValue(background) + " Wg 0123", style);
      }
      ++row;
    }
  }
  TextStyle decorated = styleOf(Font::classic, Background::solid);
  decorated.underline = true;
  cell(row, 0, QStringLiteral("Underlined\nand long line"), decorated);
  // The same style is changed from cell to cell, so each cell inherits what was set before; the
  // order of these lines decides what the picture shows.
  decorated.underline = false;
  decorated.strikethrough = true;
  decorated.alignment = Alignment::center;
  cell(row, 1, QStringLiteral("Struck\nthrough, centred"), decorated);
  decorated.underline = true;
  decorated.alignment = Alignment::right;
  cell(row, 2, QStringLiteral("Both, right\n\naligned"), decorated);
  // An empty text leaves its cell bare, even with a solid background and both bars on.
  cell(row, 3, QString(), decorated);
  // Painting must be finished before the sheet is read and halved.
  painter.end();
  EXPECT_TRUE(
      tovi::test::matchesReferencePicture(tovi::test::halved(sheet), QStringLiteral("text-style-sheet")));
}
