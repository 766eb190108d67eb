// The canvas in a real scroll view on the X server with a window manager, at three zooms:
// marks where the zoom puts them on the screen, the canvas centred while it is smaller than
// the viewport, the crop overlay and the selection, each screen compared with its reference
// picture.
#include "Tovi/Editor/CanvasScrollView.h"
#include "Tovi/Editor/CanvasView.h"

#include "EditorTestSupport.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tovi {
namespace {

using Kind = Annotation::Kind;

// A 480 x 300 capture: light grey with a dark band across its lower part, striped where
// the pixelation goes.
QImage capture() {
  QImage image = plain(480, 300, QColor(225, 228, 232));
  QPainter painter(&image);
  painter.fillRect(0, 220, 480, 50, QColor(50, 60, 80));
  for (int x = 300; x < 440; x += 12) painter.fillRect(x, 180, 5, 40, QColor(30, 120, 200));
  return image;
}

Annotation mark(Kind kind, Point start, Point end, RGBA color, bool filled = false) {
  return Annotation(QUuid::createUuid(), kind, start, end, {}, color, 4, filled, QStringLiteral("Look here"),
                    20, 1);
}

::testing::AssertionResult looksAsItsPicture(const QImage& shot, double zoom, const char* state) {
  return test::matchesReferencePicture(
      test::halved(shot), QStringLiteral("canvas-zoom-%1-%2").arg(zoom).arg(QLatin1String(state)));
}

TEST(CanvasViewOnX11, InAScrollViewAtThreeZooms) {
  test::ScratchPreferences prefs;
  Editor editor(*prefs, capture(), 1);
  EditorModel& model = editor.model;
  const Annotation box = mark(Kind::rectangle, {60, 60}, {180, 140}, RGBA::Red(), true);
  {
    EditorDocument document;
    document.annotations = {box,
                            mark(Kind::arrow, {420, 40}, {260, 120}, RGBA::Blue()),
                            mark(Kind::pixelate, {300, 180}, {440, 250}, RGBA::Red()),
                            mark(Kind::ellipse, {220, 150}, {300, 210}, RGBA::Green()),
                            mark(Kind::counter, {40, 250}, {40, 250}, RGBA::Purple()),
                            mark(Kind::text, {200, 20}, {200, 20}, RGBA::Yellow())};
    // 10 % of the longer side, 48 pixels, on every side.
    document.background =
        BackgroundStyle{BackgroundStyle::Preset::dusk, 0.1, 10, true, BackgroundStyle::Aspect::automatic};
    model.change(document);
  }
  auto* canvas = new CanvasView(model);
  CanvasScrollView scroll(canvas);
  scroll.resize(720, 480);
  scroll.show();
  ASSERT_TRUE(test::waitUntil([&] { return scroll.windowHandle()->isExposed(); }));

  const QRgb red = RGBA::Red().qColor().rgb();
  for (const double zoom : {0.5, 1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    scroll.setMagnification(zoom);

    // The selected rectangle in its frame: 576 x 396 points.
    model.setTool(EditorTool::select);
    model.setSelectedID(box.id);
    canvas->updateFrame();
    EXPECT_EQ(canvas->size(), QSize(qRound(576 * zoom), qRound(396 * zoom)));
    const QWidget* viewport = scroll.viewport();
    if (canvas->width() < viewport->width())
      EXPECT_NEAR(canvas->x(), (viewport->width() - canvas->width()) / 2, 1);
    else
      EXPECT_EQ(canvas->x(), 0);
    // The rectangle's middle, image (120, 100), is view point (168, 148): on the screen at
    // that times the zoom from the canvas's corner.
    const QPoint middle = canvas->mapTo(&scroll, QPoint(qRound(168 * zoom), qRound(148 * zoom)));
    const QImage selected =
        onScreen(scroll, [&](const QImage& shot) { return near(shot.pixel(middle), red); });
    ASSERT_FALSE(selected.isNull()) << "the red mark never showed at " << middle.x() << ", " << middle.y();
    EXPECT_TRUE(looksAsItsPicture(selected, zoom, "selection"));
    // Outside the mark, the capture's grey, framed: the gradient above the content's top.
    EXPECT_TRUE(near(selected.pixel(canvas->mapTo(&scroll, QPoint(qRound(300 * zoom), qRound(120 * zoom)))),
                     qRgb(225, 228, 232)));
    EXPECT_FALSE(near(selected.pixel(canvas->mapTo(&scroll, QPoint(qRound(300 * zoom), qRound(20 * zoom)))),
                      qRgb(225, 228, 232)));

    // The crop tool: the whole capture unframed, dimmed around the draft.
    model.setTool(EditorTool::crop);
    model.setCropDraft(Rect(100, 80, 240, 150));
    canvas->updateFrame();
    EXPECT_EQ(canvas->size(), QSize(qRound(480 * zoom), qRound(300 * zoom)));
    const QPoint inside = canvas->mapTo(&scroll, QPoint(qRound(150 * zoom), qRound(120 * zoom)));
    const QPoint outside = canvas->mapTo(&scroll, QPoint(qRound(80 * zoom), qRound(100 * zoom)));
    const QRgb dimmedRed = qRgb(qRed(red) / 2, qGreen(red) / 2, qBlue(red) / 2);
    const QImage cropping = onScreen(scroll, [&](const QImage& shot) {
      return near(shot.pixel(inside), red) && near(shot.pixel(outside), dimmedRed, 3);
    });
    ASSERT_FALSE(cropping.isNull()) << "the crop overlay never showed";
    EXPECT_TRUE(looksAsItsPicture(cropping, zoom, "crop"));
    model.setTool(EditorTool::select);
  }
}

}  // namespace
}  // namespace tovi
