// The Capture, Recording and History pages as a new user meets them in the built
// application: "GIF" chosen on the Recording page is stored, the Capture page shows its
// presets, and after an area capture filed in the history, "Off" on the History page
// empties the history while the saved file stays.
#include "Platform/DefaultsStore.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Hotkeys/HotkeyAction.h"
#include "ToviKit/Hotkeys/KeyCombo.h"

#include "LiveSettings.h"
#include "Support/PictavoProcess.h"
#include "Support/RawWindows.h"
#include "Support/ReferencePicture.h"
#include "Support/X11Helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>

namespace tovi {
namespace {

// Alt+Shift+F7: a combination no other test on the server holds.
constexpr KeyCombo areaKey{98, KeyCombo::option | KeyCombo::shift};
const Rect windowFrame{140, 140, 300, 200};

// The pictures under `folder`, at any depth.
QStringList picturesUnder(const QString& folder) {
  QStringList found;
  QDirIterator it(folder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  return found;
}

using CaptureRecordingHistoryPages = test::LiveSettingsTest;

TEST_F(CaptureRecordingHistoryPages, ANewUserChoosesGifSeesThePresetsAndTurnsTheHistoryOff) {
  const test::NewUserHome home;
  ASSERT_TRUE(home.isValid());
  const QString saveFolder = home.filePath(QStringLiteral("Shots"));
  ASSERT_TRUE(QDir().mkpath(saveFolder));
  {
    Preferences prefs(test::suiteOf(home.path()));
    prefs.setOnboardingDone(true);
    prefs.defaults().set(QStringLiteral("lastSeenVersion"), QStringLiteral("1.0"));
    prefs.setPlaySound(false);
    prefs.setAfterQuickAccess(false);
    prefs.setSaveFolderChosen(saveFolder);
    prefs.setWindowBackground(true);
    prefs.setCombo(areaKey, HotkeyAction::captureArea);
  }
  const QString historyFolder = home.filePath(QStringLiteral(".local/share/Pictavo/History"));

  home.start(process_, {});
  ASSERT_TRUE(process_.waitForStarted());
  const QString settings = openSettings();
  ASSERT_FALSE(settings.isEmpty());
  const QPoint at = test::windowOrigin(client_, settings);
  // The sidebar's row at `y` chosen, and the page drawn and still, as its picture.
  const auto pageShown = [&](int y, const char* name) {
    QImage now;
    const bool chosen = test::waitUntil([&] {
      now = test::windowPicture(settings);
      // The selection's fill against the empty sidebar under the rows.
      return now.pixel(195, y) != now.pixel(195, 400) && now == test::windowPicture(settings);
    });
    if (chosen) {
      EXPECT_TRUE(test::matchesReferencePicture(test::halved(now), QStringLiteral("settings-live-") + name));
    }
    return chosen;
  };

  // The sidebar's rows are 36 points apart: Capture is the fourth, Recording the fifth,
  // History the seventh.
  test::click(at + QPoint(75, 172));
  ASSERT_TRUE(pageShown(172, "recording")) << "the Recording page never showed";
  test::click(at + QPoint(785, 142));
  const std::shared_ptr<DefaultsStore> store = test::suiteOf(home.path());
  EXPECT_TRUE(test::waitUntil([&] { return store->get<QString>(QStringLiteral("recordFormat")) == "gif"; }))
      << "GIF was not stored";

  test::click(at + QPoint(75, 136));
  ASSERT_TRUE(pageShown(136, "capture")) << "the Capture page never showed";

  window_ = client_.show(windowFrame, 0x3C8D5A, "Colours", /*overrideRedirect*/ true);
  ASSERT_TRUE(client_.openOverlay(process_.processId(), XK_F7, {XK_Alt_L, XK_Shift_L}))
      << "the overlay never opened";
  const QPoint from(windowFrame.origin.x + 40, windowFrame.origin.y + 40);
  test::drag(from, from + QPoint(100, 60));
  ASSERT_TRUE(test::waitUntil([&] { return !picturesUnder(saveFolder).isEmpty(); })) << "nothing was saved";
  ASSERT_TRUE(test::waitUntil([&] { return !picturesUnder(historyFolder).isEmpty(); }))
      << "nothing was filed";
  const QStringList saved = picturesUnder(saveFolder);

  test::xdotool({"windowactivate", "--sync", settings});
  test::click(at + QPoint(75, 244));
  ASSERT_TRUE(pageShown(244, "history")) << "the History page never showed";
  // The retention pop-up at the right of the first row; "Off" is its last entry.
  test::click(at + QPoint(790, 126));
  test::xdotool({"key", "End"});
  test::xdotool({"key", "Return"});
  EXPECT_TRUE(test::waitUntil([&] { return store->get<qint64>(QStringLiteral("historyDays")) == -1; }))
      << "Off was not stored";
  EXPECT_TRUE(test::waitUntil([&] { return picturesUnder(historyFolder).isEmpty(); }))
      << "the history kept a picture";
  EXPECT_EQ(picturesUnder(saveFolder), saved);
  pageShown(244, "history-off");
}

}  // namespace
}  // namespace tovi
