// Floating thumbnails: how many, where, how they come and go, and the same capture shown
// twice.
#include "Tovi/QuickAccess/QuickAccessController.h"

#include "Platform/Async.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/QuickAccess/QuickAccessSettings.h"
#include "Tovi/QuickAccess/ThumbnailPanel.h"
#include "ToviKit/Annotation/Annotation.h"

#include "Support/ChildRun.h"
#include "Support/FakeApplicationWindows.h"
#include "Support/FakeCaptureActions.h"
#include "Support/FakeHistorySink.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeRecordingResults.h"
#include "Support/ModelPrinters.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "ThumbnailTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

namespace tovi {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<CaptureItem> capture(int width, int height) { return test::still(width, height); }

// Sizes go in oldest first and frames come out in the same order. The last one rests 16 above the
// bottom edge and each older one ends 10 above the next. With heights 160, 110 and 200 in 1000
// points: 1000 - 16 - 200 = 784, 784 - 10 - 110 = 664, 664 - 10 - 160 = 494.
TEST(QuickAccessControllerLayout, StacksUpwardsFromABottomCornerNewestLowest) {
  struct Case {
    const char* name;
    Rect visible;
    // On the right, x is the right edge less 16 less the panel's own width, so panels of unequal
    // width share their right edge: 1000 - 16 - 300 = 684 and 1000 - 16 - 240 = 744.
    bool onRight;
    std::vector<Size> sizes;
    std::vector<Rect> expected;
  };
  const std::vector<Case> cases{
      {"one on the left", {0, 0, 1600, 1000}, false, {{240, 160}}, {{16, 824, 240, 160}}},
      {"one on the right", {0, 0, 1600, 1000}, true, {{240, 160}}, {{1344, 824, 240, 160}}},
      {"three, 10 points apart",
       {0, 0, 1600, 1000},
       false,
       {{240, 160}, {240, 110}, {240, 200}},
       {{16, 494, 240, 160}, {16, 664, 240, 110}, {16, 784, 240, 200}}},
      {"a screen beside another, without its top bar and dock",
       {1440, 25, 1280, 700},
       true,
       {{240, 200}, {240, 110}},
       {{2464, 389, 240, 200}, {2464, 599, 240, 110}}},
      {"panels of other widths align on the side",
       {0, 0, 1000, 800},
       true,
       {{300, 100}, {240, 100}},
       {{684, 574, 300, 100}, {744, 684, 240, 100}}},
      {"none", {0, 0, 1000, 800}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuickAccessController::frames(c.visible, c.onRight, c.sizes), c.expected);
  }
}

// The height is 240 x height / width, held between 110 and 200: 2000 x 1000 gives 120, 1000 x 2000
// would give 480 and is cut to 200, 3000 x 500 would give 40 and is raised to 110. A zero width
// must not divide by zero: with some height it takes the upper limit, and an empty size takes the
// lower one.
TEST(ThumbnailPanelSize, IsTwoHundredFortyWideAndAsHighAsTheCaptureWithinLimits) {
  struct Case {
    QSize pixels;
    QSize points;
  };
  const std::vector<Case> cases{
      {{2000, 1000}, {240, 120}}, {{1000, 2000}, {240, 200}}, {{3000, 500}, {240, 110}},
      {{300, 200}, {240, 160}},   {{300, 100}, {240, 110}},   {{0, 50}, {240, 200}},
      {{0, 0}, {240, 110}},       {{20000, 400}, {240, 110}},
  };
  for (const Case& c : cases) EXPECT_EQ(ThumbnailPanel::sizeFor(c.pixels), c.points) << c.pixels.width() << "x" << c.pixels.height();
}

class QuickAccessControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller_ = std::make_unique<QuickAccessController>(*settings_, ThumbnailModel::Services{}, actions_,
                                                          notifier_, history_, recordings_, windows_);
  }
  // The controller goes first, then the check makes sure that no thumbnail is left over to disturb
  // the next test's stack.
  void TearDown() override {
    controller_.reset();
    EXPECT_TRUE(test::thumbnailsGone());
  }

  // The available geometry leaves out bars and docks, and is the rectangle that the corner margins
  // are measured from.
  QRect area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
  // Where the panels go, oldest first, on the primary screen's left.
  std::vector<QRect> expectedFrames() const {
    // Uses the sizes the panels really have, so only the placing is predicted. The side is fixed
    // to the left: a test that turns on the right-hand preference cannot use this.
    std::vector<Size> sizes;
    for (const ThumbnailPanel* panel : controller_->panels()) sizes.push_back(Size::fromQSizeF(panel->size()));
    std::vector<QRect> frames;
    for (const Rect& frame : QuickAccessController::frames(Rect::fromQRectF(area()), false, sizes))
      frames.push_back(frame.toQRectF().toRect());
    return frames;
  }
  // Looks at the move animation only. A panel that is fading out may still count as settled.
  static bool settled(ThumbnailPanel* panel) {
    return panel->motion().state() == QAbstractAnimation::Stopped;
  }

  Async::ManualClock clock_;
  test::ScratchPreferences prefs_;
  // A view onto the scratch preferences. Tests change a preference after the controller was built,
  // and the next show follows it.
  std::unique_ptr<QuickAccessSettings> settings_ = PreferenceViews::quickAccess(*prefs_);
  test::FakeCaptureActions actions_;
  test::FakeNotifier notifier_;
  test::FakeHistorySink history_;
  test::FakeRecordingResults recordings_;
  test::FakeApplicationWindows windows_;
  std::unique_ptr<QuickAccessController> controller_;
};

// Seven captures leave items 1 to 6: the first is dropped and the rest keep their order, oldest at
// the front of the list.
TEST_F(QuickAccessControllerTest, KeepsTheSixNewestStackedInTheCorner) {
  prefs_->setQuickAccessOnRight(true);
  std::vector<std::shared_ptr<CaptureItem>> items;
  for (int i = 0; i < 7; ++i) {
    items.push_back(capture(440, 140));
    controller_->show(items.back());
  }
  const auto panels = controller_->panels();
  ASSERT_EQ(panels.size(), 6u);
  EXPECT_EQ(panels.front()->item(), items[1]);
  EXPECT_EQ(panels.back()->item(), items[6]);
  // 240 wide; 140 / 440 x 240 is under the lowest height.
  EXPECT_EQ(panels.back()->size(), QSize(240, 110));
  EXPECT_TRUE(panels.back()->isVisible());

  ASSERT_TRUE(test::waitUntil([&] { return settled(panels.back()); }));
  // QRect's bottom and right lie one less than top + height and left + width. Both sides of the
  // comparison carry that same one, so the margin is a plain 16.
  EXPECT_EQ(panels.back()->geometry().bottomRight(), area().bottomRight() - QPoint(16, 16));
  // bottom() is the last row inside the upper panel, hence the extra 1 before the gap of 10. Only
  // heights are compared, and a slide is horizontal, so the upper panel need not have settled.
  EXPECT_EQ(panels[4]->geometry().bottom(), panels.back()->geometry().top() - 1 - 10);

  // The same capture again: no second thumbnail.
  controller_->show(items[3]);
  EXPECT_EQ(controller_->panels().size(), 6u);

  // The list is empty as soon as the call returns, with no wait for any animation.
  controller_->closeAll();
  EXPECT_TRUE(controller_->panels().empty());
}

// The panel is never the active window: its buttons' tooltips show all the same.
TEST_F(QuickAccessControllerTest, EveryButtonOfAThumbnailShowsItsTooltip) {
  controller_->show(capture(300, 200));
  ThumbnailPanel* panel = controller_->panels().front();
  EXPECT_TRUE(panel->testAttribute(Qt::WA_AlwaysShowToolTips));
  const QList<QToolButton*> buttons = panel->findChildren<QToolButton*>();
  EXPECT_EQ(buttons.size(), 6) << "close, four actions and More";
  for (const QToolButton* button : buttons) EXPECT_FALSE(button->toolTip().isEmpty());
}

// No side is set here, so the preference's default decides.
TEST_F(QuickAccessControllerTest, LeftCornerByDefault) {
  controller_->show(capture(100, 100));
  ASSERT_EQ(controller_->panels().size(), 1u);
  ThumbnailPanel* panel = controller_->panels().front();
  ASSERT_TRUE(test::waitUntil([&] { return settled(panel); }));
  EXPECT_EQ(panel->geometry().bottomLeft(), area().bottomLeft() + QPoint(16, -16));
}

// Runs once for each side, as the start position is mirrored: the panel comes from the edge it
// will rest against.
TEST_F(QuickAccessControllerTest, ANewThumbnailSlidesInFromBeyondTheEdgeAndStartsItsCountdown) {
  for (const bool onRight : {false, true}) {
    SCOPED_TRACE(onRight ? "right" : "left");
    prefs_->setQuickAccessOnRight(onRight);
    controller_->show(capture(300, 200));
    ThumbnailPanel* panel = controller_->panels().back();
    // The + 1 turns QRect's inclusive right and bottom into true edges. 300 x 200 pixels make a
    // panel of 240 x 160, which are the two sizes subtracted.
    const QPoint target(onRight ? area().right() + 1 - 16 - 240 : area().left() + 16, area().bottom() + 1 - 16 - 160);
    // Entirely outside the screen, 30 points beyond its width.
    EXPECT_EQ(panel->pos(), target + QPoint(onRight ? 270 : -270, 0));
    // The position is still the start one here, because the event loop has not run since show; the
    // place the panel is heading for is read from the animation's end value.
    EXPECT_EQ(panel->motion().endValue().toPoint(), target);
    EXPECT_EQ(panel->motion().duration(), 220);
    EXPECT_EQ(panel->motion().easingCurve().type(), QEasingCurve::OutCubic);
    // A new panel is opaque from the start: it arrives by moving, not by fading in.
    EXPECT_EQ(panel->windowOpacity(), 1.0);
    // The countdown is already set while the panel is still sliding.
    EXPECT_TRUE(panel->model()->deadline());
    ASSERT_TRUE(test::waitUntil([&] { return settled(panel); }));
    EXPECT_EQ(panel->pos(), target);
    // Empties the stack, so that the next side's panel is again alone and its target is the lowest
    // place.
    controller_->closeAll();
  }
}

// Showing an item that already has a thumbnail must renew the picture and leave order, place and
// countdown alone. The older of two panels is used, so a move to the newest place would be seen.
TEST_F(QuickAccessControllerTest, TheSameCaptureAgainOnlyMakesItsPictureAgain) {
  const auto first = capture(300, 200);
  controller_->show(first);
  controller_->show(capture(300, 100));
  const auto panels = controller_->panels();
  ASSERT_TRUE(test::waitUntil([&] { return settled(panels[0]) && settled(panels[1]); }));
  // Without this step a restarted countdown would end at the same moment as the old one, and the
  // comparison of deadlines below would prove nothing.
  clock_.advance(2s);
  const auto deadline = panels[0]->model()->deadline();
  const QRect frame = panels[0]->geometry();
  // A QImage's cache key stays the same for the same pixel data, so a new key means the picture
  // was made again.
  const qint64 picture = panels[0]->model()->image().cacheKey();

  first->document.annotations.push_back(Annotation(QUuid::createUuid(), Annotation::Kind::rectangle, {10, 10},
                                                   Point{100, 100}, {}, RGBA::Red(), 6, true, QString(), 24, 0));
  controller_->show(first);
  EXPECT_EQ(controller_->panels(), panels) << "no new thumbnail, the same order";
  EXPECT_NE(panels[0]->model()->image().cacheKey(), picture);
  // The point lies inside the mark, which runs from 10,10 to 100,100. The capture is small enough
  // not to be reduced, so the same coordinates fit both pictures.
  EXPECT_EQ(panels[0]->model()->image().pixel(50, 50), first->renderedPicture().pixel(50, 50));
  EXPECT_EQ(panels[0]->model()->deadline(), deadline) << "the countdown goes on";
  EXPECT_EQ(panels[0]->geometry(), frame);
  EXPECT_TRUE(settled(panels[0]) && settled(panels[1])) << "nothing moves";
}

// Six is the limit. The seventh removes the oldest without a fade and puts the others in their new
// places without a slide; only the newcomer is animated.
TEST_F(QuickAccessControllerTest, ASeventhCapturePushesTheOldestOutAtOnce) {
  // Six of the lowest height fit the screen's height.
  for (int i = 0; i < 6; ++i) controller_->show(capture(300, 100 + 5 * i));
  std::vector<ThumbnailPanel*> before = controller_->panels();
  ASSERT_TRUE(test::waitUntil([&] { return std::all_of(before.begin(), before.end(), settled); }));
  // A QPointer turns null if the panel is deleted, so the check below may ask about it either way.
  const QPointer<ThumbnailPanel> oldest = before.front();

  controller_->show(capture(300, 120));
  const auto panels = controller_->panels();
  ASSERT_EQ(panels.size(), 6u);
  EXPECT_TRUE(!oldest || !oldest->isVisible()) << "gone without fading";
  // Compares addresses only, starting after the oldest, so the panel that may be gone is not
  // touched. The five that stay are the same objects in the same order.
  EXPECT_EQ(std::vector<ThumbnailPanel*>(panels.begin(), panels.end() - 1),
            std::vector<ThumbnailPanel*>(before.begin() + 1, before.end()));
  const std::vector<QRect> expected = expectedFrames();
  // Leaves out the last panel, which is still on its way in; its target is compared separately
  // below.
  for (std::size_t i = 0; i + 1 < panels.size(); ++i)
    EXPECT_EQ(panels[i]->geometry(), expected[i]) << "jumped up at once: " << i;
  EXPECT_EQ(panels.back()->motion().state(), QAbstractAnimation::Running) << "the new one slides in";
  EXPECT_EQ(panels.back()->motion().endValue().toPoint(), expected.back().topLeft());
}

// All three panels are 160 high, so the place the upper one moves to is exactly the one the middle
// one leaves.
TEST_F(QuickAccessControllerTest, ClosingTheMiddleOfThreeFadesItWhileTheUpperOneMovesDown) {
  for (int i = 0; i < 3; ++i) controller_->show(capture(300, 200));
  const auto panels = controller_->panels();
  ASSERT_TRUE(test::waitUntil([&] { return std::all_of(panels.begin(), panels.end(), settled); }));
  const QRect middlePlace = panels[1]->geometry();
  // The panel is deleted some time after its fade, so it is watched through a pointer that
  // notices.
  const QPointer<ThumbnailPanel> middle = panels[1];

  // Closing goes through the model, as the close button or a countdown would, and reaches the
  // controller from there.
  middle->model()->close();
  // The closed panel leaves the list at once, though it stays on screen while it fades. Layouts
  // made meanwhile do not count it.
  EXPECT_EQ(controller_->panels(), (std::vector<ThumbnailPanel*>{panels[0], panels[2]}));
  EXPECT_EQ(middle->fade().state(), QAbstractAnimation::Running);
  EXPECT_EQ(middle->fade().duration(), 180);
  EXPECT_EQ(middle->fade().endValue().toDouble(), 0.0);
  EXPECT_EQ(panels[0]->motion().state(), QAbstractAnimation::Running);
  EXPECT_EQ(panels[0]->motion().duration(), 180);
  EXPECT_EQ(panels[0]->motion().endValue().toPoint(), middlePlace.topLeft());

  ASSERT_TRUE(test::waitUntil([&] { return !middle || !middle->isVisible(); }));
  ASSERT_TRUE(test::waitUntil([&] { return settled(panels[0]); }));
  EXPECT_EQ(panels[0]->geometry(), middlePlace);

  // Closed twice: the second time finds nothing.
  if (middle) controller_->close(middle, true);
  // A second close of a panel already out of the list must not remove another one.
  EXPECT_EQ(controller_->panels().size(), 2u);
}

// Closing everything must work on an empty stack, and must leave no countdown or model that could
// later act on thumbnails already gone.
TEST_F(QuickAccessControllerTest, CloseAllOnNoneAndCountdownsAfterIt) {
  controller_->closeAll();
  EXPECT_TRUE(controller_->panels().empty());

  controller_->show(capture(300, 200));
  controller_->show(capture(300, 200));
  const QPointer<ThumbnailModel> model = controller_->panels().front()->model();
  controller_->closeAll();
  EXPECT_TRUE(controller_->panels().empty());
  if (model) model->close();
  // Longer than the default countdown of 7 s, so any countdown still alive would have fired.
  clock_.advance(10s);
  EXPECT_TRUE(controller_->panels().empty());

  // The next one starts a new stack.
  controller_->show(capture(300, 200));
  ASSERT_EQ(controller_->panels().size(), 1u);
  // A lone panel gets the lowest place, which shows that the two closed ones no longer take up
  // room.
  EXPECT_EQ(controller_->panels().front()->motion().endValue().toPoint(), expectedFrames().front().topLeft());
}

// Refresh looks for the very item, not one like it: the first call passes another capture of the
// same 300 x 200 pixels and must change nothing.
TEST_F(QuickAccessControllerTest, RefreshMakesTheShownPictureAgainAndIgnoresOtherCaptures) {
  const auto shown = capture(300, 200);
  controller_->show(shown);
  ThumbnailModel* model = controller_->panels().front()->model();
  const qint64 picture = model->image().cacheKey();

  controller_->refresh(capture(300, 200));
  EXPECT_EQ(model->image().cacheKey(), picture);

  shown->document.annotations.push_back(Annotation(QUuid::createUuid(), Annotation::Kind::rectangle, {0, 0},
                                                   Point{300, 200}, {}, RGBA::Red(), 6, true, QString(), 24, 0));
  controller_->refresh(shown);
  EXPECT_NE(model->image().cacheKey(), picture);
  // 300 x 200 pixels still give 240 x 160; a refresh replaces the picture, not the panel's size.
  EXPECT_EQ(controller_->panels().front()->size(), QSize(240, 160)) << "the size stays";
}

// The screens are set when the application starts, so the test runs itself again in a child with
// two of them. Showing a capture picks the screen under the pointer, and the whole stack goes
// there, older thumbnails included.
TEST_F(QuickAccessControllerTest, ACaptureOnTheSecondDisplayMovesTheStackThere) {
  if (!test::inChild())
    return test::runInChild(
        {QStringLiteral("-platform"), test::offscreenScreens(QStringLiteral("two-displays"))}, {});
  // Right: 1280 x 800 points from x 1440; Left: 1440 x 900.
  QCursor::setPos(1500, 700);
  controller_->show(capture(300, 200));
  ThumbnailPanel* first = controller_->panels().front();
  EXPECT_EQ(controller_->anchorScreen()->name(), QStringLiteral("Right"));
  ASSERT_TRUE(test::waitUntil([&] { return settled(first); }));
  // x is 1440 + 16 = 1456 and y is 800 - 16 - 160 = 624.
  EXPECT_EQ(first->geometry(), QRect(1456, 624, 240, 160));

  QCursor::setPos(100, 100);
  controller_->show(capture(300, 100));
  ThumbnailPanel* second = controller_->panels().back();
  EXPECT_EQ(controller_->anchorScreen()->name(), QStringLiteral("Left"));
  ASSERT_TRUE(test::waitUntil([&] { return settled(first) && settled(second); }));
  EXPECT_EQ(second->geometry(), QRect(16, 774, 240, 110));
  // The older panel came over from the other screen and sits above the new one: 900 - 16 - 110 =
  // 774, then 774 - 10 - 160 = 604.
  EXPECT_EQ(first->geometry(), QRect(16, 604, 240, 160));

  // Later layouts stay there, wherever the pointer is.
  QCursor::setPos(1500, 700);
  // Closing lays the stack out again with the pointer on the other screen. The anchor was chosen
  // by the last show, so the first panel only drops to 900 - 16 - 160 = 724.
  second->model()->close();
  ASSERT_TRUE(test::waitUntil([&] { return settled(first); }));
  EXPECT_EQ(first->geometry(), QRect(16, 724, 240, 160));
}

// Six tall thumbnails (200 points high) do not fit a 1080-point screen, nor three a 768-point
// one: the oldest go, and every thumbnail stays whole on its screen.
TEST_F(QuickAccessControllerTest, TheStackNeverLeavesTheScreen) {
  if (!test::inChild())
    return test::runInChild(
        {QStringLiteral("-platform"), test::offscreenScreens(QStringLiteral("tall-and-short"))}, {});
  const struct {
    QPoint pointer;
    const char* screen;
    // Five need 5 x 200 + 4 x 10 + 16 = 1056 of 1080 points, and a sixth would need 1266. Three
    // need 636 of 768, and a fourth would need 846.
    std::size_t kept;
  } cases[] = {{{900, 500}, "Tall", 5}, {{2500, 400}, "Short", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    QCursor::setPos(c.pointer);
    std::vector<std::shared_ptr<CaptureItem>> items;
    for (int i = 0; i < 6; ++i) {
      // 300 x 600 would be 480 high and is cut to 200, the tallest a thumbnail can be.
      items.push_back(capture(300, 600));
      controller_->show(items.back());
      EXPECT_EQ(controller_->anchorScreen()->name(), QString::fromLatin1(c.screen));
      const QRect screen = controller_->anchorScreen()->geometry();
      // Checked after every capture and not just at the end, since a stack could leave the screen
      // for a moment before the oldest is dropped.
      for (ThumbnailPanel* panel : controller_->panels()) {
        ASSERT_TRUE(test::waitUntil([&] { return settled(panel); }));
        EXPECT_TRUE(screen.contains(panel->geometry())) << i << ": " << panel->geometry().y();
      }
    }
    ASSERT_EQ(controller_->panels().size(), c.kept);
    EXPECT_EQ(controller_->panels().back()->item(), items.back()) << "the newest stays";
    // Of six items the last `kept` remain, so the oldest left is items[1] on the tall screen and
    // items[3] on the short one.
    EXPECT_EQ(controller_->panels().front()->item(), items[6 - c.kept]) << "the oldest went";
    EXPECT_EQ(controller_->panels().front()->size(), QSize(240, 200));
    controller_->closeAll();
  }
}

}  // namespace
}  // namespace tovi
