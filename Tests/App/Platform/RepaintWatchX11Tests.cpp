// What a window of ours leaves to be drawn again on the shared Xvfb (no compositor), as a
// watch made before it goes hears it: another program's window under it is waited for
// until that program has drawn it; a window the server fills itself is not; a program
// that draws only part settles; one that never draws costs the bound.
#include "Platform/FloatingPanels.h"
#include "Platform/RepaintWatch.h"
#include "Platform/X11Grabber.h"

#include "Support/LatePainter.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QPalette>
#include <QWidget>

#include <chrono>
#include <memory>

namespace tovi {
namespace {

using std::chrono::milliseconds;

constexpr QRgb grey = 0xff808080;    // the late program's background
constexpr QRgb orange = 0xffff8000;  // its picture
constexpr QRgb blue = 0xff0000ff;    // our window

const Rect under{400, 300, 300, 200};
const Rect ours{450, 350, 200, 100};

QRgb rootPixel(const Rect& area) {
  const auto result = X11Grabber::application().grab({area.center().x, area.center().y, 1, 1});
  return result.hasValue() ? result->pixel(0, 0) : 0;
}

QImage filledWith(QRgb colour, QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  return picture;
}

// A panel of ours over `ours`, on the screen.
std::unique_ptr<QWidget> ourPanel() {
  auto panel = std::make_unique<QWidget>();
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(blue));
  panel->setPalette(palette);
  panel->setAutoFillBackground(true);
  FloatingPanels::setUp(panel.get());
  panel->setGeometry(ours.toQRectF().toRect());
  panel->show();
  EXPECT_TRUE(test::waitUntil([] { return rootPixel(ours) == blue; }));
  return panel;
}

// Our panel leaves the screen while a watch made before waits for what it uncovered.
bool watchPanelGo(milliseconds bound) {
  const auto panel = ourPanel();
  RepaintWatch watch({ours});
  panel->hide();
  return QCoro::waitFor(watch.until({ours}, bound));
}

TEST(RepaintWatch, WaitsUntilTheProgramUnderneathHasDrawnWhatOurWindowUncovered) {
  test::LatePainter painter(under, filledWith(orange, under.size.toQSizeF().toSize()), grey & 0xffffff,
                            milliseconds(300));
  ASSERT_TRUE(test::waitUntil([&] { return painter.drawings() == 1 && rootPixel(under) == orange; }));
  EXPECT_TRUE(watchPanelGo(milliseconds(20000)));
  EXPECT_EQ(painter.drawings(), 2);
  EXPECT_EQ(rootPixel(ours), orange);
}

TEST(RepaintWatch, DoesNotWaitForAWindowTheServerFillsItself) {
  test::RawClient client;
  const xcb_window_t window = client.show(under, orange & 0xffffff, nullptr, true);
  ASSERT_TRUE(test::waitUntil([&] { return rootPixel(under) == orange; }));
  // Were it waiting for anyone, the bound would end it.
  EXPECT_TRUE(watchPanelGo(milliseconds(5000)));
  EXPECT_EQ(rootPixel(ours), orange);
  client.destroy(window);
}

TEST(RepaintWatch, TakesAProgramThatDrewPartAndStoppedAsDone) {
  // Only the top half of its window is drawn by the program: the rest stays its background.
  test::LatePainter painter(under, filledWith(orange, {300, 100}), grey & 0xffffff, milliseconds(300));
  ASSERT_TRUE(test::waitUntil([&] {
    return painter.drawings() == 1 && rootPixel({400, 300, 10, 10}) == orange;
  }));
  EXPECT_TRUE(watchPanelGo(milliseconds(20000)));
  EXPECT_EQ(painter.drawings(), 2);
}

TEST(RepaintWatch, GivesUpAfterItsBoundWhenTheProgramNeverDraws) {
  test::LatePainter painter(under, filledWith(orange, under.size.toQSizeF().toSize()), grey & 0xffffff,
                            milliseconds(60000));
  ASSERT_TRUE(test::waitUntil([&] { return rootPixel(under) == grey; }));
  EXPECT_FALSE(watchPanelGo(milliseconds(500)));
  EXPECT_EQ(painter.drawings(), 0);
}

}  // namespace
}  // namespace tovi
