/*
 * Checks the annotation mark as a plain value: its kinds and defaults, its geometry, its bounds
 * and hit areas, and its JSON form. The geometry tests build on one another: diameters and widths
 * pinned in the first of them come back as padding in the bounds table and as reach in the hit
 * table, so a change to one size rule can break several tests. JSON leaves through toJson and
 * returns through fromJson, which answers malformed input with nullopt. The tests share no state
 * and build their own marks.
 */
#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/Imaging/TextLayout.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <limits>

using tovi::Annotation;
using tovi::Point;
using tovi::Rect;
using tovi::RGBA;
using Kind = Annotation::Kind;

namespace {

// Fixes what the geometry tests seldom vary: red, empty text, font size 24, number 0. The font
// size still matters for counters, since the diameter follows from it: 24 gives 30, which the hit
// table relies on. Each call draws a new id, so a test that needs the same id copies the mark.
Annotation mark(Kind kind, Point start, Point end, double lineWidth = 2, bool filled = false,
                std::vector<Point> points = {}) {
  return Annotation(QUuid::createUuid(), kind, start, end, std::move(points), RGBA::Red(), lineWidth, filled,
                    QString(), 24, 0);
}

// Through text and back, as a stored document would travel.
std::optional<Annotation> reparsed(const Annotation& a) {
  // Text that failed to parse would give an empty object here, and fromJson answers missing keys
  // with nullopt, so a broken trip shows up as a failed comparison.
  return Annotation::fromJson(QJsonDocument::fromJson(QJsonDocument(a.toJson()).toJson()).object());
}

}  // namespace

TEST(Annotation, KindsAndDefaults) {
  QStringList raw, boxed, redactions;
  // The names are joined in allCases order, so the strings below pin spelling and order together.
  // Adding, renaming or moving a kind fails here until the lists are updated.
  for (Kind k : tovi::allCases<Kind>()) {
    raw << tovi::rawValue(k);
    if (Annotation::isBoxed(k)) boxed << tovi::rawValue(k);
    if (Annotation::isRedaction(k)) redactions << tovi::rawValue(k);
    EXPECT_EQ(tovi::fromRawValue<Kind>(tovi::rawValue(k)), k);
  }
  EXPECT_EQ(raw.join(u' '),
            u"arrow line rectangle ellipse text highlighter pen counter blur pixelate magnifier spotlight");
  EXPECT_EQ(boxed.join(u' '), u"rectangle ellipse blur pixelate magnifier spotlight");
  EXPECT_EQ(redactions.join(u' '), u"blur pixelate");
  // Lookup is case-sensitive: arrow is a kind, Arrow gives nullopt.
  EXPECT_EQ(tovi::fromRawValue<Kind>(u"Arrow"), std::nullopt);
  EXPECT_EQ(tovi::fromRawValue<Kind>(u""), std::nullopt);

  const Annotation text(QUuid::createUuid(), Kind::text, {5, 5}, std::nullopt, {}, RGBA::Black(), 2, false,
                        QStringLiteral("hi"), 20, 0);
  // A mark built without an end takes its start, {5, 5} here.
  EXPECT_EQ(text.end, text.start);
  EXPECT_EQ(text.style().background, tovi::TextStyle::Background::glow);
  // Without a textStyle the background follows filled: glow when false, solid when true. A
  // textStyle, once set, wins even though filled stays true.
  Annotation filled = text;
  filled.filled = true;
  EXPECT_EQ(filled.style().background, tovi::TextStyle::Background::solid);
  tovi::TextStyle chosen;
  chosen.font = tovi::TextStyle::Font::serif;
  filled.textStyle = chosen;
  EXPECT_EQ(filled.style(), chosen);
}

TEST(Annotation, Geometry) {
  const Annotation lens = mark(Kind::magnifier, {100, 10}, {20, 50}, 3);
  // The corners arrive with x reversed, so rect() has to sort them: 20 to 100, width 80. The lens
  // is the centred circle that fits the shorter side: diameter min(80, 40) = 40, left edge 20 +
  // (80 - 40) / 2 = 40.
  EXPECT_EQ(lens.rect(), Rect(20, 10, 80, 40));
  EXPECT_EQ(lens.magnifierCircle(), Rect(40, 10, 40, 40));
  Annotation counter = mark(Kind::counter, {50, 50}, {50, 50});
  counter.fontSize = 10;
  // The diameter is 1.25 times the font size with a floor of 20: size 10 would give 12.5 and is
  // raised, size 40 gives 50.
  EXPECT_EQ(counter.counterDiameter(), 20);
  counter.fontSize = 40;
  EXPECT_EQ(counter.counterDiameter(), 50);
  // Thin highlighters are raised to a width of 14; line width 5 is past that floor and gives 20.
  EXPECT_EQ(mark(Kind::highlighter, {}, {}, 2).highlighterWidth(), 14);
  EXPECT_EQ(mark(Kind::highlighter, {}, {}, 5).highlighterWidth(), 20);

  const Annotation pen = mark(Kind::pen, {1, 1}, {2, 2}, 2, false, {{10, 10}, {20, 30}});
  // The shifted copy keeps the id, so it still stands for the same mark. Start, end and points all
  // move by the same amount, and the opposite shift must restore full equality.
  const Annotation moved = pen.offset({5, -5});
  EXPECT_EQ(moved.id, pen.id);
  EXPECT_EQ(moved.start, (Point{6, -4}));
  EXPECT_EQ(moved.end, (Point{7, -3}));
  EXPECT_EQ(moved.points, (std::vector<Point>{{15, 5}, {25, 25}}));
  EXPECT_EQ(moved.offset({-5, 5}), pen);

  // Equal marks are one element of a set; a moved copy is another.
  const QSet<Annotation> set{pen, Annotation(pen), moved};
  EXPECT_EQ(set.size(), 2);
}

TEST(Annotation, BoundsPerKind) {
  Annotation counter = mark(Kind::counter, {50, 50}, {90, 90}, 4);
  // Size 40 gives a diameter of 50 centred on the start, hence 25 to 75. Neither the end at {90,
  // 90} nor the line width of 4 may enter.
  counter.fontSize = 40;
  Annotation smallCounter = counter;
  smallCounter.fontSize = 10;
  // Padding depends on the kind. Boxes and pen strokes grow by the full line width on each side:
  // width 3 turns 10..30 into 7..33. A highlighter grows by its raised width of 14. A magnifier
  // grows by twice the line width around its circle, not its box: the circle spans 30..70, so
  // width 3 gives 24..76. A line of width 0 still gets 10, and an arrow of width 2 gets 16.
  const struct {
    Annotation mark;
    Rect expected;
  } cases[] = {
      {mark(Kind::arrow, {0, 0}, {100, 50}, 2), Rect(-16, -16, 132, 82)},
      {mark(Kind::line, {100, 50}, {0, 0}, 0), Rect(-10, -10, 120, 70)},
      {mark(Kind::rectangle, {10, 10}, {30, 40}, 3), Rect(7, 7, 26, 36)},
      {mark(Kind::ellipse, {30, 40}, {10, 10}, 3), Rect(7, 7, 26, 36)},
      {mark(Kind::blur, {10, 10}, {30, 40}, 3), Rect(7, 7, 26, 36)},
      {mark(Kind::pixelate, {10, 10}, {30, 40}, 1), Rect(9, 9, 22, 32)},
      {mark(Kind::spotlight, {10, 10}, {30, 40}, 0), Rect(10, 10, 20, 30)},
      {mark(Kind::magnifier, {0, 0}, {100, 40}, 3), Rect(24, -6, 52, 52)},
      {counter, Rect(25, 25, 50, 50)},
      // A small font still gives the 20-pixel minimum.
      {smallCounter, Rect(40, 40, 20, 20)},
      {mark(Kind::pen, {0, 0}, {0, 0}, 4, false, {{10, 10}, {30, 20}, {20, 40}}), Rect(6, 6, 28, 38)},
      {mark(Kind::highlighter, {0, 0}, {0, 0}, 2, false, {{10, 10}, {30, 20}}), Rect(-4, -4, 48, 38)},
      // No points: start and end stand in.
      {mark(Kind::pen, {10, 10}, {20, 20}, 1), Rect(9, 9, 12, 12)},
      {mark(Kind::highlighter, {20, 20}, {10, 10}, 1), Rect(-4, -4, 38, 38)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.mark.bounds(), c.expected) << qPrintable(tovi::rawValue(c.mark.kind));
  }
}

TEST(Annotation, TextBoundsPadByBackdrop) {
  // Font metrics differ between machines, so the expected sizes are built from TextLayout and the
  // test pins just the padding around them.
  Annotation text(QUuid::createUuid(), Kind::text, {10, 20}, std::nullopt, {}, RGBA::Black(), 2, false,
                  QString(), 20, 0);
  // Empty text is measured as one space.
  const tovi::Size space = tovi::TextLayout::size(QStringLiteral(" "), 20, text.style());
  EXPECT_EQ(text.bounds(), Rect(10 - 3, 20 - 3, space.width + 6, space.height + 6));  // glow: 0.15 fs
  // The fallback style turns solid, and its padding has separate width and height. The size
  // measured under glow is reused, so the test also requires that the background leaves the
  // measured text size alone.
  text.filled = true;
  const tovi::Size pad = tovi::TextLayout::highlightPadding(20);
  EXPECT_EQ(text.bounds(), Rect(10 - pad.width, 20 - pad.height, space.width + 2 * pad.width,
                                space.height + 2 * pad.height));
  tovi::TextStyle plain;
  // The explicit style overrides filled, which is still true, and the padding drops to 2 a side:
  // 10 - 2 = 8 and 20 - 2 = 18.
  text.textStyle = plain;
  EXPECT_EQ(text.bounds(), Rect(8, 18, space.width + 4, space.height + 4));
}

TEST(Annotation, HitTestTable) {
  // A filled rectangle is hit anywhere in its bounds grown by the tolerance: 0 - 2 - 6 = -8 still
  // counts, while 100 + 2 + 6 = 108 does not, because the far edge is left out.
  Annotation filledRect = mark(Kind::rectangle, {0, 0}, {100, 100}, 2, true);
  Annotation label = mark(Kind::text, {10, 10}, {10, 10});
  label.text = QStringLiteral("Hi");
  // Read after the text is set, because bounds measure the words; earlier they would describe a
  // single space.
  const tovi::Rect labelBounds = label.bounds();
  // An unfilled rectangle is a band. Its outer edge lies one tolerance out, its inner edge line
  // width plus tolerance in: 2 + 6 = 8, so x = 7.9 hits and 8 misses. A box of 16 or less has no
  // inner part left, so its middle hits too.
  const struct {
    const char* what;
    Annotation mark;
    Point p;
    double tolerance;
    bool hits;
  } cases[] = {
      {"arrow: within tolerance", mark(Kind::arrow, {0, 0}, {100, 0}, 2), {50, 6}, 6, true},
      {"arrow: beyond tolerance", mark(Kind::arrow, {0, 0}, {100, 0}, 2), {50, 6.5}, 6, false},
      {"arrow: wide line reaches further", mark(Kind::arrow, {0, 0}, {100, 0}, 10), {50, 10}, 6, true},
      {"arrow: past the tip", mark(Kind::arrow, {0, 0}, {100, 0}, 2), {107, 0}, 6, false},
      {"rectangle: middle misses", mark(Kind::rectangle, {0, 0}, {100, 100}, 2), {50, 50}, 6, false},
      {"rectangle: on the outline", mark(Kind::rectangle, {0, 0}, {100, 100}, 2), {1, 50}, 6, true},
      {"rectangle: inside the band", mark(Kind::rectangle, {0, 0}, {100, 100}, 2), {7.9, 50}, 6, true},
      {"rectangle: just inside the inner", mark(Kind::rectangle, {0, 0}, {100, 100}, 2), {8, 50}, 6, false},
      {"rectangle: outside the tolerance",
       mark(Kind::rectangle, {0, 0}, {100, 100}, 2),
       {-6.1, 50},
       6,
       false},
      {"rectangle: tiny one hits inside", mark(Kind::rectangle, {0, 0}, {10, 10}, 2), {5, 5}, 6, true},
      {"rectangle: tiny one, grown edge", mark(Kind::rectangle, {0, 0}, {10, 10}, 2), {15.9, 5}, 6, true},
      {"rectangle: tiny one, past the edge", mark(Kind::rectangle, {0, 0}, {10, 10}, 2), {16, 5}, 6, false},
      {"rectangle: inside shrinks to nothing", mark(Kind::rectangle, {0, 0}, {16, 16}, 2), {8, 8}, 6, true},
      {"rectangle filled: middle hits", filledRect, {50, 50}, 6, true},
      {"rectangle filled: half-open far edge", filledRect, {108, 50}, 6, false},
      {"rectangle filled: near edge", filledRect, {-8, 50}, 6, true},
      {"ellipse: on the curve", mark(Kind::ellipse, {0, 0}, {100, 50}, 2), {50, 0}, 4, true},
      {"ellipse: centre misses", mark(Kind::ellipse, {0, 0}, {100, 50}, 2), {50, 25}, 4, false},
      // band = (4 + 2) / 25 = 0.24 of the half-axis
      {"ellipse: inner edge of the band", mark(Kind::ellipse, {0, 0}, {100, 50}, 2), {50, 5.5}, 4, true},
      {"ellipse: inside the band", mark(Kind::ellipse, {0, 0}, {100, 50}, 2), {50, 7}, 4, false},
      {"ellipse: outer edge of the band", mark(Kind::ellipse, {0, 0}, {100, 50}, 2), {50, -5.5}, 4, true},
      // band = 0.25 / max(0.5, 1): a half-axis under 1 does not widen it
      {"ellipse: tiny one", mark(Kind::ellipse, {0, 0}, {1, 1}, 0), {0.5, 0.25}, 0.25, false},
      {"ellipse: zero width", mark(Kind::ellipse, {10, 0}, {10, 50}, 2), {10, 25}, 6, false},
      {"ellipse filled: centre hits", mark(Kind::ellipse, {0, 0}, {100, 50}, 2, true), {50, 25}, 4, true},
      {"pen: single point", mark(Kind::pen, {}, {}, 4, false, {{10, 10}}), {10, 17.9}, 6, true},
      {"pen: single point, too far", mark(Kind::pen, {}, {}, 4, false, {{10, 10}}), {10, 18.1}, 6, false},
      {"pen: no points uses start-end", mark(Kind::pen, {0, 0}, {100, 0}, 2), {50, 7}, 6, true},
      {"pen: second segment",
       mark(Kind::pen, {}, {}, 2, false, {{0, 0}, {10, 0}, {10, 100}}),
       {16, 90},
       6,
       true},
      {"highlighter: wide band",
       mark(Kind::highlighter, {}, {}, 2, false, {{0, 0}, {100, 0}}),
       {50, 12.9},
       6,
       true},
      {"highlighter: outside band",
       mark(Kind::highlighter, {}, {}, 2, false, {{0, 0}, {100, 0}}),
       {50, 13.1},
       6,
       false},
      {"highlighter: one point", mark(Kind::highlighter, {}, {}, 1, false, {{0, 0}}), {0, 13}, 6, true},
      {"counter: inside the grown badge", mark(Kind::counter, {50, 50}, {50, 50}), {70.9, 50}, 6, true},
      {"counter: half-open far edge", mark(Kind::counter, {50, 50}, {50, 50}), {71, 50}, 6, false},
      {"text: on the words", label, {labelBounds.midX(), labelBounds.midY()}, 0, true},
      {"text: beyond the tolerance", label, {labelBounds.maxX() + 6, labelBounds.midY()}, 6, false},
      {"spotlight: middle hits", mark(Kind::spotlight, {0, 0}, {100, 100}, 0), {50, 50}, 0, true},
      {"pixelate: outside misses", mark(Kind::pixelate, {0, 0}, {20, 20}, 0), {27, 10}, 6, false},
      {"magnifier: inside the lens", mark(Kind::magnifier, {0, 0}, {100, 40}, 2), {50, 20}, 6, true},
      {"magnifier: box corner misses", mark(Kind::magnifier, {0, 0}, {100, 40}, 2), {2, 2}, 6, false},
      {"blur: inside grown bounds", mark(Kind::blur, {0, 0}, {20, 20}, 0), {-5, 10}, 6, true},
  };
  // The ellipse rows compare distance from the centre, counted in half-axes, with 1. At y = 5.5
  // that is (25 - 5.5) / 25 = 0.78, off by 0.22 and within the 0.24 band; at y = 7 it is 0.72, off
  // by 0.28, a miss.
  for (const auto& c : cases) EXPECT_EQ(c.mark.hitTest(c.p, c.tolerance), c.hits) << c.what;
}

TEST(Annotation, JsonRoundTripAndKeys) {
  // Every optional field is set, so toJson has to write every key it knows.
  Annotation full(QUuid::createUuid(), Kind::pen, {1, 2}, Point{3, 4}, {{5, 6}, {7, 8}},
                  RGBA(0.1, 0.2, 0.3, 0.4), 3, true, QStringLiteral("t"), 18, 42, QStringLiteral("Email"),
                  tovi::TextStyle{}, true);
  const QJsonObject json = full.toJson();
  QStringList keys = json.keys();
  keys.sort();
  // These names are the stored format: renaming a required one would make fromJson refuse
  // documents saved earlier.
  EXPECT_EQ(
      keys.join(u' '),
      u"color end filled fontSize id kind lineWidth number points sensitiveLabel smart start text textStyle");
  EXPECT_EQ(Annotation::fromJson(json), full);
  EXPECT_EQ(reparsed(full), full);

  // The step number is a full 64-bit integer; the nil UUID is still a UUID.
  for (qint64 n :
       {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), qint64(1) << 53 | 1}) {
    // 2^53 + 1 is the first positive whole number a double cannot hold. A trip through double
    // would bring back 2^53 and fail the comparison.
    Annotation numbered = full;
    numbered.number = n;
    numbered.id = QUuid();
    EXPECT_EQ(reparsed(numbered), numbered) << n;
  }

  // Optional keys are left out when unset, not written as null or false, and their absence must
  // read back as the default.
  const Annotation bare = mark(Kind::arrow, {0, 0}, {10, 10});
  const QJsonObject bareJson = bare.toJson();
  EXPECT_FALSE(bareJson.contains(QStringLiteral("sensitiveLabel")));
  EXPECT_FALSE(bareJson.contains(QStringLiteral("textStyle")));
  EXPECT_FALSE(bareJson.contains(QStringLiteral("smart")));
  EXPECT_EQ(Annotation::fromJson(bareJson), bare);
}

TEST(Annotation, MalformedJsonIsAnErrorNeverACrash) {
  // A bare mark writes no optional keys, so removing any key of this object must make parsing
  // fail.
  const QJsonObject good = mark(Kind::arrow, {0, 0}, {10, 10}).toJson();
  std::vector<QJsonObject> bad;
  for (const QString& key : good.keys()) {
    QJsonObject missing = good;
    missing.remove(key);
    bad.push_back(missing);
    QJsonObject wrong = good;
    wrong.insert(key, QJsonValue(QStringLiteral("x")));
    // The string x is a valid text, so that variant is not an error. Wrong kinds get their own
    // cases below.
    if (key != QStringLiteral("text") && key != QStringLiteral("kind")) bad.push_back(wrong);
  }
  // Each variant starts again from the good object, so a single key is at fault and the refusal
  // can be put down to it.
  const auto with = [&](const char* key, const QJsonValue& value) {
    QJsonObject o = good;
    o.insert(QLatin1String(key), value);
    bad.push_back(o);
  };
  with("kind", QStringLiteral("laser"));
  with("kind", 3);
  with("id", QStringLiteral("not-a-uuid"));
  // A point is exactly two numbers: one number, three numbers or a string is refused.
  with("points", QJsonArray{QJsonArray{1}});
  with("points", QJsonArray{QStringLiteral("1,2")});
  with("start", QJsonArray{1, 2, 3});
  with("color", QJsonObject{{QStringLiteral("red"), 1}});
  with("textStyle", QJsonObject{{QStringLiteral("font"), QStringLiteral("classic")}});
  with("textStyle", QStringLiteral("classic"));
  with("sensitiveLabel", 7);
  with("smart", 1);
  // The number must be whole and fit qint64. 1.5 is refused, not rounded, and the range has to be
  // checked before converting, since C++ leaves an out-of-range double to integer conversion
  // undefined.
  with("number", 1.5);
  with("number", 1e30);
  with("number", 9223372036854775808.0);  // 2^63, one past the largest
  for (const QJsonObject& o : bad) {
    EXPECT_EQ(Annotation::fromJson(o), std::nullopt)
        << QJsonDocument(o).toJson(QJsonDocument::Compact).constData();
  }
}
