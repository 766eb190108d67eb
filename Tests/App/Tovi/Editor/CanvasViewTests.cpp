// The editor's canvas without a window: its geometry (frame, shown part, conversions
// between view points and image pixels), its zoom in a scroll view, and what it draws,
// checked by probing pixels of offscreen renders.
#include "Tovi/Editor/CanvasView.h"

#include "Tovi/Editor/CanvasScrollView.h"

#include "EditorTestSupport.h"
#include "Support/ScratchPreferences.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovi {

// Stands in for the inline text editor, which sets the id of the mark being edited.
struct CanvasViewTesting {
  static void setEditingID(CanvasView& canvas, std::optional<QUuid> id) {
    canvas.canvasModel().editingID_ = id;
  }
};

namespace {

using Kind = Annotation::Kind;

// The accent colour the tests give the canvas, so that outlines and handles stand out from
// the red marks and the grey or white captures.
const QColor accent(0, 255, 0);

// A capture open in an editor and its canvas, the accent colour set.
struct Canvas {
  Canvas(Preferences& preferences, const QImage& image, double pixelScale)
      : editor(preferences, image, pixelScale), view(editor.model) {
    QPalette palette = view.palette();
    palette.setColor(QPalette::Highlight, accent);
    view.setPalette(palette);
  }

  EditorModel& model() { return editor.model; }
  // The document changed as the window does it: one step, then the frame follows.
  void change(const std::function<void(EditorDocument&)>& edit) {
    EditorDocument next = editor.model.document();
    edit(next);
    editor.model.change(std::move(next));
    view.updateFrame();
  }
  void setTool(EditorTool tool) {
    editor.model.setTool(tool);
    view.updateFrame();
  }
  // The canvas painted at a zoom into an image of its zoomed size.
  QImage rendered(double zoom = 1) {
    const Size frame = view.frameSize();
    QImage image(qRound(frame.width * zoom), qRound(frame.height * zoom),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(painter, zoom);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
  }

  Editor editor;
  CanvasView view;
};

Annotation mark(Kind kind, Point start, Point end, RGBA color = RGBA::Red(), double lineWidth = 4,
                bool filled = false) {
  return Annotation(QUuid::createUuid(), kind, start, end, {}, color, lineWidth, filled,
                    QStringLiteral("Note"), 20, 1);
}

// A frame with `padding` around the image on every side (as a fraction of its longer side),
// square corners, no shadow.
BackgroundStyle frameOf(double padding, BackgroundStyle::Aspect aspect = BackgroundStyle::Aspect::automatic) {
  return BackgroundStyle{BackgroundStyle::Preset::ocean, padding, 0, false, aspect};
}

// Whether the pixel is mostly the accent colour (an antialiased edge covering a third of it
// or more).
bool accentLike(QRgb pixel) { return qGreen(pixel) - std::max(qRed(pixel), qBlue(pixel)) > 80; }

// How many accent pixels lie within `radius` of a point.
int accentPixelsNear(const QImage& image, QPoint center, int radius) {
  int count = 0;
  for (int y = center.y() - radius; y <= center.y() + radius; ++y)
    for (int x = center.x() - radius; x <= center.x() + radius; ++x)
      if (image.rect().contains(x, y) && accentLike(image.pixel(x, y))) ++count;
  return count;
}

// The smallest rectangle holding every accent pixel; null when there is none.
QRect accentBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (accentLike(image.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// The grey a pixel shows, all three channels within 3 of each other.
int grayOf(QRgb pixel) {
  EXPECT_LE(std::abs(qRed(pixel) - qBlue(pixel)), 3);
  EXPECT_LE(std::abs(qGreen(pixel) - qBlue(pixel)), 3);
  return qGreen(pixel);
}

class CanvasViewTest : public ::testing::Test {
 protected:
  test::ScratchPreferences prefs;
};

// ---- Geometry

struct GeometryCase {
  std::string name;
  QSize image;
  double scale = 1;
  std::optional<Rect> crop = std::nullopt;
  std::optional<BackgroundStyle> background = std::nullopt;
  EditorTool tool = EditorTool::arrow;
  Point view;
  Point expectedImage;
  Size expectedFrame;
};

using CanvasViewGeometry = CanvasViewTest;

TEST_F(CanvasViewGeometry, ViewPointsAndImagePixels) {
  // A padding of 0.32 of a 200-pixel side is 64 pixels; 0.2 of 100 is 20, of 200 is 40.
  const std::vector<GeometryCase> cases = {
      {.name = "scale 2, no crop or background",
       .image = {200, 100},
       .scale = 2,
       .view = {10, 10},
       .expectedImage = {20, 20},
       .expectedFrame = {100, 50}},
      {.name = "scale 2, content at canvas (64, 64)",
       .image = {200, 100},
       .scale = 2,
       .background = frameOf(0.32),
       .view = {32, 32},
       .expectedImage = {0, 0},
       .expectedFrame = {164, 114}},
      {.name = "a point on the background's margin",
       .image = {200, 100},
       .scale = 2,
       .background = frameOf(0.32),
       .view = {10, 40},
       .expectedImage = {-44, 16},
       .expectedFrame = {164, 114}},
      {.name = "past the far edge of the shown part",
       .image = {200, 100},
       .scale = 2,
       .background = frameOf(0.32),
       .view = {150, 100},
       .expectedImage = {236, 136},
       .expectedFrame = {164, 114}},
      {.name = "a crop",
       .image = {200, 100},
       .crop = Rect(40, 30, 100, 50),
       .view = {0, 0},
       .expectedImage = {40, 30},
       .expectedFrame = {100, 50}},
      {.name = "a crop in its frame",
       .image = {200, 100},
       .crop = Rect(40, 30, 100, 50),
       .background = frameOf(0.2),
       .view = {20, 20},
       .expectedImage = {40, 30},
       .expectedFrame = {140, 90}},
      {.name = "a crop in its frame under the crop tool: the whole capture, no frame",
       .image = {200, 100},
       .crop = Rect(40, 30, 100, 50),
       .background = frameOf(0.2),
       .tool = EditorTool::crop,
       .view = {20, 20},
       .expectedImage = {20, 20},
       .expectedFrame = {200, 100}},
      {.name = "scale 2, a crop in its frame",
       .image = {400, 200},
       .scale = 2,
       .crop = Rect(80, 60, 200, 100),
       .background = frameOf(0.2),
       .view = {25, 30},
       .expectedImage = {90, 80},
       .expectedFrame = {140, 90}},
      {.name = "a square frame: the margin above the image",
       .image = {200, 100},
       .background = frameOf(0, BackgroundStyle::Aspect::square),
       .view = {100, 20},
       .expectedImage = {100, -30},
       .expectedFrame = {200, 200}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(*prefs, plain(c.image.width(), c.image.height()), c.scale);
    canvas.change([&](EditorDocument& document) {
      document.crop = c.crop;
      document.background = c.background;
    });
    canvas.setTool(c.tool);

    EXPECT_EQ(canvas.view.imagePoint(c.view), c.expectedImage);
    EXPECT_EQ(canvas.view.viewPoint(c.expectedImage), c.view);
    EXPECT_EQ(canvas.view.frameSize(), c.expectedFrame);
    EXPECT_EQ(canvas.view.size(), QSize(qRound(c.expectedFrame.width), qRound(c.expectedFrame.height)));
  }
}

TEST_F(CanvasViewGeometry, TheCropToolShowsTheWholeCaptureUnframed) {
  Canvas canvas(*prefs, plain(200, 100), 1);
  canvas.change([](EditorDocument& document) {
    document.crop = Rect(40, 30, 100, 50);
    document.background = frameOf(0.2);
  });
  EXPECT_EQ(canvas.view.contentPixelRect(), Rect(40, 30, 100, 50));
  EXPECT_EQ(canvas.view.layout(), (BackgroundStyle::Layout{{140, 90}, Rect(20, 20, 100, 50)}));

  canvas.setTool(EditorTool::crop);
  EXPECT_EQ(canvas.view.contentPixelRect(), Rect(0, 0, 200, 100));
  EXPECT_EQ(canvas.view.layout(), (BackgroundStyle::Layout{{200, 100}, Rect(0, 0, 200, 100)}));
  EXPECT_EQ(canvas.view.size(), QSize(200, 100));
  // No gradient: without a proposal to dim around it, the capture's own white reaches the
  // corner.
  canvas.model().setCropDraft(std::nullopt);
  EXPECT_EQ(canvas.rendered().pixel(1, 1), qRgb(255, 255, 255));

  canvas.setTool(EditorTool::select);
  EXPECT_EQ(canvas.view.size(), QSize(140, 90));
  // The frame's gradient in the margin.
  EXPECT_NE(canvas.rendered().pixel(1, 1), qRgb(255, 255, 255));
}

TEST_F(CanvasViewGeometry, TheZoomScalesOnlyTheWidget) {
  Editor editor(*prefs, plain(400, 200), 2);
  auto* view = new CanvasView(editor.model);
  EXPECT_EQ(view->zoom(), 1);
  CanvasScrollView scroll(view);
  EXPECT_EQ(scroll.magnification(), 1);
  EXPECT_EQ(view->size(), QSize(200, 100));

  struct Step {
    double asked;
    double magnification;
    QSize widget;
  };
  for (const Step& step : {Step{0.5, 0.5, {100, 50}}, Step{2, 2, {400, 200}}, Step{0.05, 0.1, {20, 10}},
                           Step{9, 8, {1600, 800}}, Step{std::nan(""), 8, {1600, 800}}}) {
    SCOPED_TRACE(step.asked);
    scroll.setMagnification(step.asked);
    EXPECT_EQ(scroll.magnification(), step.magnification);
    EXPECT_EQ(view->zoom(), step.magnification);
    EXPECT_EQ(view->size(), step.widget);
    // View points and image pixels stay as they were.
    EXPECT_EQ(view->frameSize(), (Size{200, 100}));
    EXPECT_EQ(view->imagePoint({10, 10}), (Point{20, 20}));
  }
  scroll.setMagnification(2);
  EXPECT_EQ(view->eventPoint(QPointF(50, 30)), (Point{25, 15}));
}

// ---- Drawing

using CanvasViewDrawing = CanvasViewTest;

// Counts the pixels that differ by more than `channel` in any channel.
qint64 differingPixels(const QImage& a, const QImage& b, int channel) {
  qint64 count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) > channel)
        ++count;
    }
  return count;
}

TEST_F(CanvasViewDrawing, ShowsTheCaptureAsItWillBeSaved) {
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    QImage capture = plain(int(300 * scale), int(200 * scale), QColor(230, 230, 240));
    {
      QPainter p(&capture);
      p.fillRect(QRectF(0, 0, 120 * scale, 90 * scale), QColor(40, 90, 200));
    }
    Canvas canvas(*prefs, capture, scale);
    canvas.change([&](EditorDocument& document) {
      const auto at = [&](double x, double y) { return Point{x * scale, y * scale}; };
      document.annotations = {
          mark(Kind::arrow, at(30, 150), at(150, 60), RGBA::Red(), 4 * scale),
          mark(Kind::rectangle, at(160, 40), at(260, 120), RGBA::Blue(), 4 * scale),
          mark(Kind::pixelate, at(40, 20), at(110, 70)),
          mark(Kind::ellipse, at(200, 130), at(290, 190), RGBA::Green(), 4 * scale, true)};
      document.crop = Rect(20 * scale, 10 * scale, 260 * scale, 180 * scale);
      document.background =
          BackgroundStyle{BackgroundStyle::Preset::dusk, 0.08, 10, true, BackgroundStyle::Aspect::automatic};
    });
    // At a zoom equal to the scale, one pixel of the render is one canvas pixel.
    const QImage shown = canvas.rendered(scale);
    const QImage saved =
        canvas.model().renderer().final(canvas.model().document())->convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), saved.size());
    EXPECT_LE(differingPixels(shown, saved, 24), shown.width() * shown.height() / 1000);
  }
}

TEST_F(CanvasViewDrawing, TheCropOverlay) {
  // Grey 128: dimmed to half outside the draft, white lines stand out.
  Canvas canvas(*prefs, plain(300, 200, QColor(128, 128, 128)), 1);
  canvas.setTool(EditorTool::crop);
  canvas.model().setCropDraft(Rect(60, 40, 180, 120));
  const QImage shown = canvas.rendered();

  // Dimmed by half outside, everywhere up to the canvas's edges; clear inside.
  for (const QPoint outside : {QPoint(20, 20), QPoint(299, 199), QPoint(150, 10), QPoint(280, 100)})
    EXPECT_NEAR(grayOf(shown.pixel(outside)), 64, 2) << outside.x() << ", " << outside.y();
  EXPECT_EQ(shown.pixel(150, 100), qRgb(128, 128, 128));
  EXPECT_EQ(shown.pixel(200, 140), qRgb(128, 128, 128));
  // The white border lies on the pixels just outside the draft.
  EXPECT_EQ(shown.pixel(59, 100), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(240, 100), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(150, 39), qRgb(255, 255, 255));
  EXPECT_NEAR(grayOf(shown.pixel(58, 100)), 64, 2);
  EXPECT_EQ(shown.pixel(60, 100), qRgb(128, 128, 128));
  // The thirds, faint white at x 120 and 180, y 80 and 120; nothing between them.
  for (const QPoint onThird : {QPoint(120, 100), QPoint(180, 60), QPoint(100, 80), QPoint(200, 120)}) {
    const int lighter = std::max(grayOf(shown.pixel(onThird)), grayOf(shown.pixel(onThird - QPoint(1, 1))));
    EXPECT_GT(lighter, 140) << onThird.x() << ", " << onThird.y();
    EXPECT_LT(lighter, 200) << onThird.x() << ", " << onThird.y();
  }
  // A handle on each corner: white centre, accent ring; none between the corners.
  for (const QPoint corner : {QPoint(60, 40), QPoint(240, 40), QPoint(240, 160), QPoint(60, 160)}) {
    EXPECT_EQ(shown.pixel(corner + QPoint(2, 2)), qRgb(255, 255, 255));
    EXPECT_GT(accentPixelsNear(shown, corner, 6), 20) << corner.x() << ", " << corner.y();
  }
  EXPECT_EQ(accentPixelsNear(shown, QPoint(150, 40), 8), 0);
  EXPECT_EQ(accentPixelsNear(shown, QPoint(60, 100), 8), 0);
  // The label's black box at +6/+6 inside the draft, the draft itself clear around it.
  EXPECT_NEAR(grayOf(shown.pixel(66, 46)), 51, 2);
  EXPECT_EQ(shown.pixel(64, 45), qRgb(128, 128, 128));
  EXPECT_EQ(shown.pixel(66, 44), qRgb(128, 128, 128));
}

TEST_F(CanvasViewDrawing, TheCropLabelDropsFractions) {
  struct Case {
    Rect draft;
    QString label;
  };
  for (const Case& c : {Case{Rect(3, 4, 99.9, 50.2), QStringLiteral("99 \u00D7 50")},
                        Case{Rect(0, 0, 1920, 1080), QStringLiteral("1920 \u00D7 1080")},
                        Case{Rect(10, 10, 0.4, 7.99), QStringLiteral("0 \u00D7 7")},
                        Case{Rect(200, 100, -99.9, -50.2), QStringLiteral("99 \u00D7 50")}}) {
    EXPECT_EQ(CanvasView::sizeLabel(c.draft), c.label);
  }
}

TEST_F(CanvasViewDrawing, TheCropLabelIsDrawnFromTheDraftsWholePixels) {
  // The labels of drafts that differ only in their fractions cover the same pixels.
  const auto labelArea = [&](double width, double height) {
    Canvas canvas(*prefs, plain(300, 200), 1);
    canvas.setTool(EditorTool::crop);
    canvas.model().setCropDraft(Rect(40, 40, width, height));
    return canvas.rendered().copy(46, 46, 50, 14);
  };
  EXPECT_EQ(labelArea(199.9, 100.2), labelArea(199, 100));
  EXPECT_NE(labelArea(199.9, 100.2), labelArea(200, 100));
}

TEST_F(CanvasViewDrawing, TheSelectionWithTheCropToolAndNoDraft) {
  Canvas canvas(*prefs, plain(240, 160), 1);
  const Annotation box = mark(Kind::rectangle, {40, 40}, {160, 110});
  canvas.change([&](EditorDocument& document) { document.annotations = {box}; });
  canvas.setTool(EditorTool::crop);
  canvas.model().setSelectedID(box.id);

  // With a draft, only the crop overlay.
  EXPECT_EQ(accentPixelsNear(canvas.rendered(), QPoint(160, 110), 6), 0);
  EXPECT_EQ(accentPixelsNear(canvas.rendered(), QPoint(100, 33), 3), 0);

  canvas.model().setCropDraft(std::nullopt);
  const QImage shown = canvas.rendered();
  EXPECT_GT(accentPixelsNear(shown, QPoint(160, 110), 6), 20);
  EXPECT_EQ(grayOf(shown.pixel(5, 5)), 255) << "nothing is dimmed";
}

TEST_F(CanvasViewDrawing, TheMarkBeingEditedIsNeitherDrawnNorOutlined) {
  Canvas canvas(*prefs, plain(240, 160), 1);
  const Annotation edited = mark(Kind::rectangle, {20, 20}, {100, 80}, RGBA::Red(), 4, true);
  const Annotation other = mark(Kind::rectangle, {140, 60}, {220, 140}, RGBA::Blue(), 4, true);
  canvas.change([&](EditorDocument& document) { document.annotations = {edited, other}; });
  canvas.model().setTool(EditorTool::select);
  canvas.model().setSelectedID(edited.id);
  CanvasViewTesting::setEditingID(canvas.view, edited.id);

  QImage shown = canvas.rendered();
  EXPECT_EQ(shown.pixel(60, 50), qRgb(255, 255, 255));
  EXPECT_EQ(shown.pixel(180, 100), RGBA::Blue().qColor().rgb());
  EXPECT_TRUE(accentBounds(shown).isNull());

  // The other mark, selected, is outlined.
  canvas.model().setSelectedID(other.id);
  shown = canvas.rendered();
  EXPECT_EQ(shown.pixel(60, 50), qRgb(255, 255, 255));
  EXPECT_EQ(accentBounds(shown), QRect(QPoint(132, 52), QPoint(227, 147)));

  // Editing ends: both drawn.
  CanvasViewTesting::setEditingID(canvas.view, std::nullopt);
  EXPECT_EQ(canvas.rendered().pixel(60, 50), RGBA::Red().qColor().rgb());
}

// ---- Selection and handles

using CanvasViewHandles = CanvasViewTest;

TEST_F(CanvasViewHandles, InTheOrderOfEachKind) {
  const Point a{10, 20};
  const Point b{110, 70};
  const std::vector<Point> ends = {a, b};
  const std::vector<Point> corners = {a, {110, 20}, b, {10, 70}};
  struct Case {
    Kind kind;
    std::vector<Point> handles;
  };
  const std::vector<Case> cases = {
      {Kind::arrow, ends},
      {Kind::line, ends},
      {Kind::rectangle, corners},
      {Kind::ellipse, corners},
      {Kind::blur, corners},
      {Kind::pixelate, corners},
      {Kind::magnifier, corners},
      {Kind::spotlight, corners},
      {Kind::text, {}},
      {Kind::highlighter, {}},
      {Kind::pen, {}},
      {Kind::counter, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rawValue(c.kind).toStdString());
    EXPECT_EQ(CanvasModel::handles(mark(c.kind, a, b)), c.handles);
  }
  // A box drawn from its bottom-right corner keeps its handles in the same order.
  EXPECT_EQ(CanvasModel::handles(mark(Kind::rectangle, b, a)),
            (std::vector<Point>{b, {10, 70}, a, {110, 20}}));
}

TEST_F(CanvasViewHandles, DrawnOnTheSelectedMark) {
  struct Case {
    Kind kind;
    std::vector<QPoint> handles;
    std::vector<QPoint> bare;
  };
  const QPoint a(60, 60);
  const QPoint b(180, 130);
  const std::vector<Case> cases = {
      {Kind::line, {a, b}, {QPoint(180, 60), QPoint(60, 130)}},
      {Kind::rectangle, {a, QPoint(180, 60), b, QPoint(60, 130)}, {}},
      {Kind::pen, {}, {a, b}},
      {Kind::counter, {}, {a}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rawValue(c.kind).toStdString());
    Canvas canvas(*prefs, plain(260, 200), 1);
    Annotation selected = mark(c.kind, Point::fromQPointF(a), Point::fromQPointF(b));
    if (c.kind == Kind::pen) selected.points = {Point::fromQPointF(a), {120, 80}, Point::fromQPointF(b)};
    canvas.change([&](EditorDocument& document) { document.annotations = {selected}; });
    canvas.model().setTool(EditorTool::select);
    canvas.model().setSelectedID(selected.id);
    const QImage shown = canvas.rendered();

    for (const QPoint handle : c.handles) {
      EXPECT_EQ(shown.pixel(handle + QPoint(2, 0)), qRgb(255, 255, 255)) << handle.x() << ", " << handle.y();
      EXPECT_GT(accentPixelsNear(shown, handle, 6), 20) << handle.x() << ", " << handle.y();
    }
    // Nearer than a handle's ring, which would reach 4.25 points from these points.
    for (const QPoint none : c.bare)
      EXPECT_EQ(accentPixelsNear(shown, none, 4), 0) << none.x() << ", " << none.y();
    // The dashed outline goes round the mark whatever its handles.
    EXPECT_FALSE(accentBounds(shown).isNull());
  }
}

TEST_F(CanvasViewHandles, OutlineAndHandlesKeepTheirSizeInViewPoints) {
  // The same selected rectangle in view points, at pixel scales 1 and 2: where the accent
  // shows.
  const auto selection = [&](double scale) {
    Canvas canvas(*prefs, plain(int(240 * scale), int(160 * scale)), scale);
    const Annotation box =
        mark(Kind::rectangle, {40 * scale, 40 * scale}, {160 * scale, 110 * scale}, RGBA::Red(), 4 * scale);
    canvas.change([&](EditorDocument& document) { document.annotations = {box}; });
    canvas.model().setTool(EditorTool::select);
    canvas.model().setSelectedID(box.id);
    const QImage shown = canvas.rendered();
    QImage mask(shown.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        mask.setPixel(x, y, accentLike(shown.pixel(x, y)) ? 0xffffff : 0);
    return std::pair{mask, accentBounds(shown)};
  };
  const auto [once, onceBounds] = selection(1);
  const auto [twice, twiceBounds] = selection(2);
  // The mark's bounds grown by its line width, then by 3 points: from 33 to 167 and from 33
  // to 117, one point wide.
  EXPECT_EQ(onceBounds, QRect(QPoint(32, 32), QPoint(167, 117)));
  EXPECT_EQ(twiceBounds, onceBounds);
  EXPECT_EQ(twice, once);
}

}  // namespace
}  // namespace tovi
