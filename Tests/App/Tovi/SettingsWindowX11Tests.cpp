// The built application on the shared X server, as a new user finds the settings: Ctrl+,
// in a Pictavo window opens them on General, a click on Thumbnails and "Never" stores it,
// and Reset to Defaults puts it back while the history's retention stays.
#include "Platform/DefaultsStore.h"
#include "Support/PictavoProcess.h"
#include "Support/X11Helpers.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(SettingsWindowOnX11, ANewUserChangesAndResetsASetting) {
  test::NewUserHome home;
  ASSERT_TRUE(home.isValid());
  const std::shared_ptr<DefaultsStore> store = home.standardSuite();
  ASSERT_TRUE(store->set(QStringLiteral("onboardingDone"), true));
  ASSERT_TRUE(store->set(QStringLiteral("lastSeenVersion"), QStringLiteral("1.0")));
  ASSERT_TRUE(store->set(QStringLiteral("historyDays"), 365));

  QProcess pictavo;
  home.start(pictavo, {});
  ASSERT_TRUE(pictavo.waitForStarted());
  const QString settings = test::openSettingsFromHistory();
  ASSERT_FALSE(settings.isEmpty()) << "the settings never opened";
  EXPECT_TRUE(
      test::xdotool({QStringLiteral("getwindowgeometry"), settings}).contains(QStringLiteral("860x640")));

  // The sidebar's third row, then the last of the auto-close segments.
  test::clickIn(settings, 90, 100);
  test::clickIn(settings, 780, 327);
  EXPECT_TRUE(test::waitUntil([&] {
    return store->get<qint64>(QStringLiteral("quickAccessAutoClose")) == 0;
  })) << "the Thumbnails page's Never was not stored";

  // "Reset to Defaults…" under the sidebar; in its confirmation (a second window of the
  // same title), from Cancel to Reset.
  const QString title = QStringLiteral("Pictavo Settings");
  test::clickIn(settings, 105, 621);
  ASSERT_TRUE(test::waitUntil([&] { return test::windowsTitled(title).size() == 2; }));
  // Keys typed before the window manager focuses the confirmation would go to the settings.
  ASSERT_TRUE(test::waitUntil([&] {
    const QString active = test::xdotool({QStringLiteral("getactivewindow")}).trimmed();
    return active != settings && test::windowsTitled(title).contains(active);
  })) << "the confirmation never took the keyboard";
  test::xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
  test::xdotool({QStringLiteral("key"), QStringLiteral("space")});
  EXPECT_TRUE(
      test::waitUntil([&] { return store->get<qint64>(QStringLiteral("quickAccessAutoClose")) == 7; }));
  EXPECT_EQ(store->get<qint64>(QStringLiteral("historyDays")), 365);
  EXPECT_TRUE(test::waitUntil([&] { return test::windowsTitled(title).size() == 1; }));

  pictavo.kill();
  pictavo.waitForFinished();
}

}  // namespace
}  // namespace tovi
