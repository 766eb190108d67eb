#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/Imaging/TextLayout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using tovi::Annotation;
using tovi::Point;
using tovi::Rect;
using tovi::RGBA;
using Kind = Annotation::Kind;

namespace {

Annotation mark(Kind kind, Point start, Point end, double lineWidth = 2, bool filled = false,
                std::vector<Point> points = {}) {
  return Annotation(QUuid::createUuid(), kind, start, end, std::move(points), RGBA::Red(), lineWidth, filled,
                    QString(), 24, 0);
}

}  // namespace

TEST(Annotation, KindsAndDefaults) {
  const auto kinds = tovi::allCases<Kind>();
  ASSERT_EQ(kinds.size(), 12u);
  int boxed = 0;
  for (Kind k : kinds) boxed += Annotation::isBoxed(k);
  EXPECT_EQ(boxed, 6);
  EXPECT_TRUE(Annotation::isRedaction(Kind::blur));
  EXPECT_TRUE(Annotation::isRedaction(Kind::pixelate));
  EXPECT_FALSE(Annotation::isRedaction(Kind::spotlight));
  EXPECT_EQ(tovi::fromRawValue<Kind>(u"Arrow"), std::nullopt);

  const Annotation text(QUuid::createUuid(), Kind::text, {5, 5}, std::nullopt, {}, RGBA::Black(), 2, false,
                        QStringLiteral("hi"), 20, 0);
  EXPECT_EQ(text.end, text.start);
  EXPECT_EQ(text.style().background, tovi::TextStyle::Background::glow);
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
  EXPECT_EQ(lens.rect(), Rect(20, 10, 80, 40));
  EXPECT_EQ(lens.magnifierCircle(), Rect(40, 10, 40, 40));
  Annotation counter = mark(Kind::counter, {50, 50}, {50, 50});
  counter.fontSize = 10;
  EXPECT_EQ(counter.counterDiameter(), 20);
  counter.fontSize = 40;
  EXPECT_EQ(counter.counterDiameter(), 50);
  EXPECT_EQ(mark(Kind::highlighter, {}, {}, 2).highlighterWidth(), 14);
  EXPECT_EQ(mark(Kind::highlighter, {}, {}, 5).highlighterWidth(), 20);

  const Annotation pen = mark(Kind::pen, {1, 1}, {2, 2}, 2, false, {{10, 10}, {20, 30}});
  const Annotation moved = pen.offset({5, -5});
  EXPECT_EQ(moved.id, pen.id);
  EXPECT_EQ(moved.start, (Point{6, -4}));
  EXPECT_EQ(moved.points, (std::vector<Point>{{15, 5}, {25, 25}}));
}

TEST(Annotation, BoundsPerKind) {
  Annotation counter = mark(Kind::counter, {50, 50}, {90, 90}, 4);
  counter.fontSize = 40;
  const struct {
    Annotation mark;
    Rect expected;
  } cases[] = {
      {mark(Kind::arrow, {0, 0}, {100, 50}, 2), Rect(-16, -16, 132, 82)},
      {mark(Kind::line, {100, 50}, {0, 0}, 0), Rect(-10, -10, 120, 70)},
      {mark(Kind::rectangle, {10, 10}, {30, 40}, 3), Rect(7, 7, 26, 36)},
      {mark(Kind::blur, {10, 10}, {30, 40}, 3), Rect(7, 7, 26, 36)},
      {mark(Kind::spotlight, {10, 10}, {30, 40}, 0), Rect(10, 10, 20, 30)},
      {mark(Kind::magnifier, {0, 0}, {100, 40}, 3), Rect(24, -6, 52, 52)},
      {counter, Rect(25, 25, 50, 50)},
      {mark(Kind::pen, {0, 0}, {0, 0}, 4, false, {{10, 10}, {30, 20}, {20, 40}}), Rect(6, 6, 28, 38)},
      {mark(Kind::highlighter, {0, 0}, {0, 0}, 2, false, {{10, 10}, {30, 20}}), Rect(-4, -4, 48, 38)},
      // No points: start and end stand in.
      {mark(Kind::pen, {10, 10}, {20, 20}, 1), Rect(9, 9, 12, 12)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.mark.bounds(), c.expected) << qPrintable(tovi::rawValue(c.mark.kind));
  }
}

TEST(Annotation, TextBoundsPadByBackdrop) {
  Annotation text(QUuid::createUuid(), Kind::text, {10, 20}, std::nullopt, {}, RGBA::Black(), 2, false,
                  QString(), 20, 0);
  // Empty text is measured as one space.
  const tovi::Size space = tovi::TextLayout::size(QStringLiteral(" "), 20, text.style());
  EXPECT_EQ(text.bounds(), Rect(10 - 3, 20 - 3, space.width + 6, space.height + 6));  // glow: 0.15 fs
  text.filled = true;
  const tovi::Size pad = tovi::TextLayout::highlightPadding(20);
  EXPECT_EQ(text.bounds(), Rect(10 - pad.width, 20 - pad.height, space.width + 2 * pad.width,
                                space.height + 2 * pad.height));
  tovi::TextStyle plain;
  text.textStyle = plain;
  EXPECT_EQ(text.bounds(), Rect(8, 18, space.width + 4, space.height + 4));
}

TEST(Annotation, HitTestTable) {
  Annotation filledRect = mark(Kind::rectangle, {0, 0}, {100, 100}, 2, true);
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
      {"rectangle: outside the tolerance", mark(Kind::rectangle, {0, 0}, {100, 100}, 2), {-6.1, 50}, 6, false},
      {"rectangle: tiny one hits inside", mark(Kind::rectangle, {0, 0}, {10, 10}, 2), {5, 5}, 6, true},
      {"rectangle filled: middle hits", filledRect, {50, 50}, 6, true},
      {"rectangle filled: half-open far edge", filledRect, {108, 50}, 6, false},
      {"rectangle filled: near edge", filledRect, {-8, 50}, 6, true},
      {"ellipse: on the curve", mark(Kind::ellipse, {0, 0}, {100, 50}, 2), {50, 0}, 4, true},
      {"ellipse: centre misses", mark(Kind::ellipse, {0, 0}, {100, 50}, 2), {50, 25}, 4, false},
      {"ellipse: zero width", mark(Kind::ellipse, {10, 0}, {10, 50}, 2), {10, 25}, 6, false},
      {"ellipse filled: centre hits", mark(Kind::ellipse, {0, 0}, {100, 50}, 2, true), {50, 25}, 4, true},
      {"pen: single point", mark(Kind::pen, {}, {}, 4, false, {{10, 10}}), {10, 17.9}, 6, true},
      {"pen: single point, too far", mark(Kind::pen, {}, {}, 4, false, {{10, 10}}), {10, 18.1}, 6, false},
      {"pen: no points uses start-end", mark(Kind::pen, {0, 0}, {100, 0}, 2), {50, 7}, 6, true},
      {"pen: second segment", mark(Kind::pen, {}, {}, 2, false, {{0, 0}, {10, 0}, {10, 100}}), {16, 90}, 6, true},
      {"highlighter: wide band", mark(Kind::highlighter, {}, {}, 2, false, {{0, 0}, {100, 0}}), {50, 12.9}, 6, true},
      {"highlighter: outside band", mark(Kind::highlighter, {}, {}, 2, false, {{0, 0}, {100, 0}}), {50, 13.1}, 6, false},
      {"magnifier: inside the lens", mark(Kind::magnifier, {0, 0}, {100, 40}, 2), {50, 20}, 6, true},
      {"magnifier: box corner misses", mark(Kind::magnifier, {0, 0}, {100, 40}, 2), {2, 2}, 6, false},
      {"blur: inside grown bounds", mark(Kind::blur, {0, 0}, {20, 20}, 0), {-5, 10}, 6, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.mark.hitTest(c.p, c.tolerance), c.hits) << c.what;
}

TEST(Annotation, JsonRoundTripAndKeys) {
  Annotation full(QUuid::createUuid(), Kind::pen, {1, 2}, Point{3, 4}, {{5, 6}, {7, 8}}, RGBA(0.1, 0.2, 0.3, 0.4), 3,
                  true, QStringLiteral("t"), 18, 42, QStringLiteral("Email"), tovi::TextStyle{}, true);
  const QJsonObject json = full.toJson();
  EXPECT_EQ(json.keys().size(), 14);
  EXPECT_EQ(Annotation::fromJson(json), full);

  const Annotation bare = mark(Kind::arrow, {0, 0}, {10, 10});
  const QJsonObject bareJson = bare.toJson();
  EXPECT_FALSE(bareJson.contains(QStringLiteral("sensitiveLabel")));
  EXPECT_FALSE(bareJson.contains(QStringLiteral("textStyle")));
  EXPECT_FALSE(bareJson.contains(QStringLiteral("smart")));
  EXPECT_EQ(Annotation::fromJson(bareJson), bare);
}

TEST(Annotation, MalformedJsonIsAnErrorNeverACrash) {
  const QJsonObject good = mark(Kind::arrow, {0, 0}, {10, 10}).toJson();
  std::vector<QJsonObject> bad;
  for (const QString& key : good.keys()) {
    QJsonObject missing = good;
    missing.remove(key);
    bad.push_back(missing);
    QJsonObject wrong = good;
    wrong.insert(key, QJsonValue(QStringLiteral("x")));
    if (key != QStringLiteral("text") && key != QStringLiteral("kind")) bad.push_back(wrong);
  }
  QJsonObject unknownKind = good;
  unknownKind.insert(QStringLiteral("kind"), QStringLiteral("laser"));
  QJsonObject badPoint = good;
  badPoint.insert(QStringLiteral("points"), QJsonArray{QJsonArray{1}});
  QJsonObject badStyle = good;
  badStyle.insert(QStringLiteral("textStyle"), QJsonObject{{QStringLiteral("font"), QStringLiteral("classic")}});
  QJsonObject fractionalNumber = good;
  fractionalNumber.insert(QStringLiteral("number"), 1.5);
  for (const QJsonObject& o : {unknownKind, badPoint, badStyle, fractionalNumber}) bad.push_back(o);
  for (const QJsonObject& o : bad) {
    EXPECT_EQ(Annotation::fromJson(o), std::nullopt) << QJsonDocument(o).toJson(QJsonDocument::Compact).constData();
  }
}
