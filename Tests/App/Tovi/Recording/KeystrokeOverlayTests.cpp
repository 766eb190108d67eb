#include "Tovi/Recording/KeystrokeOverlay.h"

#include "ContentGrabber.h"
#include "Platform/Async.h"
#include "Platform/KeyMonitor.h"
#include "Tovi/Recording/KeystrokeView.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <QRegion>

namespace tovi {
namespace {

using namespace std::chrono_literals;

// X modifier bits by the key that sets them.
constexpr std::uint16_t super = KeyMonitor::super;
constexpr std::uint16_t alt = KeyMonitor::alt;
constexpr std::uint16_t shift = KeyMonitor::shift;
constexpr std::uint16_t ctrl = KeyMonitor::control;
// Caps Lock and Num Lock (Mod2), which no symbol stands for.
constexpr std::uint16_t locks = 2 | 16;

// A window of another program whose frame is `frame`.
ShareableWindow windowAt(const Rect& frame) {
  ShareableWindow window;
  window.windowID = 1;
  window.frame = frame;
  return window;
}

TEST(KeystrokeOverlayDescribe, WritesTheModifiersInOrderThenTheKey) {
  struct Case {
    std::uint32_t keysym;
    std::uint16_t modifiers;
    QString text;
  };
  const std::vector<Case> cases{
      {XKB_KEY_Up, std::uint16_t(super | alt | shift | ctrl), QStringLiteral("Ctrl+Alt+Shift+Super+↑")},
      {XKB_KEY_c, ctrl, QStringLiteral("Ctrl+C")},
      {XKB_KEY_space, 0, QStringLiteral("Space")},
      {XKB_KEY_space, shift, QStringLiteral("Shift+Space")},
      {XKB_KEY_a, 0, QStringLiteral("A")},
      {XKB_KEY_s, std::uint16_t(ctrl | shift), QStringLiteral("Ctrl+Shift+S")},
      {XKB_KEY_a, super, QStringLiteral("Super+A")},
      {XKB_KEY_Return, 0, QStringLiteral("Return")},
      {XKB_KEY_Tab, alt, QStringLiteral("Alt+Tab")},
      {XKB_KEY_BackSpace, 0, QStringLiteral("Backspace")},
      {XKB_KEY_Escape, 0, QStringLiteral("Esc")},
      {XKB_KEY_Delete, 0, QStringLiteral("Delete")},
      {XKB_KEY_Prior, 0, QStringLiteral("Page Up")},
      {XKB_KEY_Left, 0, QStringLiteral("←")},
      {XKB_KEY_Right, alt, QStringLiteral("Alt+→")},
      {XKB_KEY_Down, 0, QStringLiteral("↓")},
      {XKB_KEY_a, locks, QStringLiteral("A")},
      {XKB_KEY_5, 0, QStringLiteral("5")},
      {XKB_KEY_minus, ctrl, QStringLiteral("Ctrl+-")},
      {XKB_KEY_Cyrillic_ya, ctrl, QStringLiteral("Ctrl+Я")},
      {XKB_KEY_F5, super, QStringLiteral("Super+F5")},
      // A key with neither a name nor a character leaves the modifiers alone.
      {XKB_KEY_Print, ctrl, QStringLiteral("Ctrl")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeystrokeOverlay::describe(c.keysym, c.modifiers), c.text) << std::hex << c.keysym << " " << c.modifiers;
}

TEST(KeystrokeModel, EachKeyKeepsTheTextUpAndItGoesOnePointFourSecondsAfterTheLast) {
  Async::ManualClock clock;
  KeystrokeModel model;
  int changes = 0;
  QObject::connect(&model, &KeystrokeModel::textChanged, [&] { ++changes; });
  model.show(QStringLiteral("A"));
  clock.advance(1s);
  model.show(QStringLiteral("B"));
  clock.advance(1s);
  EXPECT_EQ(model.text(), QStringLiteral("B"));
  model.show(QStringLiteral("B"));
  clock.advance(1399ms);
  EXPECT_EQ(model.text(), QStringLiteral("B"));
  clock.advance(1ms);
  EXPECT_EQ(model.text(), std::nullopt);
  // A, B, gone: the repeated B changed nothing.
  EXPECT_EQ(changes, 3);
}

TEST(KeystrokeOverlayPlacement, CentresTheCapsuleTwentyEightPointsAboveTheTargetsBottom) {
  EXPECT_EQ(KeystrokeOverlay::panelFrame(Rect(100, 50, 300, 200)), Rect(110, 158, 280, 64));
  EXPECT_EQ(KeystrokeOverlay::panelFrame(Rect(100, 50, 2000, 900)), Rect(840, 858, 520, 64));
  // Narrower than 60: still a capsule that holds a key.
  EXPECT_EQ(KeystrokeOverlay::panelFrame(Rect(100, 50, 30, 200)), Rect(95, 158, 40, 64));
  // No screen for the target: placed from a zero rectangle.
  EXPECT_EQ(KeystrokeOverlay::panelFrame(Rect()), Rect(-20, -92, 40, 64));

  const ShareableWindow window = windowAt(Rect(30, 40, 640, 480));
  EXPECT_EQ(KeystrokeOverlay::targetFrame(RecordTarget::window(window)), Rect(30, 40, 640, 480));
  Display gone = test::recordedDisplay();
  gone.id = 0xDEAD;
  EXPECT_EQ(KeystrokeOverlay::targetFrame(RecordTarget::display(gone)), Rect());
  EXPECT_EQ(KeystrokeOverlay::targetFrame(RecordTarget::area(gone, Rect(10, 10, 100, 100))), Rect());
}

// The panel is mapped only while there is a key, cut to the capsule; stop() closes it at once.
TEST(KeystrokeOverlay, ShowsTheCapsuleOnlyWithAKeyAndStopClosesItAtOnce) {
  Async::ManualClock clock;
  KeystrokeOverlay overlay;
  const ShareableWindow window = windowAt(Rect(30, 40, 640, 480));
  EXPECT_NE(overlay.prepare(RecordTarget::window(window)), 0u);
  KeystrokeView* view = overlay.window();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->geometry(), QRect(90, 428, 520, 64));
  EXPECT_TRUE(view->windowFlags() & Qt::WindowTransparentForInput);
  EXPECT_FALSE(view->isVisible());

  overlay.model().show(QStringLiteral("Ctrl+Shift+S"));
  EXPECT_TRUE(view->isVisible());
  const QRect capsule = view->capsule().toAlignedRect();
  EXPECT_TRUE(QRect(0, 0, 520, 64).contains(capsule));
  EXPECT_LT(capsule.width(), 520);
  EXPECT_NEAR(capsule.center().x(), 260, 1);
  // Nothing of the panel outside the capsule is painted, and its corners are cut.
  EXPECT_TRUE(capsule.contains(view->mask().boundingRect()));
  EXPECT_FALSE(view->mask().contains(capsule.topLeft()));

  overlay.stop();
  EXPECT_EQ(overlay.window(), nullptr);
  EXPECT_EQ(overlay.model().text(), std::nullopt);
  // The key's hide, left to run, clears nothing more.
  clock.advance(2s);
  EXPECT_EQ(overlay.model().text(), std::nullopt);
}

}  // namespace
}  // namespace tovi
