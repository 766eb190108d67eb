// The menu bar item in a real tray (trayer, started here: the window manager has none),
// its menu opened by a click, the click that stops a recording, and a main-menu shortcut
// typed on the keyboard reaching the active window.
#include "Tovi/Application.h"
#include "Tovi/MenuBar/MainMenu.h"
#include "Tovi/MenuBar/StatusItemController.h"

#include "App/Tovi/MenuBar/FakeEditor.h"
#include "Support/FakeApplicationWindows.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/ShortcutSettings.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/Pin/PinController.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/QuickAccess/QuickAccessController.h"
#include "ToviKit/Model/RGBA.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace tovi {

namespace {

using State = RecordingController::State;

xcb_connection_t* connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atom(const char* name) {
  xcb_connection_t* c = connection();
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool isDock(xcb_window_t window) {
  xcb_connection_t* c = connection();
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(
          c, xcb_get_property(c, 0, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 0, 16), nullptr),
      &std::free);
  if (!reply || reply->format != 32) return false;
  const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
  for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i) {
    if (types[i] == dock) return true;
  }
  return false;
}

xcb_window_t parentOf(xcb_window_t window) {
  xcb_connection_t* c = connection();
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> reply(
      xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
  return reply && reply->parent != reply->root ? reply->parent : XCB_NONE;
}

// The tray icon's own window: the one top-level widget Qt makes for it.
QWidget* trayIconWidget() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (std::strcmp(widget->metaObject()->className(), "QSystemTrayIconSys") == 0) return widget;
  }
  return nullptr;
}

// Whether the icon sits inside a dock window (the tray's panel), not on its own.
bool embeddedInDock(const QWidget* icon) {
  for (xcb_window_t w = parentOf(xcb_window_t(icon->winId())); w != XCB_NONE; w = parentOf(w)) {
    if (isDock(w)) return true;
  }
  return false;
}

// The centre of the icon in the tray, in root pixels, once it sits there (Qt makes its
// window anew when the icon changes); none when it does not show up.
std::optional<QPoint> iconCentre() {
  const auto placed = [] {
    QWidget* icon = trayIconWidget();
    return icon && icon->isVisible() && embeddedInDock(icon) ? icon : nullptr;
  };
  if (!test::waitUntil([&] { return placed() != nullptr; })) return std::nullopt;
  // The tray lays its icons out after embedding one; Qt may make the icon's window anew.
  test::waitUntil([] { return false; }, 300);
  QWidget* icon = nullptr;
  if (!test::waitUntil([&] { return (icon = placed()) != nullptr; })) return std::nullopt;
  xcb_connection_t* c = connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
      xcb_translate_coordinates_reply(
          c,
          xcb_translate_coordinates(c, xcb_window_t(icon->winId()), root, std::int16_t(icon->width() / 2),
                                    std::int16_t(icon->height() / 2)),
          nullptr),
      &std::free);
  if (!reply) return std::nullopt;
  return QPoint(reply->dst_x, reply->dst_y);
}

// How many pixels of the tray's strip along the top of the screen are the system red.
int redInTheTray() {
  const QImage strip = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, -1, 28).toImage();
  const QColor red = RGBA::Red().qColor();
  int count = 0;
  for (int y = 0; y < strip.height(); ++y)
    for (int x = 0; x < strip.width(); ++x) {
      const QColor c = strip.pixelColor(x, y);
      count += std::abs(c.red() - red.red()) < 24 && std::abs(c.green() - red.green()) < 24 &&
               std::abs(c.blue() - red.blue()) < 24;
    }
  return count;
}

class TrayX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    trayer_.start(QStringLiteral("trayer"),
                  {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "28",
                   "--transparent", "false", "--tint", "0xdddddd"});
    ASSERT_TRUE(trayer_.waitForStarted());
    ASSERT_TRUE(test::waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }));
  }
  void TearDown() override {
    controller_.reset();
    app_.recorder().onStateChange = nullptr;
    trayer_.kill();
    trayer_.waitForFinished();
  }

  StatusItemController& make() {
    StatusItemController::Services s;
    s.recorder = &app_.recorder();
    s.pins = &app_.pins();
    s.thumbnails = &app_.thumbnails();
    s.shortcuts = shortcuts_.get();
    s.updater = &updater_;
    s.captureScreenAfter = [](int) {};
    s.stopRecording = [this] { log << QStringLiteral("stop"); };
    controller_ = std::make_unique<StatusItemController>(std::move(s), windows_);
    controller_->show();
    return *controller_;
  }

  QProcess trayer_;
  test::ScratchPreferences prefs_;
  std::unique_ptr<ShortcutSettings> shortcuts_ = PreferenceViews::shortcuts(*prefs_);
  Updater updater_{{}, nullptr};
  // The application's recorder, pins and thumbnails.
  Application app_;
  // What the item ran: the stop, or a window of the application.
  QStringList log;
  test::FakeApplicationWindows windows_{&log};
  std::unique_ptr<StatusItemController> controller_;
};

TEST_F(TrayX11Test, IconSitsInTheTrayAndAClickOpensTheRebuiltMenu) {
  StatusItemController& item = make();
  const std::optional<QPoint> centre = iconCentre();
  ASSERT_TRUE(centre);
  EXPECT_EQ(item.item().toolTip(), "Pictavo");

  test::click(*centre);
  ASSERT_TRUE(test::waitUntil([&] { return item.menu().isVisible(); }));
  EXPECT_EQ(item.menu().actions().size(), 18);
  EXPECT_TRUE(test::matchesReferencePicture(item.menu().grab().toImage(), QStringLiteral("tray-menu")));
  item.menu().hide();
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(TrayX11Test, WhileRecordingAClickStopsAndOpensNoMenu) {
  StatusItemController& item = make();
  ASSERT_TRUE(iconCentre());
  EXPECT_EQ(redInTheTray(), 0);
  app_.recorder().onStateChange(State{State::Kind::recording, QDateTime::currentDateTime()});
  // The icon turns red on the screen: the dot and the frame's brackets.
  EXPECT_TRUE(test::waitUntil([] { return redInTheTray() > 20; }));
  std::optional<QPoint> centre = iconCentre();
  ASSERT_TRUE(centre);

  test::click(*centre);
  ASSERT_TRUE(test::waitUntil([&] { return !log.isEmpty(); }));
  EXPECT_EQ(log, QStringList{"stop"});
  test::waitUntil([] { return false; }, 200);
  EXPECT_FALSE(item.menu().isVisible());

  app_.recorder().onStateChange(State{State::Kind::idle, {}});
  test::waitUntil([] { return false; }, 300);
  centre = iconCentre();
  ASSERT_TRUE(centre);
  test::click(*centre);
  EXPECT_TRUE(test::waitUntil([&] { return item.menu().isVisible(); }));
  item.menu().hide();
  EXPECT_EQ(log, QStringList{"stop"});
}

TEST(MainMenuX11, TypedShortcutReachesTheActiveWindow) {
  test::FakeApplicationWindows windows;
  std::unique_ptr<QMenuBar> menu = MainMenu::make(windows);
  MainMenu::installInTrackedWindows(*menu);
  test::FakeEditor editor;
  editor.resize(300, 200);
  WindowRegistry::present(&editor);
  ASSERT_TRUE(test::waitUntil([&] { return editor.isActiveWindow(); }));
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"key", "ctrl+s"}), 0);
  EXPECT_TRUE(test::waitUntil([&] { return editor.saves == 1; }));
  editor.close();
}

TEST(MainMenuX11, ARefusedCommandsKeyDoesNotFire) {
  test::FakeApplicationWindows windows;
  std::unique_ptr<QMenuBar> menu = MainMenu::make(windows);
  MainMenu::installInTrackedWindows(*menu);
  test::FakeEditor editor;
  editor.resize(300, 200);
  editor.setCanUndo(false);
  WindowRegistry::present(&editor);
  ASSERT_TRUE(test::waitUntil([&] { return editor.isActiveWindow(); }));
  // The save after it shows the undo key has been handled.
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"key", "ctrl+z", "ctrl+s"}), 0);
  ASSERT_TRUE(test::waitUntil([&] { return editor.saves == 1; }));
  EXPECT_EQ(editor.undos, 0);

  editor.setCanUndo(true);
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"key", "ctrl+z"}), 0);
  EXPECT_TRUE(test::waitUntil([&] { return editor.undos == 1; }));
  editor.close();
}

}  // namespace
}  // namespace tovi
