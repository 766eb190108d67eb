// The selection overlay on a real X server with a window manager, driven through XTest as
// a user would drive it.
#include "Tovi/Capture/SelectionSession.h"

#include "Platform/ActiveWindow.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/WindowList.h"
#include "Platform/X11.h"
#include "Platform/X11Grabber.h"
#include "Platform/X11Hotkeys.h"
#include "Tovi/Capture/OverlayWindow.h"
#include "Tovi/Capture/SelectionToolbar.h"
#include "Tovi/Capture/SelectionView.h"
#include "Tovi/Common/HotkeyCenter.h"

#include "SelectionTestSupport.h"
#include "Support/RawWindows.h"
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
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace tovi {
namespace {

// Placed by the window manager wherever it likes; the tests ask where it went.
const Rect foreignFrame(200, 150, 400, 260);
constexpr std::uint32_t foreignColour = 0x3C8CDC;

// A window of another program, managed by the window manager and active, as the window the
// user worked in before asking for a capture.
class SelectionOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xcb_connection_has_error(client.connection()));
    foreign = client.show(foreignFrame, foreignColour, "Foreign");
    ASSERT_TRUE(test::waitUntil([&] { return listedWindow().has_value(); })) << "the window never showed";
    ActiveWindow::activate(foreign);
    ASSERT_TRUE(test::waitUntil([&] { return ActiveWindow::foreign() == foreign; }));
  }
  void TearDown() override {
    session.reset();
    client.destroy(foreign);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The foreign window as the overlay offers it.
  std::optional<WindowInfo> listedWindow() const {
    for (const WindowInfo& w : DisplayGeometry::onScreenWindows())
      if (w.id == foreign) return w;
    return std::nullopt;
  }

  // A session for `purpose`, begun and on the screen; its outcome lands in `outcome`.
  void begin(SelectionPurpose purpose, std::map<std::uint32_t, QImage> frozen = {},
             SelectionModel::Mode mode = SelectionModel::Mode::area) {
    outcome.reset();
    session = std::make_unique<SelectionSession>(
        purpose, frozen, false, [this](const SelectionOutcome& o) { outcome = o; }, *selection, &hotkeys);
    for (SelectionView* view : session->views()) view->setMode(mode);
    session->begin();
    ASSERT_FALSE(session->overlays().empty());
    ASSERT_TRUE(test::waitUntil([&] {
      return std::all_of(session->overlays().begin(), session->overlays().end(),
                         [](const OverlayWindow* o) { return o->windowHandle()->isExposed(); });
    }));
  }
  bool finished() {
    return test::waitUntil([&] { return outcome.has_value(); });
  }
  std::uint32_t primary() const { return DisplayGeometry::displays().front().id; }

  test::RawClient client;
  xcb_window_t foreign = 0;
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  HotkeyCenter hotkeys{X11Hotkeys::connect()};
  std::unique_ptr<SelectionSession> session;
  std::optional<SelectionOutcome> outcome;
};

// The desktop's pixels arrive from X as B, G, R and a fourth byte of 0. Drawn on the
// overlay, magnified in the loupe and copied with C, they are the colour the screen shows,
// opaque (no compositor would see through them).
TEST_F(SelectionOverlayTest, TheBareDesktopShowsAndCopiesAsTheScreenShowsIt) {
  constexpr std::uint32_t desktop = 0x336699;
  const auto paintRoot = [&](std::uint32_t pixel) {
    xcb_change_window_attributes(client.connection(), client.root(), XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(client.connection(), 0, client.root(), 0, 0, 0, 0);
    xcb_flush(client.connection());
  };
  paintRoot(desktop);
  X11Grabber& grabber = X11Grabber::application();
  const QPoint bare(1400, 800);
  ASSERT_TRUE(test::waitUntil([&] {
    const Result<QImage, CaptureError> shot = grabber.grab(Rect(bare.x(), bare.y(), 1, 1));
    return shot.hasValue() && (shot.value().pixel(0, 0) & 0xFFFFFF) == desktop;
  }));
  const Result<QImage, CaptureError> frozen = grabber.grab(grabber.rootFrame());
  ASSERT_TRUE(frozen.hasValue());

  QCursor::setPos(bare);
  begin(SelectionPurpose::screenshot, {{primary(), frozen.value().copy()}});
  SelectionView* view = session->views().front();
  ASSERT_TRUE(view->showFrozen());
  view->setMouse(Point::fromQPointF(QPointF(bare)));
  QImage drawn(view->size(), QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  view->render(&drawn, {}, {}, QWidget::DrawChildren);
  // Dimmed beside the pointer; the loupe's middle cell as it is.
  const QRgb beside = drawn.pixel(bare - QPoint(200, 200));
  EXPECT_EQ(qAlpha(beside), 255) << std::hex << beside;
  EXPECT_NEAR(qBlue(beside), 0x99 * 0.65, 3) << std::hex << beside;
  const Rect circle = view->model().loupeCircle();
  const QRgb magnified = drawn.pixel(int(circle.midX()), int(circle.midY()));
  EXPECT_EQ(magnified, 0xFF000000 | desktop) << std::hex << magnified;

  key(*view, Qt::Key_C);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#336699"));
  test::typeKey(XK_Escape);
  ASSERT_TRUE(finished());
  paintRoot(0);
}

TEST_F(SelectionOverlayTest, ADragGivesTheAreaAndEscapeCancelsAndReturnsTheKeys) {
  begin(SelectionPurpose::screenshot);
  // Above everything, outside the window manager's care, holding the keyboard.
  const OverlayWindow* overlay = session->overlays().front();
  EXPECT_EQ(overlay->geometry(), QGuiApplication::primaryScreen()->geometry());
  const auto id = xcb_window_t(overlay->winId());
  EXPECT_TRUE(test::overrideRedirect(id));
  const auto managed = test::managedClientWindows();
  EXPECT_EQ(std::find(managed.begin(), managed.end(), id), managed.end());
  const X11::Reply<xcb_grab_keyboard_reply_t> grab(
      xcb_grab_keyboard_reply(client.connection(),
                              xcb_grab_keyboard(client.connection(), 0, client.root(), XCB_CURRENT_TIME,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                              nullptr));
  ASSERT_TRUE(grab);
  EXPECT_EQ(grab->status, XCB_GRAB_STATUS_ALREADY_GRABBED);

  test::drag({100, 120}, {400, 300});
  ASSERT_TRUE(finished());
  EXPECT_EQ(*outcome, SelectionOutcome(SelectionOutcome::Area{
                          primary(), {100, 120, 300, 180}, SelectionAction::capture()}));
  EXPECT_TRUE(test::waitUntil([&] { return ActiveWindow::foreign() == foreign; }));

  begin(SelectionPurpose::allInOne);
  // The overlay took the keys from the window that had them.
  ASSERT_TRUE(test::waitUntil([&] { return ActiveWindow::foreign() != foreign; }));
  test::typeKey(XK_Escape);
  ASSERT_TRUE(finished());
  EXPECT_EQ(*outcome, SelectionOutcome(SelectionOutcome::Cancelled{}));
  EXPECT_TRUE(test::waitUntil([&] { return ActiveWindow::foreign() == foreign; }));
}

TEST_F(SelectionOverlayTest, AClickInWindowModePicksTheWindow) {
  const std::optional<WindowInfo> listed = listedWindow();
  ASSERT_TRUE(listed);
  begin(SelectionPurpose::screenshot, {}, SelectionModel::Mode::window);
  test::click(listed->frame.toQRectF().center().toPoint());
  ASSERT_TRUE(finished());
  EXPECT_EQ(*outcome, SelectionOutcome(SelectionOutcome::Window{foreign, primary(), listed->frame,
                                                                SelectionAction::capture()}));
}

// While the overlay holds the keyboard the system-wide shortcut cannot fire; the overlay
// hands the press over, and the command it runs may end the selection.
TEST_F(SelectionOverlayTest, AShortcutPressedOverTheOverlayRunsItsCommandOnce) {
  hotkeys.install();
  int runs = 0;
  ASSERT_TRUE(hotkeys.registerHotkey(KeyCombo::area, 9001, [&] {
    ++runs;
    if (session) session->finish(SelectionOutcome::Cancelled{});
  }));
  // A second shortcut pressed after the first: the server delivers presses in order, so
  // once it has run, any second delivery of the first would have run too.
  bool after = false;
  ASSERT_TRUE(hotkeys.registerHotkey(KeyCombo::screen, 9002, [&] { after = true; }));
  begin(SelectionPurpose::allInOne);
  test::typeKey(XK_4, {XK_Control_L, XK_Alt_L, XK_Shift_L});
  EXPECT_TRUE(finished());
  EXPECT_EQ(outcome, SelectionOutcome(SelectionOutcome::Cancelled{}));
  // Without the overlay the shortcut reaches the program the ordinary way, and only that way.
  test::typeKey(XK_3, {XK_Control_L, XK_Alt_L, XK_Shift_L});
  ASSERT_TRUE(test::waitUntil([&] { return after; }));
  EXPECT_EQ(runs, 1);
  test::typeKey(XK_4, {XK_Control_L, XK_Alt_L, XK_Shift_L});
  EXPECT_TRUE(test::waitUntil([&] { return runs == 2; }));
  hotkeys.unregisterAll();
}

// The screen as the user sees it with a confirmed all-in-one selection and its toolbar. Without a compositing
// manager the overlay shows the picture taken before it opened, dimmed around the selection.
TEST_F(SelectionOverlayTest, AConfirmedSelectionShowsItsToolbarOverTheFrozenScreen) {
  X11Grabber& grabber = X11Grabber::application();
  ASSERT_FALSE(grabber.compositorRunning());
  const Result<QImage, CaptureError> before = grabber.grab(grabber.rootFrame());
  ASSERT_TRUE(before.hasValue());
  const QImage frozen = before.value().copy();
  begin(SelectionPurpose::allInOne, {{primary(), frozen}});
  SelectionView* view = session->views().front();
  ASSERT_TRUE(view->showFrozen());

  // A selection over part of the window (placed by the window manager); the toolbar below it.
  const std::optional<WindowInfo> listed = listedWindow();
  ASSERT_TRUE(listed);
  const QPoint origin = listed->frame.origin.toQPointF().toPoint();
  test::drag(origin + QPoint(40, 60), origin + QPoint(240, 200));
  ASSERT_TRUE(test::waitUntil([&] { return view->toolbar() && view->toolbar()->isVisible(); }));
  EXPECT_EQ(view->toolbar()->geometry().top(), origin.y() + 212);

  // A delay picked from the timer menu; the menu's popup gives the keyboard back afterwards.
  QToolButton* timer = nullptr;
  for (QToolButton* b : view->toolbar()->findChildren<QToolButton*>())
    if (b->toolTip() == QStringLiteral("Capture after a delay")) timer = b;
  ASSERT_NE(timer, nullptr);
  QMenu* menu = timer->menu();
  QAction* fiveSeconds = menu->actions().at(2);
  ASSERT_EQ(fiveSeconds->text(), QStringLiteral("5 Seconds"));
  // The menu runs its own event loop while it is open: the second click comes from there.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, fiveSeconds] {
    QTimer::singleShot(200, menu, [menu, fiveSeconds] {
      test::click(menu->mapToGlobal(menu->actionGeometry(fiveSeconds).center()));
    });
  });
  test::click(timer->mapToGlobal(timer->rect().center()));
  ASSERT_TRUE(test::waitUntil([&] { return !menu->isVisible() && view->timerSeconds() == 5; }));
  EXPECT_EQ(timer->text(), QStringLiteral("5 s"));

  const QRect bar = view->toolbar()->geometry();
  QImage shot;
  const auto grabScreen = [&] {
    QCoreApplication::processEvents();
    const Result<QImage, CaptureError> after = grabber.grab(grabber.rootFrame());
    if (after.hasValue()) shot = after.value().copy();
    return after.hasValue();
  };
  // The toolbar's dark capsule is on the screen.
  ASSERT_TRUE(test::waitUntil([&] { return grabScreen() && qRed(shot.pixel(bar.center())) < 40; }))
      << "the toolbar never showed on the screen";
  // A loaded server may show the toolbar a repaint behind (the menu's button still lit).
  EXPECT_TRUE(test::comesToMatchReferencePicture(
      [&] {
        grabScreen();
        return test::halved(shot);
      },
      QStringLiteral("selection-overlay")));
  // The window's blue, undimmed inside the selection and dimmed outside it.
  const QPoint inside = origin + QPoint(100, 120);
  EXPECT_EQ(shot.pixel(inside), frozen.pixel(inside));
  EXPECT_EQ(QColor(shot.pixel(inside)), QColor(QRgb(foreignColour)));
  const QPoint outside = QPoint(int(listed->frame.maxX()) - 20, int(listed->frame.maxY()) - 30);
  EXPECT_EQ(QColor(frozen.pixel(outside)), QColor(QRgb(foreignColour)));
  EXPECT_LT(qBlue(shot.pixel(outside)), qBlue(frozen.pixel(outside)) - 40);

  // Escape returns to choosing; a second Escape gives up.
  test::typeKey(XK_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return !view->confirmed(); }));
  EXPECT_FALSE(outcome);
  test::typeKey(XK_Escape);
  ASSERT_TRUE(finished());
  EXPECT_EQ(*outcome, SelectionOutcome(SelectionOutcome::Cancelled{}));
}

}  // namespace
}  // namespace tovi
