/*
 * Puts a selection view into a state by its setters or by synthetic events, then checks the pixels
 * it draws, the frames it reports or the outcomes it signals. The pixel checks mostly use a flat
 * grey picture with one red pixel, so an expected shade follows from blending arithmetic and the
 * red one shows exactly which pixel was sampled. Two tests and the 2x drawing also compare whole
 * images with stored references. Scratch preferences and the settings made from them are declared
 * before the views that receive them, so they outlive those views.
 */
#include "Tovi/Capture/SelectionView.h"

#include "Platform/Async.h"
#include "Platform/DisplayGeometry.h"
#include "Tovi/Capture/SelectionToolbar.h"
#include "Tovi/Capture/SelectionToolbarModel.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/Toast.h"
#include "Tovi/Common/ToastView.h"

#include "SelectionTestSupport.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Capture/SelectionSettings.h"
#include "Tovi/PreferenceViews.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

#include <cstdlib>
#include <vector>

namespace tovi {
namespace {

using Mode = SelectionModel::Mode;

constexpr std::uint32_t displayID = 7;
const QRgb grey = qRgb(128, 128, 128);
// Grey under black at 0.35: the frozen picture outside the selection.
constexpr int dimmedGrey = 83;

// The first rectangle is in points and the second in pixels, so a 400 x 400 display at scale 2 has
// 800 x 800 pixels and needs a picture of that size.
Display display(double width, double height, double scale = 1) {
  return {displayID, QString(), {0, 0, width, height}, {0, 0, width * scale, height * scale}, scale};
}

// A grey picture of the display with one pure red pixel.
QImage picture(QSize size, QPoint red) {
  // Tests that don't care about the red pixel put it at (0, 0), away from the places they sample.
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(grey);
  image.setPixel(red, qRgb(255, 0, 0));
  return image;
}

// The view drawn into a transparent image of its size.
QImage render(const SelectionView& view) {
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // `QWidget::render` isn't const, hence the cast. With the window background left out, whatever
  // the view doesn't paint stays transparent, which the live-screen test relies on when it reads
  // alpha.
  const_cast<SelectionView&>(view).render(&image, {}, {}, QWidget::DrawChildren);
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Alpha is compared too, so a see-through pixel can't pass for an opaque one of the same colour.
bool near(QRgb a, QRgb b, int tolerance = 2) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}
QRgb greyLevel(int v) { return qRgb(v, v, v); }
// The label boxes' black at 0.72 over the grey picture, dimmed or not.
bool isLabelBox(QRgb p) { return qRed(p) < 40 && qRed(p) == qBlue(p); }

TEST(SelectionView, DimsAroundTheHoleAndFramesIt) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  // With the loupe off, its disc can't cover a pixel that is sampled below.
  prefs->setShowMagnifier(false);
  SelectionView view(SelectionPurpose::allInOne, display(400, 300), picture({400, 300}, {0, 0}), true, {},
                     *selection);
  view.setMouse({390, 10});
  view.setSelection(Rect(100, 80, 150, 100));
  QImage image = render(view);

  // Black at 0.35 leaves 128 × 0.65 = 83.2 of the grey, within the tolerance of 2 around 83.
  EXPECT_TRUE(near(image.pixel(20, 20), greyLevel(dimmedGrey)));
  EXPECT_TRUE(near(image.pixel(175, 130), grey));
  EXPECT_TRUE(near(image.pixel(101, 130), grey));
  // The frame outside the hole: a white line right at its edge on a dark band.
  EXPECT_GT(qRed(image.pixel(99, 130)), 235);
  EXPECT_LT(qRed(image.pixel(98, 130)), 55);
  // The hole covers columns 100 to 249 and rows 80 to 179. The line therefore lies in column 99
  // and row 79 before it, but in column 250 and row 180 after it.
  EXPECT_GT(qRed(image.pixel(130, 79)), 235);
  EXPECT_GT(qRed(image.pixel(250, 130)), 235);
  EXPECT_GT(qRed(image.pixel(130, 180)), 235);
  EXPECT_LT(qRed(image.pixel(251, 130)), 55);
  // No handles until the selection is confirmed.
  EXPECT_FALSE(near(image.pixel(100, 80), qRgb(255, 255, 255), 4));
  // The size label below the selection.
  EXPECT_TRUE(isLabelBox(image.pixel(104, 192)));

  // The first image is a snapshot, so the view has to be drawn again to show the change. The
  // handle places come from the model: the loop checks that the view draws handles there, not that
  // the places themselves are right.
  view.setConfirmed(true);
  image = render(view);
  for (const Rect& handle : SelectionModel::handleRects({100, 80, 150, 100}))
    EXPECT_TRUE(near(image.pixel(int(handle.midX()), int(handle.midY())), qRgb(255, 255, 255)))
        << handle.midX() << ", " << handle.midY();
}

TEST(SelectionView, OverTheLiveScreenDimsLessAndLeavesTheHoleClear) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionView view(SelectionPurpose::screenshot, display(400, 300), picture({400, 300}, {0, 0}), false, {},
                     *selection);
  view.setSelection(Rect(100, 80, 150, 100));
  const QImage image = render(view);
  // An alpha of 64 out of 255 is black at about a quarter, against 0.35 over a frozen picture.
  // Inside the hole the alpha must be 0, so that the live screen shows through untouched.
  EXPECT_NEAR(qAlpha(image.pixel(20, 20)), 64, 1);
  EXPECT_EQ(qAlpha(image.pixel(175, 130)), 0);
  // The loupe still shows what the frozen picture holds.
  EXPECT_TRUE(view.model().showsLoupe());
}

TEST(SelectionView, HighlightsTheWindowUnderThePointerInWindowMode) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  // The window reaches from (300, 200) to (600, 500), so just its top-left 100 x 100 points fall
  // on this 400 x 300 display.
  const std::vector<SelectionModel::Window> windows{{3, {300, 200, 300, 300}, "Notes"}};
  SelectionView view(SelectionPurpose::screenshot, display(400, 300), picture({400, 300}, {0, 0}), true,
                     windows, *selection);
  view.setMode(Mode::window);
  view.setMouse({350, 250});
  const QImage image = render(view);
  const QRgb inside = image.pixel(360, 260);
  // Inside the window the pixel must match neither the plain nor the dimmed grey. The wider
  // tolerance of 4 rejects a tint too faint to tell from either.
  EXPECT_FALSE(near(inside, grey, 4));
  EXPECT_FALSE(near(inside, greyLevel(dimmedGrey), 4));
  EXPECT_TRUE(near(image.pixel(200, 150), greyLevel(dimmedGrey)));
  // The part on this display is framed.
  EXPECT_GT(qRed(image.pixel(299, 260)), 235);
  EXPECT_GT(qRed(image.pixel(360, 199)), 235);
}

// Size labels stay 4 points inside every edge of the display and move into the selection
// at the bottom.
TEST(SelectionView, SizeLabelsStayOnTheDisplay) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  prefs->setShowMagnifier(false);
  // `inBox` must hit the label and `outside` must miss it, so each pair brackets one edge of the
  // box. In the bottom-right corner, for example, the box may reach x = 396 on the 400-point
  // display: 394 lies in it and 397 beyond it.
  const struct {
    const char* name;
    Rect selection;
    QPoint inBox;
    QPoint outside;  // just beside the box, dimmed picture
  } cases[] = {
      {"below", {100, 80, 150, 100}, {104, 192}, {104, 186}},
      {"at the left edge", {0, 80, 150, 100}, {6, 192}, {2, 192}},
      {"at the bottom edge, inside", {50, 250, 100, 50}, {54, 274}, {54, 268}},
      {"in the bottom-right corner", {380, 250, 20, 50}, {394, 281}, {397, 281}},
      {"at the right edge", {380, 20, 20, 60}, {394, 98}, {397, 98}},
      {"at the top edge", {100, 0, 150, 40}, {104, 52}, {104, 46}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new view for each case, so no label position carries over from the selection before.
    SelectionView view(SelectionPurpose::allInOne, display(400, 300), picture({400, 300}, {0, 0}), true, {},
                       *selection);
    view.setSelection(c.selection);
    const QImage image = render(view);
    // Black at 0.72 leaves 28 percent of what lies under it: about 23 over the dimmed 83 and 36
    // over the plain 128. Both stay under the limit of 40, while the bare dimmed picture does not.
    EXPECT_TRUE(isLabelBox(image.pixel(c.inBox))) << std::hex << image.pixel(c.inBox);
    EXPECT_FALSE(isLabelBox(image.pixel(c.outside))) << std::hex << image.pixel(c.outside);
  }
}

// With a toolbar beside a confirmed selection, the size label goes where the toolbar
// leaves room: their rectangles never meet, wherever on the display the selection lies.
TEST(SelectionView, TheSizeLabelStaysClearOfTheToolbar) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  prefs->setShowMagnifier(false);
  // The view's own area in points, the space in which both the toolbar's geometry and the label's
  // frame are compared.
  const Rect bounds(0, 0, 800, 600);
  const struct {
    const char* name;
    Rect selection;
  } cases[] = {
      {"in the middle", {300, 200, 200, 100}},
      {"at the top edge", {300, 0, 200, 100}},
      {"at the bottom edge", {300, 500, 200, 100}},
      {"at the left edge", {0, 200, 200, 100}},
      {"at the right edge", {600, 200, 200, 100}},
      {"in the top-left corner", {0, 0, 150, 60}},
      {"in the bottom-right corner", {650, 540, 150, 60}},
      {"the whole display", {0, 0, 800, 600}},
      {"a thin strip at the bottom", {380, 588, 40, 12}},
      {"a thin strip at the top", {380, 0, 40, 12}},
      {"a narrow column at the right", {784, 0, 16, 600}},
  };
  // The purposes fill their toolbars with different buttons, so the space left for the label
  // differs as well. Eleven selections for three purposes make 33 views.
  for (const SelectionPurpose purpose :
       {SelectionPurpose::allInOne, SelectionPurpose::record, SelectionPurpose::scroll}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", purpose " << int(purpose));
      SelectionView view(purpose, display(800, 600), picture({800, 600}, {0, 0}), true, {}, *selection);
      view.setSelection(c.selection);
      // Confirmed by setter rather than by a drag, so the toolbar has to be asked for explicitly
      // on the next line.
      view.setConfirmed(true);
      view.showToolbar();
      ASSERT_NE(view.toolbar(), nullptr);
      const Rect toolbar = Rect::fromQRectF(QRectF(view.toolbar()->geometry()));
      const std::optional<Rect> label = view.sizeLabelFrame();
      // A label that was simply left out would never meet the toolbar, so its presence is required
      // first.
      ASSERT_TRUE(label);
      EXPECT_FALSE(label->intersects(toolbar))
          << "label " << label->minX() << "," << label->minY() << " " << label->width() << "x"
          << label->height() << ", toolbar " << toolbar.minX() << "," << toolbar.minY() << " "
          << toolbar.width() << "x" << toolbar.height();
      // Making way for the toolbar must not push the label off the display, which is the easy way
      // out when the selection fills the screen.
      EXPECT_TRUE(bounds.contains(*label));
    }
  }
}

// The loupe magnifies the pixels around the pointer, the one under it framed in the middle,
// and flips to whichever side has room; at the picture's edges the missing pixels are the
// dark disc.
TEST(SelectionView, TheLoupeShowsThePixelUnderThePointerNearEveryEdge) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  // The centre, the four corners and the middles of the four edges. 639.5 and 479.5 lie within the
  // last column and row, pixels 639 and 479.
  const Point pointers[] = {{0, 0},   {320, 240}, {639.5, 0},   {0, 479.5},  {639.5, 479.5},
                            {320, 0}, {0, 240},   {639.5, 240}, {320, 479.5}};
  for (const Point m : pointers) {
    SCOPED_TRACE(testing::Message() << m.x << ", " << m.y);
    const QPoint pixel(int(m.x), int(m.y));
    // The red pixel is put under the pointer, so the middle of the loupe must be red whichever way
    // it flips.
    SelectionView view(SelectionPurpose::screenshot, display(640, 480), picture({640, 480}, pixel), true, {},
                       *selection);
    view.setMouse(m);
    const QImage image = render(view);
    const Rect circle = view.model().loupeCircle();
    // Negative insets grow the circle by a point on each side, so the ring around it must fit on
    // the display too.
    EXPECT_TRUE(Rect(0, 0, 640, 480).contains(circle.insetBy(-1, -1)));
    // Reads the middle of a magnified pixel, counted from the one under the pointer. A picture
    // pixel is 8.4 points wide in the loupe and the centre is 63 points in, so `cell(1, 0)` reads
    // at 63 + 8.4 = 71.4. The frame check at 58.8 lies half a cell, 4.2 points, above the centre.
    const auto cell = [&](int dx, int dy) {
      return image.pixel(int(circle.minX() + 63 + dx * 8.4), int(circle.minY() + 63 + dy * 8.4));
    };
    EXPECT_TRUE(near(cell(0, 0), qRgb(255, 0, 0), 4)) << std::hex << cell(0, 0);
    const QRgb disc = greyLevel(26);
    // A neighbour off the picture shows the disc, any other shows grey. With the pointer at (0,
    // 0), the cells to the left and above are disc and those to the right and below are grey.
    EXPECT_TRUE(near(cell(-1, 0), pixel.x() == 0 ? disc : grey, 4)) << std::hex << cell(-1, 0);
    EXPECT_TRUE(near(cell(1, 0), pixel.x() == 639 ? disc : grey, 4)) << std::hex << cell(1, 0);
    EXPECT_TRUE(near(cell(0, -1), pixel.y() == 0 ? disc : grey, 4)) << std::hex << cell(0, -1);
    EXPECT_TRUE(near(cell(0, 1), pixel.y() == 479 ? disc : grey, 4)) << std::hex << cell(0, 1);
    // The centre pixel's white frame, and the ring.
    EXPECT_GT(qGreen(image.pixel(int(circle.minX() + 63), int(circle.minY() + 58.8))), 200);
    EXPECT_GT(qGreen(image.pixel(int(circle.midX()), int(circle.minY() + 1))), 150);
    // The position and colour label under it.
    EXPECT_TRUE(isLabelBox(image.pixel(int(circle.minX() + 4), int(circle.maxY() + 10))));
  }
}

TEST(SelectionView, TheLoupeSamplesPixelsAtTheDisplaysScale) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionView view(SelectionPurpose::screenshot, display(400, 400, 2), picture({800, 800}, {201, 101}),
                     true, {}, *selection);
  // At scale 2 this is (201.4, 101.8) in pixels, and cutting off the fractions gives the red pixel
  // (201, 101). Rounding would choose row 102, and cutting the point before scaling would give
  // (200, 100); both would show grey.
  view.setMouse({100.7, 50.9});
  const QImage image = render(view);
  const Rect circle = view.model().loupeCircle();
  EXPECT_TRUE(near(image.pixel(int(circle.minX() + 63), int(circle.minY() + 63)), qRgb(255, 0, 0), 4));
}

// On a display of two pixels per point the picture is drawn pixel for pixel, and the loupe
// and its shadow land where they do at one.
TEST(SelectionView, DrawsThePicturePixelForPixelAtTwicePointDensity) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionView view(SelectionPurpose::screenshot, display(400, 400, 2), picture({800, 800}, {201, 101}),
                     true, {}, *selection);
  // In pixels the selection spans 100 to 500 across and 40 to 240 down, so the red pixel lies
  // inside it and is drawn undimmed.
  view.setSelection(Rect(50, 20, 200, 100));
  view.setMouse({300, 300});
  // The `render` helper makes one pixel per point, which would hide any resampling. This image has
  // the display's own two pixels per point.
  QImage image(800, 800, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  view.render(&image, {}, {}, QWidget::DrawChildren);
  image = image.convertToFormat(QImage::Format_ARGB32);
  EXPECT_TRUE(test::matchesReferencePicture(test::halved(image), QStringLiteral("selection-view-2x")));
  EXPECT_TRUE(near(image.pixel(201, 101), qRgb(255, 0, 0), 4));
  // Smoothing or a shift by half a pixel would spread red into the neighbouring columns, so both
  // must stay grey.
  EXPECT_TRUE(near(image.pixel(200, 101), grey, 4));
  EXPECT_TRUE(near(image.pixel(202, 101), grey, 4));
  // The circle is in points and the image is read in pixels. The sample is taken 10 pixels away
  // from the centre on both axes; the pointer is far from the red pixel, so plain grey is expected
  // there.
  const Rect circle = view.model().loupeCircle().scaled(2);
  EXPECT_TRUE(near(image.pixel(int(circle.midX()) + 10, int(circle.midY()) + 10), greyLevel(128), 4));
  // The disc's shadow just below its bottom, centred under it.
  const QRgb belowDisc = image.pixel(int(circle.midX()), int(circle.maxY()) + 3);
  // The bare picture outside the selection is 83, so anything below 78 must come from the shadow.
  EXPECT_LT(qRed(belowDisc), dimmedGrey - 5);
}

TEST(SelectionView, HintOnlyOnTheDisplayUnderThePointerAndOnlyWhileChoosing) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  prefs->setShowMagnifier(false);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // The hint depends on where the real cursor is, not just on the position set on the view, so the
  // cursor is moved onto this screen first.
  QCursor::setPos(screen->geometry().topLeft() + QPoint(5, 5));
  Display here = DisplayGeometry::display(screen);
  // Keeps the screen's real id, which ties the view to the cursor's display, but fixes the size so
  // that the hint is found at the same pixel whatever the screen.
  here.frame = {0, 0, 600, 300};
  const struct {
    SelectionPurpose purpose;
    std::uint32_t id;
    bool hint;
  } cases[] = {{SelectionPurpose::screenshot, here.id, true},
               {SelectionPurpose::scroll, here.id, true},
               {SelectionPurpose::screenshot, here.id + 1, false}};
  for (const auto& c : cases) {
    Display d = here;
    d.id = c.id;
    SelectionView view(c.purpose, d, picture({600, 300}, {0, 0}), true, {}, *selection);
    // Far from the sampled pixel (300, 73), so nothing drawn at the pointer can be mistaken for
    // the hint.
    view.setMouse({5, 250});
    EXPECT_EQ(isLabelBox(render(view).pixel(300, 73)), c.hint) << int(c.purpose) << ' ' << c.id;
    // The press alone, with no move yet, starts the selection and must already take the hint away.
    mouse(view, QEvent::MouseButtonPress, {5, 250}, Qt::LeftButton);
    EXPECT_FALSE(isLabelBox(render(view).pixel(300, 73)));
  }
  EXPECT_EQ(
      SelectionView::hint(SelectionPurpose::record),
      QStringLiteral(
          "Drag to record an area \u00B7 Space: a window \u00B7 Return: full screen \u00B7 Esc: cancel"));
}

TEST(SelectionView, CCopiesTheColourUnderThePointer) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionView view(SelectionPurpose::screenshot, display(200, 150, 2), picture({400, 300}, {201, 101}),
                     true, {}, *selection);
  QStringList copied;
  QObject::connect(&view, &SelectionView::colourCopied, [&](const QString& hex) { copied << hex; });
  // A known text beforehand tells a copy that never happened from one that put in the wrong value.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  // (100.7, 50.9) at scale 2 falls in pixel (201, 101), the red one. The point (10, 10) used
  // afterwards falls in pixel (20, 20), whose grey of 128 is 80 in hexadecimal.
  view.setMouse({100.7, 50.9});
  key(view, Qt::Key_C);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#FF0000"));
  view.setMouse({10, 10});
  key(view, Qt::Key_C);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#808080"));
  EXPECT_EQ(copied, (QStringList{"#FF0000", "#808080"})) << "each copy is told to the overlay's owner";

  // Without a frozen picture there is nothing to copy.
  SelectionView live(SelectionPurpose::screenshot, display(200, 150), std::nullopt, false, {}, *selection);
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QObject::connect(&live, &SelectionView::colourCopied, [&](const QString& hex) { copied << hex; });
  key(live, Qt::Key_C);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_EQ(copied.size(), 2) << "no copy to tell";
  EXPECT_FALSE(live.model().showsLoupe() && live.frozen());
}

// "Colour copied" shows at the top of the screen, where the hint line is: the hint moves
// below the toast while it shows, and back once it is gone.
TEST(SelectionView, TheHintLineMakesWayForAToast) {
  // Created before the toast, so that the toast's time runs on this clock and passes only when the
  // test advances it.
  Async::ManualClock clock;
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  prefs->setShowMagnifier(false);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  QCursor::setPos(screen->geometry().topLeft() + QPoint(5, 5));
  const Display here = DisplayGeometry::display(screen);
  // The toast is placed on the real screen, so here the view takes the screen's full frame instead
  // of a fixed size, and the picture is made to match it.
  SelectionView view(SelectionPurpose::screenshot, here, picture(here.frame.size.toQSizeF().toSize(), {0, 0}),
                     true, {}, *selection);
  view.setMouse({5, 250});
  const std::optional<Rect> alone = view.hintFrame();
  ASSERT_TRUE(alone);

  // As the application tells a copied colour.
  QObject::connect(&view, &SelectionView::colourCopied, [](const QString& hex) {
    Toast::show(QStringLiteral("Colour copied"), hex, QStringLiteral("eyedropper"), 1.8);
  });
  key(view, Qt::Key_C);
  // Turns null by itself once the panel is deleted, which is how the test later sees that the
  // toast has gone.
  const QPointer<ToastView> toast = Toast::panel();
  ASSERT_TRUE(toast);
  const QRect global = toast->frameGeometry();
  // The toast is a window in screen coordinates, while the hint's frame counts from the view's
  // corner. Subtracting the display's origin brings both into the same space.
  const Rect toastFrame(global.x() - here.frame.minX(), global.y() - here.frame.minY(), global.width(),
                        global.height());
  // A precondition: if the toast missed the hint's usual place, the check that the moved hint
  // avoids it would prove nothing.
  ASSERT_TRUE(alone->intersects(toastFrame)) << "the toast would cover the hint";
  const std::optional<Rect> moved = view.hintFrame();
  ASSERT_TRUE(moved);
  EXPECT_FALSE(moved->intersects(toastFrame));
  EXPECT_TRUE(Rect(0, 0, here.frame.width(), here.frame.height()).contains(*moved));
  // Drawn where it now is.
  EXPECT_TRUE(isLabelBox(render(view).pixel(int(moved->midX()), int(moved->minY()) + 2)));

  // Two seconds is past the 1.8 the toast was given. Its removal can still need turns of the event
  // loop, hence the wait before the hint is expected back in its first place.
  clock.advance(std::chrono::seconds(2));
  ASSERT_TRUE(test::waitUntil([&] { return !toast; }));
  EXPECT_EQ(view.hintFrame(), alone);
}

TEST(SelectionView, PointerEventsMakeTheSelection) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionView view(SelectionPurpose::screenshot, display(400, 300), picture({400, 300}, {0, 0}), true, {},
                     *selection);
  OutcomeLog finished(view);
  int started = 0;
  QObject::connect(&view, &SelectionView::selectionStarted, &view, [&] { ++started; });
  // The start is cut to whole points, (10, 20); rounding would give 21 for the row. The move to x
  // = 500 runs off the 400-point display, so the width stops at 400 - 10 = 390, and the height is
  // 120 - 20 = 100.
  mouse(view, QEvent::MouseButtonPress, {10.4, 20.6}, Qt::LeftButton);
  mouse(view, QEvent::MouseMove, {500, 120}, Qt::LeftButton);
  EXPECT_EQ(view.selection(), Rect(10, 20, 390, 100));
  // For a screenshot the release reports the area at once, with no confirmation step between.
  mouse(view, QEvent::MouseButtonRelease, {500, 120}, Qt::NoButton);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(finished.outcomes, (std::vector<SelectionOutcome>{SelectionOutcome::Area{
                                   displayID, {10, 20, 390, 100}, SelectionAction::capture()}}));
  key(view, Qt::Key_Escape);
  EXPECT_EQ(finished.outcomes.back(), SelectionOutcome(SelectionOutcome::Cancelled{}));

  // Over a confirmed selection the pointer offers to move it; on its side, to resize it.
  SelectionView confirm(SelectionPurpose::record, display(400, 300), std::nullopt, false, {}, *selection);
  // A recording needs confirmation, so the same gesture leaves a confirmed selection from (100,
  // 100) to (200, 200) instead of an outcome.
  dragOut(confirm, {100, 100}, {200, 200});
  ASSERT_TRUE(confirm.confirmed());
  mouse(confirm, QEvent::MouseMove, {150, 150}, Qt::NoButton);
  EXPECT_EQ(confirm.cursor().shape(), Qt::OpenHandCursor);
  // x = 200 is the right side, halfway down and so away from the corners: the pointer offers to
  // change the width alone.
  mouse(confirm, QEvent::MouseMove, {200, 150}, Qt::NoButton);
  EXPECT_EQ(confirm.cursor().shape(), Qt::SizeHorCursor);
  mouse(confirm, QEvent::MouseMove, {300, 250}, Qt::NoButton);
  EXPECT_EQ(confirm.cursor().shape(), Qt::CrossCursor);
  // Space would pick window mode while choosing, but it must not change the mode once a selection
  // is confirmed.
  key(confirm, Qt::Key_Space);
  EXPECT_EQ(confirm.mode(), Mode::area);
  // Keys the selection does not use are passed on.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
  // Sent by hand rather than through `key`, because the event must still be at hand afterwards to
  // see whether the view accepted it.
  QCoreApplication::sendEvent(&confirm, &other);
  EXPECT_FALSE(other.isAccepted());
}

TEST(SelectionView, TheToolbarFollowsTheSelection) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionView view(SelectionPurpose::allInOne, display(800, 400), std::nullopt, false, {}, *selection);
  OutcomeLog finished(view);
  EXPECT_EQ(view.toolbar(), nullptr);
  // The selection's middle is at x = 400 and its bottom at 150. The toolbar is centred on the one
  // and placed 12 points below the other, at 162.
  dragOut(view, {300, 100}, {500, 150});
  ASSERT_NE(view.toolbar(), nullptr);
  ASSERT_NE(view.toolbarModel(), nullptr);
  EXPECT_EQ(view.toolbarModel()->purpose(), SelectionPurpose::allInOne);
  EXPECT_EQ(view.toolbarModel()->view(), &view);
  const QSize size = view.toolbar()->sizeHint();
  const int x = qRound(400 - size.width() / 2.0);
  EXPECT_EQ(view.toolbar()->geometry(), QRect(QPoint(x, 162), size));
  // With Shift an arrow key moves the selection by 10 points, so the toolbar goes from 162 to 172.
  // The selection now spans 110 to 160 down.
  key(view, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(view.toolbar()->geometry(), QRect(QPoint(x, 172), size));
  // Moved to the bottom: the toolbar goes above.
  mouse(view, QEvent::MouseButtonPress, {400, 130}, Qt::LeftButton);
  // Far past the bottom. The move stops where the 50-point-high selection still fits the 400-point
  // display, at y = 350, and keeps its size. With no room left below, the toolbar's bottom edge
  // goes 12 points above the selection.
  mouse(view, QEvent::MouseMove, {400, 1000}, Qt::LeftButton);
  mouse(view, QEvent::MouseButtonRelease, {400, 1000}, Qt::NoButton);
  EXPECT_EQ(view.selection(), Rect(300, 350, 200, 50));
  EXPECT_EQ(view.toolbar()->geometry(), QRect(QPoint(x, 350 - 12 - size.height()), size));
  // A delay changes the timer's title, and so the toolbar's width; it stays centred.
  view.toolbarModel()->setTimer(10);
  // Asked again because the new title changes the width; the toolbar must have been placed anew by
  // then, without the selection having moved.
  const QSize retitled = view.toolbar()->sizeHint();
  EXPECT_NE(retitled.width(), size.width());
  EXPECT_EQ(view.toolbar()->geometry(),
            QRect(QPoint(qRound(400 - retitled.width() / 2.0), 350 - 12 - retitled.height()), retitled));

  // Cancelling from the toolbar reports an outcome. Escape on a confirmed selection instead drops
  // it, together with its toolbar and model.
  view.toolbarModel()->cancel();
  EXPECT_EQ(finished.outcomes, std::vector<SelectionOutcome>{SelectionOutcome::Cancelled{}});
  key(view, Qt::Key_Escape);
  EXPECT_EQ(view.toolbar(), nullptr);
  EXPECT_EQ(view.toolbarModel(), nullptr);
}

// A delay chosen on one toolbar must not survive into the next selection, whose toolbar
// shows no delay: Return there captures at once.
TEST(SelectionView, ReturnUsesTheDelayTheToolbarShows) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionView view(SelectionPurpose::allInOne, display(400, 300), std::nullopt, false, {}, *selection);
  OutcomeLog finished(view);
  dragOut(view, {100, 100}, {200, 150});
  ASSERT_NE(view.toolbarModel(), nullptr);
  std::vector<int> titles;
  // The list shows what the model signals: setting 5 twice must signal once, since the second call
  // changes nothing.
  QObject::connect(view.toolbarModel(), &SelectionToolbarModel::timerChanged, &view,
                   [&](int s) { titles.push_back(s); });
  view.toolbarModel()->setTimer(5);
  view.toolbarModel()->setTimer(5);
  EXPECT_EQ(titles, std::vector<int>{5});
  EXPECT_EQ(view.timerSeconds(), 5);
  // Reporting doesn't end the selection, so Return and Enter can each give the same delayed
  // capture.
  key(view, Qt::Key_Return);
  key(view, Qt::Key_Enter);
  const SelectionOutcome delayed =
      SelectionOutcome::Area{displayID, {100, 100, 100, 50}, SelectionAction::timer(5)};
  EXPECT_EQ(finished.outcomes, (std::vector<SelectionOutcome>{delayed, delayed}));

  // Escape, then a new selection: its toolbar starts at "Timer", and so does Return.
  key(view, Qt::Key_Escape);
  // Escape dropped the confirmed selection and reported nothing. Return with no selection then
  // takes the full screen, which is the third entry in the list checked below.
  key(view, Qt::Key_Return);
  dragOut(view, {10, 10}, {50, 50});
  ASSERT_NE(view.toolbarModel(), nullptr);
  EXPECT_EQ(view.toolbarModel()->timer(), 0);
  EXPECT_EQ(view.timerSeconds(), 0);
  // The first of two presses on the new 40 x 40 selection. The second follows after the view's own
  // delay was set to 10, and both must report a plain capture, because the toolbar shows no delay.
  key(view, Qt::Key_Return);
  // Even a delay written to the view behind the toolbar's back is not what Return uses.
  view.setTimerSeconds(10);
  key(view, Qt::Key_Return);
  EXPECT_EQ(finished.outcomes,
            (std::vector<SelectionOutcome>{
                delayed, delayed, SelectionOutcome::FullScreen{displayID, SelectionAction::capture()},
                SelectionOutcome::Area{displayID, {10, 10, 40, 40}, SelectionAction::capture()},
                SelectionOutcome::Area{displayID, {10, 10, 40, 40}, SelectionAction::capture()}}));

  // A toolbar shown again for the same selection starts without a delay too.
  view.toolbarModel()->setTimer(3);
  // Showing the toolbar again must clear the delay in the view as well, or Return would still wait
  // the 3 seconds set just before.
  view.showToolbar();
  EXPECT_EQ(view.timerSeconds(), 0);
  key(view, Qt::Key_Return);
  EXPECT_EQ(finished.outcomes.back(), SelectionOutcome(SelectionOutcome::Area{
                                          displayID, {10, 10, 40, 40}, SelectionAction::capture()}));

  // The toolbar outlives no view: its buttons then do nothing.
  SelectionToolbarModel orphan(SelectionPurpose::allInOne, nullptr);
  orphan.setTimer(3);
  orphan.cancel();
  EXPECT_EQ(orphan.timer(), 3);
}

// A desktop to look at: a gradient wallpaper with two windows and some text.
QImage desktop(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient wallpaper(0, 0, size.width(), size.height());
  wallpaper.setColorAt(0, QColor(40, 70, 140));
  wallpaper.setColorAt(1, QColor(190, 90, 120));
  p.fillRect(image.rect(), wallpaper);
  // The title strip starts 8 points down, where the rounding of the corners ends, so its square
  // ends stay inside the body. The text is inset 40 points from the top to clear the strip, which
  // ends at 28.
  const auto window = [&p](QRectF r, QColor title, const QString& text) {
    QPainterPath body;
    body.addRoundedRect(r, 8, 8);
    p.fillPath(body, QColor(248, 248, 246));
    p.fillRect(QRectF(r.x(), r.y() + 8, r.width(), 20), title);
    p.setPen(QColor(40, 40, 40));
    p.drawText(r.adjusted(16, 40, -16, -16), Qt::TextWordWrap, text);
  };
  window({60, 50, 330, 230}, QColor(220, 220, 226),
         QStringLiteral("Inbox\n\nMeeting notes for Thursday\nThe quarterly figures are attached."));
  // Overlaps the first window, which reaches to (390, 280), and covers it because it is drawn
  // later.
  window({300, 170, 280, 200}, QColor(250, 225, 120),
         QStringLiteral("Notes\n\n- red, green, blue\n- #FF0000"));
  // The two patches meet at x = 460. The drag in the test below ends at (458, 302), 2 points from
  // that border, so the loupe has both colours in view.
  p.fillRect(QRectF(420, 290, 40, 30), QColor(230, 30, 30));
  p.fillRect(QRectF(460, 290, 40, 30), QColor(30, 180, 60));
  return image;
}

// A rectangle being dragged out over a frozen desktop, with the loupe at the pointer, then
// confirmed, with its handles, after a move of the pointer into it: both as their pictures.
TEST(SelectionView, DrawsASelectionWithTheLoupe) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionView view(SelectionPurpose::allInOne, display(640, 420), desktop({640, 420}), true, {},
                     *selection);
  // No release yet: the first picture is taken in the middle of the drag, while the loupe still
  // shows.
  mouse(view, QEvent::MouseButtonPress, {120, 90}, Qt::LeftButton);
  mouse(view, QEvent::MouseMove, {458, 302}, Qt::LeftButton);
  ASSERT_TRUE(view.model().showsLoupe());
  const QImage image = render(view);
  EXPECT_TRUE(test::matchesReferencePicture(test::halved(image), QStringLiteral("selection-view")));
  // The selection shows the desktop undimmed; around it, dimmed.
  const QImage frozen = *view.frozen();
  EXPECT_TRUE(near(image.pixel(200, 200), frozen.pixel(200, 200)));
  EXPECT_FALSE(near(image.pixel(30, 30), frozen.pixel(30, 30), 10));

  // Released where the move ended, so the selection keeps its size and is confirmed. The move
  // after it, with no button held, brings the pointer inside without dragging anything, and the
  // loupe must be gone.
  mouse(view, QEvent::MouseButtonRelease, {458, 302}, Qt::NoButton);
  mouse(view, QEvent::MouseMove, {300, 200}, Qt::NoButton);
  ASSERT_TRUE(view.confirmed());
  EXPECT_FALSE(view.model().showsLoupe());
  EXPECT_TRUE(
      test::matchesReferencePicture(test::halved(render(view)), QStringLiteral("selection-view-confirmed")));
}

}  // namespace
}  // namespace tovi
