#include "ToviKit/Annotation/AnnotationRenderer.h"
#include "ToviKit/Imaging/ImageOps.h"

#include "Support/ReferencePicture.h"

#include <gtest/gtest.h>
#include <QColorSpace>
#include <QFont>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

using tovi::Annotation;
using tovi::AnnotationRenderer;
using tovi::EditorDocument;
using tovi::Point;
using tovi::Rect;
using tovi::RGBA;
using Kind = Annotation::Kind;

namespace {

Annotation mark(Kind kind, Point start, Point end, RGBA color = RGBA::Red(), double lineWidth = 4,
                std::vector<Point> points = {}) {
  return Annotation(QUuid::createUuid(), kind, start, end, std::move(points), color, lineWidth, false,
                    QString(), 24, 0);
}

QImage solid(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  image.setColorSpace(QColorSpace::SRgb);
  return image;
}

EditorDocument documentOf(std::vector<Annotation> marks) {
  EditorDocument document;
  document.annotations = std::move(marks);
  return document;
}

bool sameBytes(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.format() != b.format()) return false;
  for (int y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0) return false;
  }
  return true;
}

// How far a pixel is from white, summed over the channels.
int darkness(QRgb pixel) { return 3 * 255 - qRed(pixel) - qGreen(pixel) - qBlue(pixel); }

bool isRed(QRgb pixel) { return qRed(pixel) - qGreen(pixel) > 150; }

struct Vertex {
  QPainterPath::ElementType type;
  double x;
  double y;
};

void expectElements(const QPainterPath& path, const std::vector<Vertex>& expected) {
  ASSERT_EQ(size_t(path.elementCount()), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const QPainterPath::Element e = path.elementAt(int(i));
    EXPECT_EQ(e.type, expected[i].type) << "element " << i;
    EXPECT_NEAR(e.x, expected[i].x, 1e-9) << "element " << i;
    EXPECT_NEAR(e.y, expected[i].y, 1e-9) << "element " << i;
  }
}

constexpr auto moveTo = QPainterPath::MoveToElement;
constexpr auto lineTo = QPainterPath::LineToElement;
constexpr auto curveTo = QPainterPath::CurveToElement;
constexpr auto curveData = QPainterPath::CurveToDataElement;

// A small screen-like capture.
QImage screenLike() {
  QImage base = solid(640, 400, QColor(246, 247, 250));
  QPainter painter(&base);
  painter.fillRect(0, 0, 640, 36, QColor(52, 58, 70));
  painter.fillRect(24, 60, 260, 140, QColor(225, 231, 242));
  painter.setPen(QColor(40, 40, 40));
  painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
  for (int i = 0; i < 9; ++i)
    painter.drawText(330, 80 + 26 * i, QStringLiteral("Line of captured text %1").arg(i));
  return base;
}

// Red and green give each pixel's column and row, so every pixel differs from every
// other; blue is noise, which blurring and pixelating visibly change.
QImage numbered(int width, int height) {
  QRandomGenerator random(11);
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.setColorSpace(QColorSpace::SRgb);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x, y, random.bounded(256)));
  }
  return image;
}

// The whole-image copies a renderer asks for, counted, with the copies the real
// operations made, and failures on request.
struct CopyLog {
  int blurs = 0;
  int pixelations = 0;
  int canvases = 0;
  bool failCopies = false;
  bool failCanvas = false;
  std::optional<QImage> blurred;
  std::optional<QImage> pixelated;

  AnnotationRenderer::CopyMakers makers() {
    const AnnotationRenderer::CopyMakers real = AnnotationRenderer::defaultCopyMakers();
    return {[this, real](const QImage& image, double radius) -> std::optional<QImage> {
              ++blurs;
              if (failCopies) return std::nullopt;
              return blurred = real.blurred(image, radius);
            },
            [this, real](const QImage& image, double block) -> std::optional<QImage> {
              ++pixelations;
              if (failCopies) return std::nullopt;
              return pixelated = real.pixelated(image, block);
            },
            [this, real](int width, int height) -> std::optional<QImage> {
              ++canvases;
              if (failCanvas) return std::nullopt;
              return real.canvas(width, height);
            }};
  }
};

// Runs the document pass into a fresh bitmap.
QImage drawn(AnnotationRenderer& renderer, const EditorDocument& document,
             const std::optional<QUuid>& hiding = std::nullopt) {
  QImage canvas = *AnnotationRenderer::topLeftContext(renderer.base().width(), renderer.base().height());
  QPainter painter(&canvas);
  renderer.draw(document, painter, hiding);
  painter.end();
  return canvas;
}

// Pixels of `picture` that do not come from `inside` within `area` shrunk by `inset`, or
// from `outside` beyond it grown by one pixel (the margins step over rounded corners and
// antialiased edges).
int strayPixels(const QImage& picture, const QRect& area, int inset, const QImage& inside,
                const QImage& outside) {
  int stray = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (area.adjusted(inset, inset, -inset, -inset).contains(x, y)) {
        stray += picture.pixel(x, y) != inside.pixel(x, y);
      } else if (!area.adjusted(-1, -1, 1, 1).contains(x, y)) {
        stray += picture.pixel(x, y) != outside.pixel(x, y);
      }
    }
  }
  return stray;
}

// Every kind of mark, every text backdrop, both pens and counters of one and two digits,
// framed on a background; the magnifier lies over the blurred and the pixelated lines.
EditorDocument everyKind() {
  auto text = [&](Point at, const char* words, RGBA color, tovi::TextStyle::Background background) {
    Annotation a = mark(Kind::text, at, at, color);
    a.text = QString::fromUtf8(words);
    a.fontSize = 20;
    a.textStyle = tovi::TextStyle{};
    a.textStyle->background = background;
    return a;
  };
  auto counter = [&](Point at, qint64 n, RGBA color) {
    Annotation a = mark(Kind::counter, at, at, color);
    a.number = n;
    return a;
  };
  Annotation filledBox = mark(Kind::rectangle, {40, 230}, {140, 290}, RGBA::Green());
  filledBox.filled = true;
  Annotation filledEllipse = mark(Kind::ellipse, {160, 230}, {260, 290}, RGBA::Purple());
  filledEllipse.filled = true;
  Annotation smartPen = mark(Kind::pen, {}, {}, RGBA::Blue(), 6);
  Annotation pen = mark(Kind::pen, {}, {}, RGBA::Orange(), 5);
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0;
    smartPen.points.push_back({300 + 180 * t, 340 + 30 * std::sin(t * 6.3)});
    pen.points.push_back({40 + 200 * t + 6 * std::sin(i * 1.7), 330 + 40 * t * t});
  }
  smartPen.smart = true;
  EditorDocument document = documentOf({
      mark(Kind::blur, {326, 246}, {470, 270}),
      mark(Kind::pixelate, {326, 272}, {470, 296}),
      mark(Kind::highlighter, {}, {}, RGBA::Yellow(), 4, {{326, 98}, {520, 98}}),
      mark(Kind::arrow, {180, 180}, {320, 110}, RGBA::Red(), 6),
      mark(Kind::line, {40, 210}, {260, 210}, RGBA::Black(), 3),
      mark(Kind::rectangle, {320, 120}, {560, 170}, RGBA::Red(), 4),
      mark(Kind::ellipse, {330, 180}, {540, 250}, RGBA::Blue(), 4),
      filledBox,
      filledEllipse,
      pen,
      smartPen,
      text({40, 140}, "none", RGBA::Red(), tovi::TextStyle::Background::none),
      text({120, 140}, "glow", RGBA::Red(), tovi::TextStyle::Background::glow),
      text({200, 140}, "solid", RGBA::Yellow(), tovi::TextStyle::Background::solid),
      text({500, 300}, "translucent\nand two lines", RGBA::Blue(), tovi::TextStyle::Background::translucent),
      counter({560, 60}, 1, RGBA::Red()),
      counter({600, 60}, 2, RGBA::Yellow()),
      counter({600, 110}, 10, RGBA::Blue()),
      mark(Kind::magnifier, {420, 236}, {490, 306}),
      mark(Kind::spotlight, {20, 50}, {300, 300}),
  });
  document.background = tovi::BackgroundStyle{tovi::BackgroundStyle::Preset::dusk, 0.05, 10, true,
                                              tovi::BackgroundStyle::Aspect::automatic};
  return document;
}

}  // namespace

TEST(AnnotationRenderer, ArrowOutline) {
  const QPainterPath arrow = AnnotationRenderer::arrowPath({0, 0}, {100, 0}, 4);
  EXPECT_EQ(arrow.fillRule(), Qt::WindingFill);
  expectElements(arrow, {{moveTo, 0, 0.8},
                         {lineTo, 77.2, 2.2},
                         {lineTo, 77.2, 12.4},
                         {lineTo, 100, 0},
                         {lineTo, 77.2, -12.4},
                         {lineTo, 77.2, -2.2},
                         {lineTo, 0, -0.8},
                         {lineTo, 0, 0.8}});
  // A short arrow's head is capped at 0.6 of its length.
  expectElements(AnnotationRenderer::arrowPath({0, 0}, {20, 0}, 4), {{moveTo, 0, 0.8},
                                                                     {lineTo, 8, 2.2},
                                                                     {lineTo, 8, 12.4},
                                                                     {lineTo, 20, 0},
                                                                     {lineTo, 8, -12.4},
                                                                     {lineTo, 8, -2.2},
                                                                     {lineTo, 0, -0.8},
                                                                     {lineTo, 0, 0.8}});
  // Pointing down, the normal points to negative x.
  const QPainterPath down = AnnotationRenderer::arrowPath({0, 0}, {0, 100}, 4);
  EXPECT_NEAR(down.elementAt(0).x, -0.8, 1e-9);
  EXPECT_NEAR(down.elementAt(3).y, 100, 1e-9);

  EXPECT_TRUE(AnnotationRenderer::arrowPath({0, 0}, {0.3, 0.4}, 4).isEmpty());  // exactly 0.5 apart
  EXPECT_TRUE(AnnotationRenderer::arrowPath({5, 5}, {5, 5}, 4).isEmpty());
  EXPECT_FALSE(AnnotationRenderer::arrowPath({0, 0}, {0.31, 0.4}, 4).isEmpty());
}

TEST(AnnotationRenderer, SmoothPathElements) {
  EXPECT_EQ(AnnotationRenderer::smoothPath({}).elementCount(), 0);
  // A line from a point to itself: a path keeps only the point, and strokes draw it as a dot.
  expectElements(AnnotationRenderer::smoothPath({{3, 4}}), {{moveTo, 3, 4}});
  expectElements(AnnotationRenderer::smoothPath({{0, 0}, {10, 5}}), {{moveTo, 0, 0}, {lineTo, 10, 5}});
  // Quadratic curves through the inner points to the midpoints, held as cubics whose
  // controls lie two thirds of the way to the quadratic control.
  expectElements(AnnotationRenderer::smoothPath({{0, 0}, {30, 0}, {30, 30}, {0, 30}}), {{moveTo, 0, 0},
                                                                                        {curveTo, 20, 0},
                                                                                        {curveData, 30, 5},
                                                                                        {curveData, 30, 15},
                                                                                        {curveTo, 30, 25},
                                                                                        {curveData, 25, 30},
                                                                                        {curveData, 15, 30},
                                                                                        {lineTo, 0, 30}});
}

TEST(AnnotationRenderer, EmptyDocumentGivesTheBaseBackExactly) {
  QRandomGenerator random(7);
  QImage base(64, 48, QImage::Format_ARGB32_Premultiplied);
  base.setColorSpace(QColorSpace::SRgb);
  for (int y = 0; y < base.height(); ++y) {
    for (int x = 0; x < base.width(); ++x) {
      const int a = random.bounded(256);
      base.setPixel(x, y, qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a));
    }
  }
  AnnotationRenderer renderer(base, 2);
  const std::optional<QImage> picture = renderer.final(EditorDocument{});
  ASSERT_TRUE(picture);
  EXPECT_TRUE(sameBytes(*picture, base));

  // A mark left out, one too short to draw, an empty text over a solid box and a shape
  // with neither width nor height all leave nothing behind.
  Annotation arrow = mark(Kind::arrow, {5, 5}, {40, 30});
  Annotation blank = mark(Kind::text, {10, 10}, {10, 10});
  blank.filled = true;
  const EditorDocument nothingShown = documentOf(
      {arrow, mark(Kind::arrow, {5, 5}, {5.3, 5.3}), blank, mark(Kind::rectangle, {9, 9}, {9, 9})});
  const std::optional<QImage> canvas = AnnotationRenderer::topLeftContext(base.width(), base.height());
  ASSERT_TRUE(canvas);
  QImage drawn = *canvas;
  QPainter painter(&drawn);
  renderer.draw(nothingShown, painter, arrow.id);
  painter.end();
  EXPECT_TRUE(sameBytes(drawn, base));
  // An opaque base of another format comes back as the same colours.
  const QImage grab = solid(10, 10, QColor(20, 40, 60)).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(AnnotationRenderer(grab, 1).final(EditorDocument{})->pixel(5, 5), qRgb(20, 40, 60));
}

TEST(AnnotationRenderer, NoPictureOfABaseThatCannotBeConverted) {
  // One bit per pixel fits; at 32 bits a row would pass the largest a bitmap row may be.
  QImage tooWide(70'000'000, 1, QImage::Format_Mono);
  ASSERT_FALSE(tooWide.isNull());
  tooWide.fill(0);
  AnnotationRenderer renderer(tooWide, 1);
  EXPECT_FALSE(renderer.flattened(EditorDocument{}));
  EXPECT_FALSE(renderer.final(documentOf({mark(Kind::arrow, {5, 0}, {40, 0})})));
  EXPECT_FALSE(AnnotationRenderer(QImage(), 1).flattened(EditorDocument{}));
}

TEST(AnnotationRenderer, CropAndBackground) {
  QImage base(100, 100, QImage::Format_ARGB32_Premultiplied);
  base.setColorSpace(QColorSpace::SRgb);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) base.setPixel(x, y, qRgb(x, y, 128));
  }
  AnnotationRenderer renderer(base, 1);
  EditorDocument document;
  document.crop = Rect(10.4, 10.6, 20.2, 20.2);
  const std::optional<QImage> cropped = renderer.final(document);
  ASSERT_TRUE(cropped);
  EXPECT_EQ(cropped->size(), QSize(21, 21));
  EXPECT_EQ(cropped->pixel(0, 0), qRgb(10, 10, 128));
  EXPECT_EQ(cropped->pixel(20, 20), qRgb(30, 30, 128));

  for (const Rect& outside : {Rect(200, 200, 50, 50), Rect(-30, 10, 20, 20), Rect(100, 0, 5, 100)}) {
    document.crop = outside;
    EXPECT_EQ(renderer.final(document)->size(), QSize(100, 100));
  }

  // Framed after cropping: pad = round(21 x 0.1) = 2 on every side.
  document.crop = Rect(10.4, 10.6, 20.2, 20.2);
  document.background = tovi::BackgroundStyle{tovi::BackgroundStyle::Preset::ocean, 0.1, 0, false,
                                              tovi::BackgroundStyle::Aspect::automatic};
  const std::optional<QImage> framed = renderer.final(document);
  ASSERT_TRUE(framed);
  EXPECT_EQ(framed->size(), QSize(25, 25));
  EXPECT_EQ(framed->pixel(2, 2), qRgb(10, 10, 128));
  EXPECT_NE(framed->pixel(0, 0), qRgb(10, 10, 128));
  document.crop.reset();
  EXPECT_EQ(renderer.final(document)->size(), QSize(120, 120));
}

TEST(AnnotationRenderer, ShadowFallsBelowTheMark) {
  const QImage base = solid(100, 100, Qt::white);
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    Annotation box = mark(Kind::rectangle, {20, 30}, {80, 60}, RGBA::Blue());
    box.filled = true;
    const QImage picture = *AnnotationRenderer(base, scale).flattened(documentOf({box}));
    EXPECT_EQ(picture.pixel(50, 45), RGBA::Blue().qColor().rgb());
    // As far below the bottom edge as above the top one, the shadow is darker.
    const int below = darkness(picture.pixel(50, 61));
    const int above = darkness(picture.pixel(50, 28));
    EXPECT_GT(below, 30);
    EXPECT_GT(below, above + 15);
  }
  // A pixel scale under 1 counts as 1.
  EXPECT_EQ(AnnotationRenderer(base, 0.25).pixelScale(), 1);
}

TEST(AnnotationRenderer, HighlighterMultipliesAtFixedAlpha) {
  const QImage base = solid(100, 60, QColor(200, 100, 50));
  for (const double alpha : {1.0, 0.2}) {
    Annotation highlight = mark(Kind::highlighter, {}, {}, RGBA(1, 0.8, 0, alpha), 2, {{10, 30}, {90, 30}});
    const QImage picture = *AnnotationRenderer(base, 2).flattened(documentOf({highlight}));
    // base x (0.45 x colour + 0.55), whatever the colour's own alpha, and no shadow.
    const QRgb inside = picture.pixel(50, 30);
    EXPECT_NEAR(qRed(inside), 200, 2);
    EXPECT_NEAR(qGreen(inside), 91, 2);
    EXPECT_NEAR(qBlue(inside), 27.5, 2);
    EXPECT_EQ(picture.pixel(50, 39), qRgb(200, 100, 50));  // width 14: 7 each side
    EXPECT_EQ(picture.pixel(50, 20), qRgb(200, 100, 50));
    EXPECT_EQ(picture.pixel(5, 30), qRgb(200, 100, 50));  // butt caps
  }
  // One point with butt caps draws nothing.
  const Annotation dot = mark(Kind::highlighter, {}, {}, RGBA::Yellow(), 2, {{50, 30}});
  EXPECT_TRUE(sameBytes(*AnnotationRenderer(base, 1).flattened(documentOf({dot})), base));
}

TEST(AnnotationRenderer, APenPointIsARoundDot) {
  const QImage base = solid(100, 100, Qt::white);
  Annotation smart = mark(Kind::pen, {}, {}, RGBA::Red(), 20, {{50, 50}});
  smart.smart = true;
  const Annotation cases[] = {
      mark(Kind::pen, {}, {}, RGBA::Red(), 20, {{50, 50}}),
      mark(Kind::pen, {50, 50}, {50, 50}, RGBA::Red(), 20),  // no points: start to end
      mark(Kind::line, {50, 50}, {50, 50}, RGBA::Red(), 20),
      smart,
  };
  for (const Annotation& dot : cases) {
    SCOPED_TRACE(qPrintable(tovi::rawValue(dot.kind)));
    const QImage picture = *AnnotationRenderer(base, 1).flattened(documentOf({dot}));
    for (const QPoint p : {QPoint(50, 50), QPoint(42, 50), QPoint(57, 50), QPoint(50, 42), QPoint(50, 57)}) {
      EXPECT_TRUE(isRed(picture.pixel(p))) << p.x() << "," << p.y();
    }
    // Inside the dot's square, outside its circle.
    EXPECT_FALSE(isRed(picture.pixel(42, 42)));
    EXPECT_FALSE(isRed(picture.pixel(58, 58)));
    EXPECT_FALSE(isRed(picture.pixel(50, 62)));
  }
}

TEST(AnnotationRenderer, CounterBadgeRingAndLabel) {
  const QImage base = solid(120, 120, Qt::black);
  // The ink of the label: how many rows inside the ring hold a light pixel.
  const auto labelRows = [](const QImage& picture) {
    int rows = 0;
    for (int y = 44; y <= 76; ++y) {
      bool ink = false;
      for (int x = 48; x <= 72; ++x)
        ink |= qGreen(picture.pixel(x, y)) > 200 && qRed(picture.pixel(x, y)) > 200;
      rows += ink;
    }
    return rows;
  };
  Annotation counter = mark(Kind::counter, {60, 60}, {60, 60}, RGBA::Blue());
  counter.fontSize = 40;  // diameter 50
  counter.number = 9;
  const QImage nine = *AnnotationRenderer(base, 1).flattened(documentOf({counter}));
  const QColor blue = RGBA::Blue().qColor();
  EXPECT_EQ(nine.pixel(40, 60), blue.rgb());  // the disc, beside the label
  EXPECT_GT(qRed(nine.pixel(36, 60)), 200);   // the white ring, 23.5 from the centre
  EXPECT_GT(qRed(nine.pixel(83, 60)), 200);
  EXPECT_EQ(nine.pixel(60, 60 + 28), qRgb(0, 0, 0));  // outside the badge, above its shadow
  const int nineRows = labelRows(nine);
  EXPECT_GT(nineRows, 12);

  // Two characters take a smaller font: 0.48 instead of 0.56 of the diameter.
  counter.number = 10;
  const int tenRows = labelRows(*AnnotationRenderer(base, 1).flattened(documentOf({counter})));
  EXPECT_GT(tenRows, 8);
  EXPECT_LT(tenRows, nineRows - 1);

  // A light badge takes a black label.
  counter.color = RGBA::Yellow();
  const QImage yellow = *AnnotationRenderer(base, 1).flattened(documentOf({counter}));
  int dark = 0;
  for (int x = 50; x <= 70; ++x) dark += qRed(yellow.pixel(x, 60)) < 60;
  EXPECT_GT(dark, 2);
}

TEST(AnnotationRenderer, TextBackdrops) {
  const QImage base = solid(200, 60, QColor(128, 128, 128));
  Annotation text = mark(Kind::text, {20, 15}, {20, 15}, RGBA::Red());
  text.text = QStringLiteral("WWWW");
  // The solid box is the mark's colour, its words white on red; no box is drawn otherwise.
  text.filled = true;
  const QImage solidBox = *AnnotationRenderer(base, 1).flattened(documentOf({text}));
  text.filled = false;
  const QImage glowing = *AnnotationRenderer(base, 1).flattened(documentOf({text}));
  const Rect box = text.bounds();
  const QPoint corner(int(box.minX()) + 10, int(box.minY()) + 4);
  EXPECT_TRUE(isRed(solidBox.pixel(corner)));
  EXPECT_FALSE(isRed(glowing.pixel(corner)));
  int white = 0;
  int red = 0;
  for (int x = 20; x < 120; ++x) {
    white += qGreen(solidBox.pixel(x, 30)) > 200;
    red += isRed(glowing.pixel(x, 30));
  }
  EXPECT_GT(white, 10);
  EXPECT_GT(red, 10);
  // A red mark glows white around its letters.
  int light = 0;
  for (int x = 0; x < 200; ++x) light += qGreen(glowing.pixel(x, 30)) > 150;
  EXPECT_GT(light, 5);
}

// One document holding every kind, as the reference every-annotation-kind.png shows it.
TEST(AnnotationRenderer, EveryKindSheet) {
  const EditorDocument document = everyKind();
  ASSERT_EQ(document.annotations.size(), tovi::allCases<Kind>().size() + 8);
  const std::optional<QImage> picture = AnnotationRenderer(screenLike(), 1).final(document);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), QSize(640 + 64, 400 + 64));
  EXPECT_TRUE(tovi::test::matchesReferencePicture(*picture, QStringLiteral("every-annotation-kind")));
}

// Thumbnails and history pictures are rendered off the main thread, each by a renderer of
// its own: several at once draw what one draws alone.
TEST(AnnotationRenderer, RenderersOnSeveralThreadsAgree) {
  const QImage base = screenLike();
  const EditorDocument document = everyKind();
  const QImage alone = *AnnotationRenderer(base, 2).final(document);
  std::vector<std::optional<QImage>> pictures(4);
  std::vector<std::thread> threads;
  for (auto& picture : pictures) {
    threads.emplace_back([&] { picture = AnnotationRenderer(base, 2).final(document); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& picture : pictures) {
    ASSERT_TRUE(picture);
    EXPECT_TRUE(sameBytes(*picture, alone));
  }
}

TEST(AnnotationRenderer, RedactionsShowTheirCopyInsideTheirRectangle) {
  const QImage base = numbered(120, 90);
  struct Case {
    Kind kind;
    double scale;
    Point start;
    Point end;
    QRect shown;  // the rectangle clipped to the image
  };
  const Case cases[] = {
      {Kind::blur, 1, {20, 15}, {70, 55}, QRect(20, 15, 50, 40)},
      {Kind::pixelate, 2, {70, 55}, {20, 15}, QRect(20, 15, 50, 40)},  // corners either way round
      {Kind::blur, 2, {-40, 30}, {30, 200}, QRect(0, 30, 30, 60)},     // half outside
      {Kind::pixelate, 1, {100, -10}, {200, 40}, QRect(100, 0, 20, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qPrintable(QStringLiteral("%1 at scale %2").arg(tovi::rawValue(c.kind)).arg(c.scale)));
    CopyLog log;
    AnnotationRenderer renderer(base, c.scale, log.makers());
    const QImage picture = *renderer.flattened(documentOf({mark(c.kind, c.start, c.end)}));
    const std::optional<QImage>& copy = c.kind == Kind::blur ? log.blurred : log.pixelated;
    ASSERT_TRUE(copy);
    // The copy is of the whole image at 9 x the pixel scale: it matches the operation's own.
    const QImage expected = c.kind == Kind::blur ? *tovi::ImageOps::blurred(base, 9 * c.scale)
                                                 : *tovi::ImageOps::pixelated(base, 9 * c.scale);
    EXPECT_TRUE(sameBytes(*copy, expected));
    EXPECT_EQ(strayPixels(picture, c.shown, int(4 * c.scale) + 1, *copy, base), 0);
    // The copy shows right up to the edges of the clipped rectangle.
    const QPoint middle = c.shown.center();
    EXPECT_EQ(picture.pixel(c.shown.left(), middle.y()), copy->pixel(c.shown.left(), middle.y()));
    EXPECT_EQ(picture.pixel(middle.x(), c.shown.bottom()), copy->pixel(middle.x(), c.shown.bottom()));
    // Rounded: the very corner is left as it was.
    EXPECT_EQ(picture.pixel(c.shown.topLeft()), base.pixel(c.shown.topLeft()));
  }

  // A rectangle wholly outside draws nothing and makes no copy.
  CopyLog log;
  AnnotationRenderer renderer(base, 1, log.makers());
  const QImage untouched = *renderer.flattened(
      documentOf({mark(Kind::blur, {130, 10}, {180, 60}), mark(Kind::pixelate, {-30, -30}, {0, 50})}));
  EXPECT_TRUE(sameBytes(untouched, base));
  EXPECT_EQ(log.blurs + log.pixelations, 0);
}

// A redaction whose copy cannot be made must still hide what lies under it.
TEST(AnnotationRenderer, RedactionFailsClosed) {
  const QImage base = numbered(120, 90);
  const QRect area(20, 15, 50, 40);
  for (const Kind kind : {Kind::blur, Kind::pixelate}) {
    SCOPED_TRACE(qPrintable(tovi::rawValue(kind)));
    CopyLog log;
    log.failCopies = true;
    AnnotationRenderer renderer(base, 1, log.makers());
    const Annotation redaction = mark(kind, {20, 15}, {70, 55});
    const Annotation lens = mark(Kind::magnifier, {37, 27}, {53, 43});  // centre (45, 35), radius 8
    const EditorDocument document = documentOf({redaction, lens});
    const QImage covered = *renderer.final(document);

    // One opaque colour, the area's mean, wherever the copy would have shown, and in the lens.
    const RGBA mean = *tovi::ImageOps::averageColor(base, tovi::Rect(20, 15, 50, 40));
    QImage fill = base.copy();
    fill.fill(mean.qColor());
    EXPECT_EQ(qAlpha(fill.pixel(0, 0)), 255);
    EXPECT_EQ(strayPixels(drawn(renderer, document, lens.id), area, 5, fill, base), 0);
    EXPECT_EQ(covered.pixel(45, 35), fill.pixel(45, 35));
    EXPECT_EQ(covered.pixel(49, 35), fill.pixel(49, 35));
    EXPECT_EQ(log.blurs + log.pixelations, 3);  // each draw tries again

    // Once the copy can be made it shows, in the lens too.
    log.failCopies = false;
    const QImage redacted = *renderer.final(document);
    const QImage& copy = kind == Kind::blur ? *log.blurred : *log.pixelated;
    EXPECT_EQ(redacted.pixel(45, 35), copy.pixel(45, 35));
    EXPECT_EQ(redacted.pixel(49, 35), copy.pixel(47, 35));
    EXPECT_EQ(redacted.pixel(25, 50), copy.pixel(25, 50));
    EXPECT_EQ(renderer.final(document)->pixel(49, 35), copy.pixel(47, 35));
    EXPECT_EQ(log.blurs + log.pixelations, 4);
  }
}

// The surface of `size` with the document drawn on it, scaled by `zoom` and moved by
// `shift` device pixels.
QImage zoomedDraw(AnnotationRenderer& renderer, const EditorDocument& document, double zoom, QPointF shift,
                  QSize size) {
  QImage canvas = *AnnotationRenderer::topLeftContext(size.width(), size.height());
  QPainter painter(&canvas);
  painter.translate(shift);
  painter.scale(zoom, zoom);
  renderer.draw(document, painter);
  painter.end();
  return canvas;
}

// A zoomed-out view redraws the base and its redactions from one copy scaled to its zoom:
// it shows what the full picture shows, scaled down the same way, wherever it lies.
TEST(AnnotationRenderer, ZoomedOutDrawsShowTheScaledDownPicture) {
  const QImage base = numbered(400, 300);
  const EditorDocument document =
      documentOf({mark(Kind::blur, {30, 40}, {190, 160}), mark(Kind::pixelate, {220, 120}, {380, 280}),
                  mark(Kind::arrow, {60, 260}, {200, 200})});
  AnnotationRenderer renderer(base, 1);
  const QImage full = *renderer.flattened(document);
  struct Case {
    double zoom;
    QPointF shift;
  };
  for (const Case& c : {Case{0.5, {0, 0}}, Case{0.5, {17, 9}}, Case{0.5, {17.5, 9.25}}, Case{0.3, {3.7, 40}},
                        Case{0.5, {-31, -20}}}) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " shifted " << c.shift.x() << ", "
                                    << c.shift.y());
    const QSize size(220, 170);
    const QImage shown = zoomedDraw(renderer, document, c.zoom, c.shift, size);
    QImage expected = *AnnotationRenderer::topLeftContext(size.width(), size.height());
    {
      QPainter painter(&expected);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.translate(c.shift);
      painter.scale(c.zoom, c.zoom);
      painter.drawImage(0, 0, full);
    }
    // Edges of marks are antialiased at another resolution.
    int differing = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        if (darkness(shown.pixel(x, y)) - darkness(expected.pixel(x, y)) > 60 ||
            darkness(expected.pixel(x, y)) - darkness(shown.pixel(x, y)) > 60)
          ++differing;
    EXPECT_LT(differing, size.width() * size.height() / 100);
  }
}

// A zoomed-out view whose redaction copy cannot be made hides the area too, and shows the
// copy as soon as it can be made.
TEST(AnnotationRenderer, ZoomedOutRedactionFailsClosed) {
  const QImage base = numbered(120, 90);
  const EditorDocument document = documentOf({mark(Kind::pixelate, {20, 16}, {100, 80})});
  const RGBA mean = *tovi::ImageOps::averageColor(base, tovi::Rect(20, 16, 80, 64));
  CopyLog log;
  log.failCopies = true;
  AnnotationRenderer renderer(base, 1, log.makers());
  EXPECT_EQ(zoomedDraw(renderer, document, 0.5, {}, QSize(60, 45)).pixel(30, 24), mean.qColor().rgb());

  log.failCopies = false;
  AnnotationRenderer fresh(base, 1);
  const QImage shown = zoomedDraw(renderer, document, 0.5, {}, QSize(60, 45));
  EXPECT_TRUE(sameBytes(shown, zoomedDraw(fresh, document, 0.5, {}, QSize(60, 45))));
  EXPECT_NE(shown.pixel(30, 24), mean.qColor().rgb());
}

TEST(AnnotationRenderer, CopiesAreMadeOncePerRenderer) {
  CopyLog log;
  AnnotationRenderer renderer(numbered(200, 150), 2, log.makers());
  Annotation arrow = mark(Kind::arrow, {10, 140}, {60, 100});
  EditorDocument document =
      documentOf({mark(Kind::blur, {10, 10}, {60, 40}), mark(Kind::pixelate, {70, 10}, {120, 40}), arrow,
                  mark(Kind::blur, {130, 10}, {190, 40}), mark(Kind::magnifier, {40, 20}, {100, 80})});
  for (int i = 0; i < 4; ++i) {
    document.annotations[2] = arrow.offset({5.0 * i, -3.0 * i});  // live editing of another mark
    drawn(renderer, document);
  }
  renderer.final(document);
  EXPECT_EQ(log.blurs, 1);
  EXPECT_EQ(log.pixelations, 1);
  EXPECT_EQ(log.canvases, 1);

  // Another redaction list rebuilds the redacted base, from the copies already made.
  document.annotations[0] = document.annotations[0].offset({1, 0});
  drawn(renderer, document);
  drawn(renderer, document, document.annotations[2].id);  // hiding the arrow leaves the list as it was
  drawn(renderer, document, document.annotations[1].id);
  drawn(renderer, document, document.annotations[1].id);
  EXPECT_EQ(log.canvases, 3);
  EXPECT_EQ(log.blurs, 1);
  EXPECT_EQ(log.pixelations, 1);

  // Without a magnifier there is no redacted base; without a redaction the lens shows the base.
  CopyLog plain;
  AnnotationRenderer other(numbered(200, 150), 1, plain.makers());
  drawn(other, documentOf({mark(Kind::blur, {10, 10}, {60, 40})}));
  drawn(other, documentOf({mark(Kind::magnifier, {10, 10}, {60, 40})}));
  EXPECT_EQ(plain.canvases, 0);
  EXPECT_EQ(plain.pixelations, 0);
}

// A renderer keeps the shadows its marks cast from one draw to the next. Whatever changed in
// between (a mark moved or restyled, the zoom, the surface), a redraw is what a renderer
// that never drew before makes of it.
TEST(AnnotationRenderer, RedrawsAreWhatAFreshRendererDraws) {
  const QImage base = screenLike();
  // How the document lies on the surface.
  struct Placement {
    double zoom = 1;
    double shift = 0;
    QSize surface{640, 400};
  };
  const auto at = [&](AnnotationRenderer& renderer, const EditorDocument& document, const Placement& place) {
    QImage canvas = *AnnotationRenderer::topLeftContext(place.surface.width(), place.surface.height());
    QPainter painter(&canvas);
    painter.translate(place.shift, place.shift);
    painter.scale(place.zoom, place.zoom);
    renderer.draw(document, painter);
    painter.end();
    return canvas;
  };
  AnnotationRenderer kept(base, 2);
  EditorDocument document = everyKind();
  // Its shadow keeps its device pixels when shifted by less than a pixel, and the small
  // surface below cuts it off.
  document.annotations.push_back(mark(Kind::rectangle, {20.3, 20.3}, {160.3, 100.3}));
  at(kept, document, {});

  struct Step {
    const char* name;
    std::function<void(EditorDocument&)> edit;
    Placement place;
  };
  const auto none = [](EditorDocument&) {};
  const std::vector<Step> steps = {
      {"the same again", none, {}},
      // Same bounds, another silhouette.
      {"every mark turned round",
       [](EditorDocument& d) {
         for (Annotation& m : d.annotations) std::swap(m.start, m.end);
       },
       {}},
      {"shifted by less than a pixel", none, {.shift = 0.3}},
      {"zoomed out", none, {.zoom = 0.3}},
      {"scrolled by whole pixels", none, {.zoom = 0.3, .shift = 13}},
      {"every mark moved, zoomed out",
       [](EditorDocument& d) {
         for (Annotation& m : d.annotations) m = m.offset({-5, 2});
       },
       {.zoom = 0.3, .shift = 13}},
      {"shifted by a fraction", none, {.zoom = 0.3, .shift = 13.5}},
      {"zoomed out further", none, {.zoom = 0.2, .shift = 13.5}},
      {"zoomed in on a small surface", none, {.zoom = 2.5, .surface = {300, 200}}},
      {"on a larger surface", none, {.zoom = 2.5, .surface = {1600, 1000}}},
      {"every mark moved",
       [](EditorDocument& d) {
         for (Annotation& m : d.annotations) m = m.offset({7, 3});
       },
       {}},
      {"every mark recoloured",
       [](EditorDocument& d) {
         for (Annotation& m : d.annotations) m.color = RGBA::Yellow();
       },
       {}},
      {"the last mark gone", [](EditorDocument& d) { d.annotations.pop_back(); }, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.edit(document);
    AnnotationRenderer fresh(base, 2);
    EXPECT_TRUE(sameBytes(at(kept, document, step.place), at(fresh, document, step.place)));
  }
}

TEST(AnnotationRenderer, SpotlightsDimAroundThemselves) {
  const QImage base = solid(200, 120, QColor(200, 200, 200));
  // Black at 0.55 over 200 leaves 90.
  const auto dimmed = [](QRgb pixel) {
    return std::abs(qRed(pixel) - 90) <= 1 && qRed(pixel) == qBlue(pixel);
  };
  const Annotation arrow = mark(Kind::arrow, {150, 100}, {190, 60}, RGBA::Red(), 6);
  const Annotation left = mark(Kind::spotlight, {20, 20}, {100, 80});
  const Annotation right = mark(Kind::spotlight, {140, 100}, {80, 40});  // overlaps (80..100, 40..80)
  const Annotation blur = mark(Kind::blur, {110, 0}, {130, 20});
  const QImage picture = *AnnotationRenderer(base, 2).flattened(documentOf({arrow, blur, left, right}));

  EXPECT_EQ(picture.pixel(50, 50), base.pixel(50, 50));    // inside one
  EXPECT_EQ(picture.pixel(120, 90), base.pixel(120, 90));  // inside the other
  EXPECT_TRUE(dimmed(picture.pixel(5, 5)));
  EXPECT_TRUE(dimmed(picture.pixel(120, 10)));  // over the redaction listed after it
  EXPECT_TRUE(dimmed(picture.pixel(90, 60)));   // the overlap, dimmed as once
  EXPECT_TRUE(dimmed(picture.pixel(21, 21)));   // the rounded corner, 16 pixels at scale 2
  EXPECT_EQ(picture.pixel(25, 50), base.pixel(25, 50));
  // The arrow listed before them still lies on top.
  EXPECT_EQ(picture.pixel(175, 75), RGBA::Red().qColor().rgb());
}

TEST(AnnotationRenderer, MagnifierDoublesAboutItsCentre) {
  const QImage base = numbered(100, 100);
  const Annotation lens =
      mark(Kind::magnifier, {20, 10}, {80, 90});  // the circle of radius 30 about (50, 50)
  const QImage picture = *AnnotationRenderer(base, 1).flattened(documentOf({lens}));
  EXPECT_EQ(picture.pixel(50, 50), base.pixel(50, 50));
  // Pixel x shows the source at (x + 0.5 + 50) / 2: 2 x 2 blocks of the same colour.
  int wrong = 0;
  for (int y = 26; y < 74; ++y) {
    for (int x = 26; x < 74; ++x) {
      if (std::hypot(x + 0.5 - 50, y + 0.5 - 50) > 26) continue;
      wrong += picture.pixel(x, y) != base.pixel((x + 50) / 2, (y + 50) / 2);
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(picture.pixel(52, 53), picture.pixel(53, 52));
  EXPECT_NE(picture.pixel(52, 53), picture.pixel(54, 53));
  // The outline in the mark's colour, the shadow below, the base beyond.
  EXPECT_TRUE(isRed(picture.pixel(50, 80)));
  EXPECT_TRUE(isRed(picture.pixel(79, 50)));
  EXPECT_EQ(picture.pixel(50, 5), base.pixel(50, 5));

  // Past the image's edge the white disc shows, not the image again.
  const QImage edge =
      *AnnotationRenderer(base, 1).flattened(documentOf({mark(Kind::magnifier, {90, 30}, {130, 70})}));
  EXPECT_EQ(edge.pixel(95, 50), qRgb(255, 255, 255));
  EXPECT_EQ(edge.pixel(60, 50), base.pixel(60, 50));

  // A lens of 4 pixels or less is not drawn.
  EXPECT_TRUE(sameBytes(
      *AnnotationRenderer(base, 1).flattened(documentOf({mark(Kind::magnifier, {40, 40}, {44, 60})})), base));
  EXPECT_FALSE(sameBytes(
      *AnnotationRenderer(base, 1).flattened(documentOf({mark(Kind::magnifier, {40, 40}, {45, 60})})), base));
}

TEST(AnnotationRenderer, MagnifierShowsTheRedactedPixels) {
  const QImage base = numbered(100, 100);
  // The blur is listed after the lens, yet the lens shows it.
  const Annotation lens = mark(Kind::magnifier, {60, 10}, {100, 50});  // centre (80, 30), radius 20
  const Annotation blur = mark(Kind::blur, {0, 0}, {100, 60});
  const Annotation pixelate = mark(Kind::pixelate, {10, 70}, {50, 95});
  CopyLog log;
  AnnotationRenderer renderer(base, 1, log.makers());
  const EditorDocument document = documentOf({lens, pixelate, blur});
  const QImage picture = *renderer.flattened(document);
  ASSERT_TRUE(log.blurred);
  EXPECT_EQ(picture.pixel(80, 30), log.blurred->pixel(80, 30));
  EXPECT_EQ(picture.pixel(70, 30), log.blurred->pixel(75, 30));
  EXPECT_NE(log.blurred->pixel(75, 30), base.pixel(75, 30));

  // Without a bitmap for the redacted base the lens stays blank rather than show the
  // base the blur hides.
  log.failCanvas = true;
  AnnotationRenderer failing(base, 1, log.makers());
  const QImage blank = *failing.flattened(document);
  EXPECT_EQ(blank.pixel(80, 30), qRgb(255, 255, 255));
  EXPECT_EQ(blank.pixel(70, 30), qRgb(255, 255, 255));
  EXPECT_EQ(blank.pixel(30, 30), log.blurred->pixel(30, 30));
}

// What a hidden mark would have drawn is missing from every pass.
TEST(AnnotationRenderer, HiddenMarkIsLeftOutEverywhere) {
  const QImage base = numbered(160, 120);
  const EditorDocument document = documentOf({
      mark(Kind::blur, {10, 10}, {70, 50}),
      mark(Kind::pixelate, {20, 60}, {80, 110}),
      mark(Kind::spotlight, {5, 5}, {90, 115}),
      mark(Kind::arrow, {150, 110}, {100, 70}),
      mark(Kind::magnifier, {40, 20}, {100, 80}),  // over both redactions
      mark(Kind::magnifier, {100, 60}, {140, 100}),
  });
  AnnotationRenderer renderer(base, 1);
  for (const Annotation& hidden : document.annotations) {
    SCOPED_TRACE(qPrintable(tovi::rawValue(hidden.kind)));
    EditorDocument without = document;
    std::erase(without.annotations, hidden);
    EXPECT_TRUE(
        sameBytes(drawn(renderer, document, hidden.id), *AnnotationRenderer(base, 1).flattened(without)));
  }
}
