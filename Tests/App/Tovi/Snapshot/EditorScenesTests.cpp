/*
 * Checks the values the editor scenes are staged from: the crop draft worked out from a picture's
 * size, the text samples laid out for a scale, and the report line naming the marks the smart pen
 * left. Each function gets what it needs as arguments, so the tests share no fixture or state.
 * Expected values are written out in tables instead of being computed again, which makes a changed
 * rounding, colour or label show up as a difference.
 */
#include "Tovi/Snapshot/EditorScenes.h"

#include "ToviKit/Model/RGBA.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Both sides are cut to whole pixels, not rounded to the nearest: 1001 × 2 / 3 is 667.3 and gives
// 667, 1792 × 2 / 3 is 1194.7 and gives 1194, 701 / 2 gives 350. A picture one pixel high gets a
// draft of height 0, and an empty picture an empty draft.
TEST(EditorScenesCrop, TakesTwoThirdsOfTheWidthAndHalfTheHeightAtTheOriginRoundedDown) {
  struct Case {
    QSize pixels;
    Rect draft;
  };
  const Case cases[] = {
      {{1001, 701}, Rect(0, 0, 667, 350)},
      {{900, 600}, Rect(0, 0, 600, 300)},
      {{1792, 1240}, Rect(0, 0, 1194, 620)},
      {{2, 1}, Rect(0, 0, 1, 0)},
      {{0, 0}, Rect(0, 0, 0, 0)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EditorScenes::cropDraft(c.pixels), c.draft) << c.pixels.width() << "×" << c.pixels.height();
}

TEST(EditorScenesText, FiveSamplesOneForEachFontUnderOneAnother) {
  using Font = TextStyle::Font;
  using Background = TextStyle::Background;
  // Only what differs between the samples is listed; x, font size and line width are the same for
  // all five. Style fields left out of an initializer keep the defaults of TextStyle.
  struct Expected {
    QString text;
    double y;
    RGBA color;
    TextStyle style;
  };
  const Expected expected[] = {
      {QStringLiteral("Classic — Привет"),
       360,
       RGBA::Blue(),
       {.font = Font::classic, .background = Background::solid}},
      {QStringLiteral("Strong headline"), 410, RGBA::Red(), {.font = Font::strong, .bold = true}},
      {QStringLiteral("Serif, italic note"),
       460,
       RGBA::Purple(),
       {.font = Font::serif, .italic = true, .background = Background::translucent}},
      {QStringLiteral("Typewriter: v1.0.1"),
       510,
       RGBA::Black(),
       {.font = Font::typewriter, .underline = true}},
      {QStringLiteral("Hand: check this!"), 555, RGBA::Orange(), {.font = Font::hand}},
  };
  // The second pass tells scaled values from fixed ones: at 2.0 the first sample starts at (440,
  // 720) with font size 44, while its line width stays 6.
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    const std::vector<Annotation> marks = EditorScenes::textSamples(scale);
    // Must stop the test on a mismatch, since the loop below indexes expected by the position in
    // marks.
    ASSERT_EQ(marks.size(), std::size(expected));
    for (std::size_t i = 0; i < marks.size(); ++i) {
      SCOPED_TRACE(i);
      const Annotation& mark = marks[i];
      EXPECT_EQ(mark.kind, Annotation::Kind::text);
      EXPECT_EQ(mark.text, expected[i].text);
      EXPECT_EQ(mark.start, (Point{220 * scale, expected[i].y * scale}));
      EXPECT_EQ(mark.end, mark.start);
      EXPECT_TRUE(mark.points.empty());
      EXPECT_EQ(mark.fontSize, 22 * scale);
      // The line width is not scaled.
      EXPECT_EQ(mark.lineWidth, 6);
      EXPECT_FALSE(mark.filled);
      EXPECT_EQ(mark.number, 0);
      EXPECT_EQ(mark.color, expected[i].color);
      EXPECT_EQ(mark.textStyle, std::optional(expected[i].style));
      EXPECT_EQ(mark.sensitiveLabel, std::nullopt);
      EXPECT_EQ(mark.smart, std::nullopt);
      // Every mark is its own.
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(mark.id, marks[j].id);
    }
  }
}

TEST(EditorScenesSmartPen, LabelsEveryKindByItsNameAndAStrokeLeftAsPenAsSmoothed) {
  const auto mark = [](Annotation::Kind kind) {
    return Annotation(QUuid::createUuid(), kind, Point{1, 2}, Point{3, 4}, {}, RGBA::Red(), 3, false, {}, 36,
                      0);
  };
  using K = Annotation::Kind;
  // Labels follow the order of the marks, and a repeated kind is named again, not merged.
  EXPECT_EQ(EditorScenes::smartPenLine({mark(K::ellipse), mark(K::arrow), mark(K::rectangle), mark(K::pen),
                                        mark(K::line), mark(K::pen)}),
            QStringLiteral("smart pen: ellipse, arrow, rectangle, pen(smoothed), line, pen(smoothed)"));
  const struct {
    K kind;
    const char* label;
  } labels[] = {{K::arrow, "arrow"},       {K::line, "line"},           {K::rectangle, "rectangle"},
                {K::ellipse, "ellipse"},   {K::text, "text"},           {K::highlighter, "highlighter"},
                {K::pen, "pen(smoothed)"}, {K::counter, "counter"},     {K::blur, "blur"},
                {K::pixelate, "pixelate"}, {K::magnifier, "magnifier"}, {K::spotlight, "spotlight"}};
  for (const auto& c : labels) EXPECT_EQ(EditorScenes::kindLabel(mark(c.kind)), QLatin1String(c.label));
  // Without marks the prefix still stands, with its trailing space.
  EXPECT_EQ(EditorScenes::smartPenLine({}), QStringLiteral("smart pen: "));
}

}  // namespace
}  // namespace tovi
