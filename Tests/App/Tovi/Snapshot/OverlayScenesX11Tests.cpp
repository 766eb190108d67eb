// The overlay scenes with real selection sessions on the shared X server.
#include "Tovi/Snapshot/OverlayScenes.h"

#include "Tovi/Capture/OverlayWindow.h"
#include "Tovi/Snapshot/WindowSnapshots.h"

#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Capture/SelectionSettings.h"
#include "Tovi/PreferenceViews.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovi {
namespace {

class OverlayScenesOnX11 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Runs the scene named `name` over the demo desktop of the primary screen, on `screen`.
  QStringList run(const QString& name, QScreen* screen) {
    QScreen* primary = QGuiApplication::primaryScreen();
    const DemoContent::Desktop desktop = DemoContent::desktop(primary->size(), primary->devicePixelRatio());
    for (const OverlayScenes::Staging& staging : OverlayScenes::stagings(desktop)) {
      if (staging.name != name) continue;
      WindowSnapshots shots(dir_.path());
      QCoro::waitFor(OverlayScenes::run(shots, staging, desktop.image, screen, *selection_));
      return shots.lines();
    }
    ADD_FAILURE() << "no scene " << name.toStdString();
    return {};
  }
  QImage picture(const QString& name) const { return QImage(dir_.filePath(name + QStringLiteral(".png"))); }
  QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

  // The scene's session ended: its overlays, shown or not, are gone once their deletion
  // has run.
  static bool overlaysGone() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* window : QApplication::topLevelWidgets())
      if (qobject_cast<OverlayWindow*>(window)) return false;
    return true;
  }

  QTemporaryDir dir_;
  test::ScratchPreferences prefs_;
  std::unique_ptr<SelectionSettings> selection_ = PreferenceViews::selection(*prefs_);
};

// The staged pointer places the loupe, not the real one under which the overlay appears.
TEST_F(OverlayScenesOnX11, PicturesTheStagedStateWhereverTheRealPointerRests) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QString name = QStringLiteral("06-magnifier");
  test::movePointer({300, 700});
  EXPECT_EQ(run(name, screen), QStringList{QStringLiteral("06-magnifier: 1 window image(s)")});
  EXPECT_TRUE(overlaysGone());
  const QImage first = picture(name);
  EXPECT_EQ(first.size(), screen->size() * screen->devicePixelRatio());

  test::movePointer({1300, 200});
  run(name, screen);
  EXPECT_TRUE(overlaysGone());
  EXPECT_EQ(picture(name), first);
}

TEST_F(OverlayScenesOnX11, WithoutAnOverlayOnTheScreenSavesNothingAndStillEndsTheSession) {
  EXPECT_EQ(run(QStringLiteral("04-select-area"), nullptr), QStringList());
  EXPECT_EQ(files(), QStringList());
  EXPECT_TRUE(overlaysGone());
}

}  // namespace
}  // namespace tovi
