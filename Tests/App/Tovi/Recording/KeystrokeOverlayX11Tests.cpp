#include "Tovi/Recording/KeystrokeOverlay.h"

#include "Platform/Async.h"
#include "Platform/KeyMonitor.h"
#include "Platform/X11Hotkeys.h"
#include "Support/LogCapture.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/HotkeyCenter.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <QLineEdit>
#include <QProcess>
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

// What the capsule shows is what the recorded programs were sent: a key typed into one of
// our windows and our own hot key (the stop key) add nothing; a key typed into an xterm
// shows. A monitor of its own counts every key the test sends, so each one is known to
// have been pressed before the capsule is looked at.
TEST(KeystrokeOverlayX11, LeavesOutKeysTypedIntoOurWindowsAndOurHotKeys) {
  Async::ManualClock clock;
  const std::unique_ptr<KeyMonitor> witness = KeyMonitor::start();
  ASSERT_NE(witness, nullptr);
  int sent = 0;
  QObject::connect(witness.get(), &KeyMonitor::pressed, [&] { ++sent; });
  const auto typed = [&](std::uint32_t keysym, std::initializer_list<std::uint32_t> modifiers = {}) {
    const int before = sent;
    test::typeKey(keysym, modifiers);
    return test::waitUntil([&] { return sent > before; });
  };

  HotkeyCenter hotkeys(X11Hotkeys::connect());
  hotkeys.install();
  int stops = 0;
  // ⌃⌥⇧K: Super, Alt and Shift with K.
  const KeyCombo stopKey{40, KeyCombo::control | KeyCombo::option | KeyCombo::shift};
  ASSERT_TRUE(hotkeys.registerHotkey(stopKey, 7, [&] { ++stops; }));
  KeystrokeOverlay overlay([&](std::uint32_t key, std::uint16_t modifiers) { return hotkeys.holdsKey(key, modifiers); });
  overlay.start();
  QStringList shown;
  QObject::connect(&overlay.model(), &KeystrokeModel::textChanged, [&] {
    if (const auto& text = overlay.model().text()) shown << *text;
  });

  // One of our windows has the keyboard: it gets the key, the capsule does not.
  QLineEdit ours;
  ours.setWindowTitle(QStringLiteral("Pictavo keystroke test field"));
  ours.show();
  ASSERT_TRUE(test::waitUntil([&] { return !test::windowsTitled(ours.windowTitle()).isEmpty(); }));
  test::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(ours.winId())});
  ASSERT_TRUE(test::waitUntil([&] { return ours.hasFocus(); }));
  ASSERT_TRUE(typed(XK_q));
  ASSERT_TRUE(test::waitUntil([&] { return ours.text() == QStringLiteral("q"); }));
  EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char(' ')).toStdString();

  // Another program has the keyboard: its keys show, our hot key does not.
  QProcess terminal;
  terminal.start(QStringLiteral("xterm"), {QStringLiteral("-title"), QStringLiteral("Keys for another program"),
                                           QStringLiteral("-geometry"), QStringLiteral("40x10+60+60")});
  ASSERT_TRUE(terminal.waitForStarted());
  const auto terminalWindow = [] { return test::windowsTitled(QStringLiteral("Keys for another program")); };
  ASSERT_TRUE(test::waitUntil([&] { return !terminalWindow().isEmpty(); }));
  const QString id = terminalWindow().first();
  test::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
  ASSERT_TRUE(test::waitUntil([&] { return test::xdotool({QStringLiteral("getwindowfocus")}).trimmed() == id; }));
  ASSERT_TRUE(typed(XK_b));
  EXPECT_TRUE(test::waitUntil([&] { return overlay.model().text() == QStringLiteral("B"); }));

  ASSERT_TRUE(typed(XK_k, {XK_Super_L, XK_Alt_L, XK_Shift_L}));
  ASSERT_TRUE(test::waitUntil([&] { return stops == 1; })) << "the hot key was not pressed";
  ASSERT_TRUE(typed(XK_c));
  EXPECT_TRUE(test::waitUntil([&] { return overlay.model().text() == QStringLiteral("C"); }));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));

  overlay.stop();
  terminal.kill();
  terminal.waitForFinished();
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
