#include "Tovi/Recording/KeystrokeOverlay.h"

#include "Platform/Async.h"
#include "Platform/KeyMonitor.h"
#include "Support/LogCapture.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <QStringList>

namespace tovi {
namespace {

using namespace std::chrono_literals;

// Keys typed through XTest reach the overlay's raw key monitor, whichever window has the
// keyboard, with the modifiers held around them; modifier keys alone show nothing.
TEST(KeystrokeOverlayX11, ShowsTheKeysTypedAnywhereWithTheirModifiers) {
  // Keys stay shown until the test lets their time pass.
  Async::ManualClock clock;
  KeystrokeOverlay overlay;
  overlay.start();
  QStringList shown;
  QObject::connect(&overlay.model(), &KeystrokeModel::textChanged, [&] {
    if (const auto& text = overlay.model().text()) shown << *text;
  });
  const auto typed = [&](std::uint32_t keysym, std::initializer_list<std::uint32_t> modifiers, const QString& text) {
    test::typeKey(keysym, modifiers);
    return test::waitUntil([&] { return overlay.model().text() == text; });
  };
  EXPECT_TRUE(typed(XK_c, {XK_Control_L}, QStringLiteral("Ctrl+C")));
  EXPECT_TRUE(typed(XK_a, {XK_Super_L}, QStringLiteral("Super+A")));
  EXPECT_TRUE(typed(XK_Up, {XK_Super_L, XK_Alt_L, XK_Shift_L, XK_Control_L}, QStringLiteral("Ctrl+Alt+Shift+Super+↑")));
  EXPECT_TRUE(typed(XK_s, {XK_Control_L, XK_Shift_L}, QStringLiteral("Ctrl+Shift+S")));
  test::typeKey(XK_Shift_L);
  EXPECT_TRUE(typed(XK_space, {}, QStringLiteral("Space")));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Ctrl+C"), QStringLiteral("Super+A"),
                                QStringLiteral("Ctrl+Alt+Shift+Super+↑"), QStringLiteral("Ctrl+Shift+S"),
                                QStringLiteral("Space")}));

  overlay.stop();
  test::typeKey(XK_b);
  // The monitor is gone with stop(): a key typed now never shows. Its own monitor proves
  // the key was sent.
  const std::unique_ptr<KeyMonitor> witness = KeyMonitor::start();
  ASSERT_NE(witness, nullptr);
  bool seen = false;
  QObject::connect(witness.get(), &KeyMonitor::pressed, [&](std::uint32_t keysym) { seen = keysym == XK_c; });
  test::typeKey(XK_c);
  ASSERT_TRUE(test::waitUntil([&] { return seen; }));
  EXPECT_EQ(overlay.model().text(), std::nullopt);
  clock.advance(2s);
}

TEST(KeyMonitor, WithoutAServerThereIsNoMonitorAndOneLogLine) {
  test::LogCapture log;
  test::LogCapture::lines().clear();
  EXPECT_EQ(KeyMonitor::start(":99999"), nullptr);
  EXPECT_EQ(test::LogCapture::lines().size(), 1) << test::LogCapture::lines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace tovi
