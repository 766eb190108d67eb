// The selection session on Qt's offscreen platform: its overlays, its one outcome, and the
// await on it.
#include "Tovi/Capture/SelectionSession.h"

#include "Platform/Async.h"
#include "Platform/DisplayGeometry.h"
#include "Tovi/Capture/OverlaySelection.h"
#include "Tovi/Capture/OverlayWindow.h"
#include "Tovi/Capture/OverlayWindows.h"
#include "Tovi/Capture/SelectionView.h"
#include "Tovi/Common/HotkeyCenter.h"

#include "SelectionTestSupport.h"
#include "Support/ChildRun.h"
#include "Support/FakeHotkeyBackend.h"
#include "Support/FakeNotifier.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Capture/SelectionSettings.h"
#include "Tovi/PreferenceViews.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <vector>

namespace tovi {
namespace {

// Runs the event loop until the deferred deletions are done.
void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

std::vector<QPointer<QWidget>> watch(const SelectionSession& session) {
  std::vector<QPointer<QWidget>> windows;
  for (OverlayWindow* o : session.overlays()) windows.emplace_back(o);
  return windows;
}

QCoro::Task<> awaitInto(SelectionSession& session, std::optional<SelectionOutcome>& into) {
  auto outcome = session.outcome();
  into = co_await outcome;
}

TEST(SelectionSession, CoversEachDisplayWithAnOverlayAndGivesTheKeysToTheOneUnderThePointer) {
  if (!test::inChild())
    return test::runInChild(
        {QStringLiteral("-platform"), test::offscreenScreens(QStringLiteral("two-displays"))}, {});
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  const std::vector<Display> displays = DisplayGeometry::displays();
  ASSERT_EQ(displays.size(), 2u);
  QImage left(1440, 900, QImage::Format_RGB32);
  left.fill(Qt::darkCyan);
  QCursor::setPos(1500, 100);

  SelectionSession session(SelectionPurpose::allInOne, {{displays[0].id, left}}, false, {}, *selection,
                           nullptr);
  ASSERT_EQ(session.overlays().size(), 2u);
  const std::vector<SelectionView*> views = session.views();
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(session.overlays()[i]->geometry(), displays[i].frame.toQRectF().toRect());
    EXPECT_EQ(views[i]->displayID(), displays[i].id);
    EXPECT_EQ(views[i]->geometry(), QRect(QPoint(0, 0), displays[i].frame.size.toQSizeF().toSize()));
    EXPECT_FALSE(session.overlays()[i]->isVisible());
  }
  // The picture stays for the loupe and the colour copy; the live screen shows through.
  ASSERT_TRUE(views[0]->frozen());
  EXPECT_EQ(views[0]->frozen()->pixel(0, 0), left.pixel(0, 0));
  EXPECT_FALSE(views[0]->showFrozen());
  EXPECT_FALSE(views[1]->frozen());
  // Each view starts with the pointer in its own space.
  EXPECT_EQ(views[0]->mouse(), Point(1500, 100));
  EXPECT_EQ(views[1]->mouse(), Point(60, 100));

  session.begin();
  EXPECT_TRUE(session.overlays()[0]->isVisible());
  EXPECT_TRUE(session.overlays()[1]->isVisible());
  QCoreApplication::processEvents();
  EXPECT_EQ(QWidget::keyboardGrabber(), views[1]);
  EXPECT_EQ(QApplication::activeWindow(), session.overlays()[1]);
  EXPECT_EQ(QApplication::focusWidget(), views[1]);

  // A selection confirmed on the right display, then a drag on the left one: the right
  // display drops its selection and toolbar, and the keys go left.
  dragOut(*views[1], {100, 100}, {300, 200});
  ASSERT_TRUE(views[1]->confirmed());
  ASSERT_NE(views[1]->toolbar(), nullptr);
  mouse(*views[0], QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
  EXPECT_FALSE(views[1]->selection());
  EXPECT_FALSE(views[1]->confirmed());
  EXPECT_EQ(views[1]->toolbar(), nullptr);
  EXPECT_EQ(QWidget::keyboardGrabber(), views[0]);
  mouse(*views[0], QEvent::MouseMove, {2000, 50}, Qt::LeftButton);
  mouse(*views[0], QEvent::MouseButtonRelease, {2000, 50}, Qt::NoButton);
  // The rectangle stops at the display's edge; the outcome names the left display.
  EXPECT_EQ(views[0]->selection(), Rect(10, 10, 1430, 40));

  const auto windows = watch(session);
  key(*views[0], Qt::Key_Return);
  EXPECT_TRUE(session.isFinished());
  EXPECT_TRUE(session.overlays().empty());
  EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
  settle();
  for (const QPointer<QWidget>& w : windows) EXPECT_TRUE(w.isNull());
}

TEST(SelectionSession, ReportsOneOutcomeHoweverOftenItIsFinished) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  std::vector<SelectionOutcome> outcomes;
  SelectionSession* self = nullptr;
  SelectionSession session(
      SelectionPurpose::screenshot, {}, false,
      [&](const SelectionOutcome& o) {
        outcomes.push_back(o);
        // Finishing again from inside the completion does nothing.
        self->finish(SelectionOutcome::FullScreen{1, SelectionAction::capture()});
      },
      *selection, nullptr);
  self = &session;
  ASSERT_FALSE(session.overlays().empty());
  session.begin();
  const auto windows = watch(session);
  SelectionView* view = session.views().front();
  key(*view, Qt::Key_Escape);
  key(*view, Qt::Key_Escape);
  session.finish(SelectionOutcome::FullScreen{1, SelectionAction::capture()});
  EXPECT_EQ(outcomes, std::vector<SelectionOutcome>{SelectionOutcome::Cancelled{}});
  EXPECT_TRUE(session.overlays().empty());
  settle();
  for (const QPointer<QWidget>& w : windows) EXPECT_TRUE(w.isNull());
}

TEST(SelectionSession, TheAwaitReturnsTheOutcome) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  SelectionSession session(SelectionPurpose::screenshot, {}, false, {}, *selection, nullptr);
  session.begin();
  SelectionView* view = session.views().front();
  const std::uint32_t display = view->displayID();
  std::optional<SelectionOutcome> outcome;
  auto waiting = awaitInto(session, outcome);
  EXPECT_FALSE(waiting.isReady());
  dragOut(*view, {20, 30}, {120, 80});
  // Resumed on the next turn of the event loop, not inside the view's event.
  EXPECT_FALSE(waiting.isReady());
  QCoreApplication::processEvents();
  EXPECT_TRUE(waiting.isReady());
  EXPECT_EQ(outcome,
            SelectionOutcome(SelectionOutcome::Area{display, {20, 30, 100, 50}, SelectionAction::capture()}));
  // Once finished, awaiting again answers at once.
  auto again = session.outcome();
  EXPECT_TRUE(again.isReady());
  settle();
}

// An owner that drops an open session still gets an answer: the session ends as cancelled.
TEST(SelectionSession, DroppingAnOpenSessionCancelsIt) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  std::vector<SelectionOutcome> outcomes;
  auto session = std::make_unique<SelectionSession>(
      SelectionPurpose::allInOne, std::map<std::uint32_t, QImage>{}, true,
      [&](const SelectionOutcome& o) { outcomes.push_back(o); }, *selection, nullptr);
  session->begin();
  const auto windows = watch(*session);
  std::optional<SelectionOutcome> awaited;
  auto waiting = awaitInto(*session, awaited);
  EXPECT_FALSE(waiting.isReady());
  session.reset();
  EXPECT_EQ(outcomes, std::vector<SelectionOutcome>{SelectionOutcome::Cancelled{}});
  settle();
  EXPECT_TRUE(waiting.isReady());
  EXPECT_EQ(awaited, SelectionOutcome(SelectionOutcome::Cancelled{}));
  for (const QPointer<QWidget>& w : windows) EXPECT_TRUE(w.isNull());
  EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}

// The application's overlay says in a toast which colour C copied.
TEST(SelectionSession, TheApplicationsOverlayTellsTheColourCopied) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> settings = PreferenceViews::selection(*prefs);
  OverlayWindows kept;
  HotkeyCenter hotkeys{std::make_unique<FakeHotkeyBackend>()};
  test::FakeNotifier notifier;
  const Display display = DisplayGeometry::displays().front();
  QImage picture(display.frame.size.toQSizeF().toSize(), QImage::Format_RGB32);
  picture.fill(QColor(0x12, 0x34, 0x56));
  OverlaySelection selection(SelectionPurpose::screenshot, {{display.id, picture}}, true, false, {},
                             *settings, hotkeys, kept, notifier);
  selection.begin();
  SelectionView* view = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* overlay = qobject_cast<OverlayWindow*>(widget); overlay && overlay->isVisible())
      view = overlay->contentView();
  ASSERT_NE(view, nullptr);
  view->setMouse({10, 10});
  key(*view, Qt::Key_C);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#123456"));
  EXPECT_EQ(notifier.calls(), QStringList{"toast Colour copied | #123456 | eyedropper | 1.8"});
  selection.finish(SelectionOutcome::Cancelled{});
  settle();
}

// The application keeps its overlay windows for the next selection, however long the pause:
// a new 4K window's first paint costs more than the paint.
TEST(SelectionSession, KeptWindowsServeTheNextSessionHoweverLongThePause) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  Async::ManualClock clock;
  OverlayWindows kept;
  const auto run = [&] {
    SelectionSession session(SelectionPurpose::screenshot, {}, false, {}, *selection, nullptr, &kept);
    session.begin();
    const auto windows = watch(session);
    const QPointer<SelectionView> view = session.views().front();
    key(*view, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(view.isNull()) << "the view goes with its session";
    for (const QPointer<QWidget>& w : windows) {
      EXPECT_FALSE(w.isNull());
      EXPECT_FALSE(w->isVisible());
    }
    return windows;
  };
  const auto first = run();
  clock.advance(std::chrono::hours(1));
  settle();
  EXPECT_EQ(run(), first) << "the same windows again after an hour";

  // A window over a picture of the screen is opaque: a clear one is not taken for it, and
  // both are kept, each for its own kind of session.
  const std::map<std::uint32_t, QImage> frozen{
      {DisplayGeometry::displays().front().id, QImage(8, 8, QImage::Format_RGB32)}};
  QPointer<QWidget> opaque;
  {
    SelectionSession overPicture(SelectionPurpose::screenshot, frozen, true, {}, *selection, nullptr, &kept);
    opaque = overPicture.overlays().front();
    EXPECT_NE(opaque, first.front());
    overPicture.finish(SelectionOutcome::Cancelled{});
  }
  settle();
  EXPECT_FALSE(opaque.isNull());
  EXPECT_EQ(run(), first);

  // Two sessions open at once take two windows a display; of those given back, one a
  // display and opacity is kept.
  std::vector<QPointer<QWidget>> second;
  {
    SelectionSession one(SelectionPurpose::screenshot, {}, false, {}, *selection, nullptr, &kept);
    SelectionSession two(SelectionPurpose::screenshot, {}, false, {}, *selection, nullptr, &kept);
    EXPECT_EQ(watch(one), first);
    second = watch(two);
    one.finish(SelectionOutcome::Cancelled{});
    two.finish(SelectionOutcome::Cancelled{});
  }
  settle();
  for (std::size_t display = 0; display < first.size(); ++display)
    EXPECT_NE(first[display].isNull(), second[display].isNull()) << "display " << display;
  EXPECT_FALSE(opaque.isNull()) << "a window of the other opacity stays";

  kept.clear();
  for (const QPointer<QWidget>& w : first) EXPECT_TRUE(w.isNull());
  for (const QPointer<QWidget>& w : second) EXPECT_TRUE(w.isNull());
  EXPECT_TRUE(opaque.isNull());
}

}  // namespace
}  // namespace tovi
