// The Saving page as a user meets it in the built application: the settings opened with
// their key, the Saving page chosen, a folder typed into the folder dialog; the next area
// capture is saved into that folder and nowhere else.
#include "Platform/DefaultsStore.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Hotkeys/HotkeyAction.h"
#include "ToviKit/Hotkeys/KeyCombo.h"

#include "LiveSettings.h"
#include "Support/PictavoProcess.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>

namespace tovi {
namespace {

// Alt+Shift+F6: a combination no other test on the server holds.
constexpr KeyCombo areaKey{97, KeyCombo::option | KeyCombo::shift};
constexpr std::uint32_t colour = 0x2D6FB4;
const Rect windowFrame{120, 120, 300, 200};

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

using SavingPage = test::LiveSettingsTest;

TEST_F(SavingPage, AFolderChosenInTheDialogTakesTheNextCapture) {
  const test::NewUserHome home;
  ASSERT_TRUE(home.isValid());
  {
    // A user past the first run, who set an area key of their own and turned the sound off.
    Preferences prefs(test::suiteOf(home.path()));
    prefs.setOnboardingDone(true);
    prefs.defaults().set(QStringLiteral("lastSeenVersion"), QStringLiteral("1.0"));
    prefs.setPlaySound(false);
    prefs.setCombo(areaKey, HotkeyAction::captureArea);
  }
  const QString chosen = home.filePath(QStringLiteral("Shots to keep"));
  ASSERT_TRUE(QDir().mkpath(chosen));

  home.start(process_, {});
  ASSERT_TRUE(process_.waitForStarted());
  const QString settings = openSettings();
  ASSERT_FALSE(settings.isEmpty());
  const QPoint at = test::windowOrigin(client_, settings);
  QImage shown = test::windowPicture(settings);

  // "Saving" is the sidebar's second row; "Choose…" is at the top right of its first card.
  const auto showsAnotherPicture = [&] {
    return test::waitUntil([&] {
      const QImage now = test::windowPicture(settings);
      if (now == shown) return false;
      shown = now;
      return true;
    });
  };
  test::click(at + QPoint(75, 64));
  ASSERT_TRUE(showsAnotherPicture()) << "the Saving page never showed";
  test::click(at + QPoint(733, 139));
  QString dialog;
  ASSERT_TRUE(test::waitUntil([&] {
    return !(dialog = test::windowTitled(QStringLiteral("Find Directory"))).isEmpty();
  })) << "the folder dialog never opened";
  test::xdotool({"windowactivate", "--sync", dialog});
  test::xdotool({"key", "ctrl+a"});
  test::xdotool({"type", "--delay", "20", chosen});
  // The first Return may only take the completion the dialog offers.
  ASSERT_TRUE(test::waitUntil([&] {
    test::xdotool({"key", "Return"});
    return test::waitUntil([] { return test::windowsTitled(QStringLiteral("Find Directory")).isEmpty(); },
                           2000);
  })) << "the dialog never took the folder";
  EXPECT_EQ(test::suiteOf(home.path())->get<QString>(QStringLiteral("saveFolder")), chosen);
  ASSERT_TRUE(showsAnotherPicture()) << "the page never showed the folder";

  // The next capture goes into the chosen folder, none into the one before.
  const QString before = home.filePath(QStringLiteral("Desktop"));
  // Placed exactly where the drag goes.
  window_ = client_.show(windowFrame, colour, "Colours", /*overrideRedirect*/ true);
  ASSERT_TRUE(client_.openOverlay(process_.processId(), XK_F6, {XK_Alt_L, XK_Shift_L}))
      << "the overlay never opened";
  const QPoint from(windowFrame.origin.x + 40, windowFrame.origin.y + 40);
  test::drag(from, from + QPoint(100, 60));
  ASSERT_TRUE(test::waitUntil([&] { return !filesIn(chosen).isEmpty(); })) << "nothing was saved";
  const QStringList saved = filesIn(chosen);
  ASSERT_EQ(saved.size(), 1);
  EXPECT_TRUE(saved.front().endsWith(QStringLiteral(".png"))) << saved.front().toStdString();
  EXPECT_EQ(QImage(QDir(chosen).filePath(saved.front())).size(), QSize(100, 60));
  EXPECT_TRUE(filesIn(before).isEmpty());
}

}  // namespace
}  // namespace tovi
