// Onboarding as a new user meets it: the built application on a home of its own, walked
// through with the keyboard to the end, or closed with the window manager half way.
#include "Platform/DefaultsStore.h"
#include "Platform/X11.h"
#include "Support/PictavoProcess.h"
#include "Support/RawWindows.h"
#include "Support/ReferencePicture.h"
#include "Support/X11Helpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <memory>

namespace tovi {
namespace {

const QString title = QStringLiteral("Welcome to Pictavo");

// The one onboarding window on the screen; empty while there is none (or more than one).
QString onboardingWindow() {
  const QStringList found = test::windowsTitled(title);
  return found.size() == 1 ? found.front() : QString();
}

QImage picture(const QString& window) {
  return QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
}

// The application's standard suite under `home`, read as it is now.
std::shared_ptr<DefaultsStore> suiteOf(const test::NewUserHome& home) {
  qputenv(DefaultsStore::directoryVariable, QFile::encodeName(home.filePath(".config/org.pictavo.Pictavo")));
  std::shared_ptr<DefaultsStore> store = DefaultsStore::standard();
  qunsetenv(DefaultsStore::directoryVariable);
  return store;
}

class Onboarding : public ::testing::Test {
 protected:
  void TearDown() override {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }

  // Starts the application on `home`, ending the one started before.
  void launch(const test::NewUserHome& home) {
    TearDown();
    home.start(process_, {});
    ASSERT_TRUE(process_.waitForStarted());
  }

  QProcess process_;
};

TEST_F(Onboarding, ReturnWalksAFirstRunToTheEndAndTheNextLaunchSkipsIt) {
  const test::NewUserHome home;
  ASSERT_TRUE(home.isValid());
  launch(home);
  QString window;
  ASSERT_TRUE(test::waitUntil([&] { return !(window = onboardingWindow()).isEmpty(); }));
  EXPECT_TRUE(test::xdotool({"getwindowgeometry", window}).contains(QStringLiteral("Geometry: 620x580")));
  test::xdotool({"windowactivate", "--sync", window});

  // Each Return shows the next page (a picture that differs from the last), then finishes.
  QImage shown;
  ASSERT_TRUE(test::waitUntil([&] {
    shown = picture(window);
    return !shown.isNull() && !test::uniform(shown, shown.rect(), shown.pixel(0, 0));
  })) << "the window was never painted";
  const char* pages[] = {"welcome", "permission", "shortcuts"};
  for (int page = 0; page < 3; ++page) {
    if (page > 0) {
      ASSERT_TRUE(test::waitUntil([&] {
        const QImage now = picture(window);
        if (now == shown) return false;
        shown = now;
        return true;
      })) << pages[page]
          << " never showed";
    }
    EXPECT_TRUE(test::comesToMatchReferencePicture([&] { return test::halved(shown = picture(window)); },
                                                   QStringLiteral("onboarding-live-") + pages[page]));
    EXPECT_EQ(onboardingWindow(), window) << "the title stays on every page";
    test::xdotool({"key", "Return"});
  }
  ASSERT_TRUE(test::waitUntil([] { return test::windowsTitled(title).isEmpty(); }));

  const std::shared_ptr<DefaultsStore> store = suiteOf(home);
  EXPECT_EQ(store->get<bool>(QStringLiteral("onboardingDone")), true);
  EXPECT_EQ(store->get<bool>(QStringLiteral("useStandardKeys")), true);
  QFile entry(home.filePath(".config/autostart/org.pictavo.Pictavo.desktop"));
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << "no login item";
  // It starts the program that wrote it, wherever that is installed.
  EXPECT_TRUE(entry.readAll().contains("\nExec=\"" PICTAVO_BINARY "\" --launched-at-login\n"));
  EXPECT_EQ(process_.state(), QProcess::Running) << "finishing does not quit";

  // The next launch goes to the history, not to onboarding.
  launch(home);
  ASSERT_TRUE(test::waitUntil([] { return test::windowsTitled("History").size() == 1; }));
  EXPECT_TRUE(test::windowsTitled(title).isEmpty());
}

TEST_F(Onboarding, ClosedWithTheWindowManagerItStoresNothingAndOpensAgain) {
  const test::NewUserHome home;
  ASSERT_TRUE(home.isValid());
  launch(home);
  QString window;
  ASSERT_TRUE(test::waitUntil([&] { return !(window = onboardingWindow()).isEmpty(); }));
  test::xdotool({"windowactivate", "--sync", window});
  test::xdotool({"key", "Return"});  // on to the permission page

  // The window manager's close, as its title bar button asks for it.
  test::RawClient x;
  const std::vector<xcb_atom_t> close = X11::atoms(x.connection(), {"_NET_CLOSE_WINDOW"});
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window.toUInt();
  message.type = close.front();
  message.data.data32[0] = XCB_CURRENT_TIME;
  message.data.data32[1] = 2;  // from a pager, the user's own hand
  xcb_send_event(x.connection(), 0, x.root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(x.connection());
  ASSERT_TRUE(test::waitUntil([] { return test::windowsTitled(title).isEmpty(); }));
  EXPECT_EQ(process_.state(), QProcess::Running);

  const std::shared_ptr<DefaultsStore> store = suiteOf(home);
  EXPECT_NE(store->get<bool>(QStringLiteral("onboardingDone")), std::optional(true));
  EXPECT_FALSE(store->value(QStringLiteral("useStandardKeys")).has_value());
  EXPECT_FALSE(QFile::exists(home.filePath(".config/autostart/org.pictavo.Pictavo.desktop")));

  // The next launch opens onboarding again, at its first page.
  launch(home);
  ASSERT_TRUE(test::waitUntil([] { return test::windowsTitled(title).size() == 1; }));
}

TEST_F(Onboarding, TheWindowCarriesTheApplicationIconAndClassForTheDesktop) {
  const test::NewUserHome home;
  ASSERT_TRUE(home.isValid());
  launch(home);
  QString window;
  ASSERT_TRUE(test::waitUntil([&] { return !(window = onboardingWindow()).isEmpty(); }));

  // _NET_WM_ICON: width, height and that many pixels, for each size offered.
  test::RawClient x;
  const std::vector<xcb_atom_t> icon = X11::atoms(x.connection(), {"_NET_WM_ICON"});
  const X11::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      x.connection(),
      xcb_get_property(x.connection(), 0, window.toUInt(), icon.front(), XCB_ATOM_CARDINAL, 0, 1 << 20), nullptr));
  ASSERT_TRUE(reply);
  const std::vector<std::uint32_t> values = X11::values32(reply.get());
  QList<int> sides;
  QImage largest;
  for (std::size_t at = 0; at + 2 <= values.size();) {
    const std::uint32_t width = values[at], height = values[at + 1];
    ASSERT_EQ(width, height);
    ASSERT_LE(at + 2 + std::size_t(width) * height, values.size());
    sides << int(width);
    largest = QImage(int(width), int(height), QImage::Format_ARGB32);
    for (std::uint32_t i = 0; i < width * height; ++i)
      largest.setPixel(int(i % width), int(i / width), values[at + 2 + i]);
    at += 2 + std::size_t(width) * height;
  }
  EXPECT_EQ(sides, (QList<int>{16, 22, 24, 32, 48, 64, 128}));
  // The drawn icon itself: its middle is the white dot on a blue tile.
  ASSERT_EQ(largest.size(), QSize(128, 128));
  EXPECT_EQ(largest.pixel(64, 64), qRgb(255, 255, 255));
  EXPECT_GT(qBlue(largest.pixel(64, 16)), qRed(largest.pixel(64, 16)) + 60);
  EXPECT_EQ(qAlpha(largest.pixel(1, 1)), 0);

  // WM_CLASS: instance and class; the installed desktop entry's StartupWMClass names the class.
  const X11::Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(
      x.connection(), xcb_get_property(x.connection(), 0, window.toUInt(), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
      nullptr));
  ASSERT_TRUE(wmClass);
  const QByteArray names(static_cast<const char*>(xcb_get_property_value(wmClass.get())),
                         xcb_get_property_value_length(wmClass.get()));
  EXPECT_EQ(names.split('\0').value(1), QByteArray("Pictavo"));
}

}  // namespace
}  // namespace tovi
