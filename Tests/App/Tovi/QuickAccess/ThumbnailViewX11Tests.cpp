// A thumbnail as a user sees it under the pointer, on the real X server: its picture with
// the hover controls, compared with references judged by eye; and a new user's capture
// copied from its thumbnail's first button with the built application.
#include "Tovi/QuickAccess/ThumbnailView.h"

#include "Platform/DefaultsStore.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/QuickAccess/QuickAccessController.h"
#include "Tovi/QuickAccess/QuickAccessSettings.h"
#include "Tovi/QuickAccess/ThumbnailPanel.h"

#include "CaptureSession.h"
#include "Support/FakeApplicationWindows.h"
#include "Support/FakeCaptureActions.h"
#include "Support/FakeHistorySink.h"
#include "Support/FakeRecordingResults.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "ThumbnailTestSupport.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QMenu>
#include <QTimer>
#include <QToolButton>


namespace tovi {
namespace {

using Item = std::shared_ptr<CaptureItem>;

// Stripes, so that the picture's placement shows.
QImage stripes(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(40, 110, 190));
  QPainter painter(&image);
  for (int x = 0; x < width; x += 80) painter.fillRect(x, 0, 40, height, QColor(230, 180, 60));
  return image;
}

class ThumbnailViewOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs->setQuickAccessAutoClose(0);
    controller = std::make_unique<QuickAccessController>(*settings, test::loggingServices(*settings, log),
                                                         actions, notifier, history, recordings, windows);
  }
  void TearDown() override {
    controller.reset();
    QCursor::setPos(QPoint(1000, 300));
    EXPECT_TRUE(test::thumbnailsGone());
  }

  // The thumbnail of `item` once it has slid in, with the pointer over its picture and its
  // controls faded in when `hover`; none when it never settles.
  ThumbnailPanel* shown(const Item& item, bool hover) {
    QCursor::setPos(QPoint(1000, 300));
    controller->show(item);
    ThumbnailPanel* panel = controller->panels().back();
    const auto settled = [&] { return panel->motion().state() == QAbstractAnimation::Stopped; };
    if (!test::waitUntil(settled)) return nullptr;
    if (hover) {
      // Above the action bar, clear of the close button: no tooltip comes.
      QCursor::setPos(panel->geometry().topLeft() + QPoint(120, 60));
      if (!test::waitUntil([&] { return panel->view()->hoverOpacity() == 1; })) return nullptr;
    }
    return panel;
  }

  // Whether the panel on the screen comes to match the reference `name`: its last frame may
  // reach the X server a little after the fade has ended.
  static ::testing::AssertionResult showsReference(const ThumbnailPanel* panel, const QString& name) {
    const auto picture = [&] {
      return QGuiApplication::primaryScreen()
          ->grabWindow(0, panel->x(), panel->y(), panel->width(), panel->height())
          .toImage();
    };
    test::waitUntil([&] { return bool(test::matchesReferencePicture(picture(), name)); });
    return test::matchesReferencePicture(picture(), name);
  }

  test::ScratchPreferences prefs;
  std::unique_ptr<QuickAccessSettings> settings = PreferenceViews::quickAccess(*prefs);
  QStringList log;
  test::FakeCaptureActions actions{&log};
  test::LoggingNotifier notifier{log};
  test::FakeHistorySink history{&log};
  test::FakeRecordingResults recordings{&log};
  test::FakeApplicationWindows windows{&log};
  std::unique_ptr<QuickAccessController> controller;
};

TEST_F(ThumbnailViewOnX11, ARecordingAtRestShowsItsDuration) {
  const ThumbnailPanel* panel = shown(test::recording(75, QStringLiteral("/tmp/movie.mp4")), false);
  ASSERT_NE(panel, nullptr) << "the thumbnail never settled";
  EXPECT_TRUE(showsReference(panel, QStringLiteral("thumbnail-resting-recording")));
}

TEST_F(ThumbnailViewOnX11, AHoveredRecordingShowsItsControlsOverThePicture) {
  const Item item = test::recording(75, QStringLiteral("/tmp/movie.mp4"));
  const ThumbnailPanel* panel = shown(item, true);
  ASSERT_NE(panel, nullptr) << "the thumbnail never settled under the pointer";
  EXPECT_TRUE(showsReference(panel, QStringLiteral("thumbnail-hovered-recording")));
}

TEST_F(ThumbnailViewOnX11, AHoveredSavedStillShowsItsSavedBadge) {
  const Item item = std::make_shared<CaptureItem>(CaptureKind::area, stripes(600, 400), 1, std::nullopt,
                                                  QDateTime::currentDateTime());
  item->savedURL = QStringLiteral("/tmp/saved.png");
  const ThumbnailPanel* panel = shown(item, true);
  ASSERT_NE(panel, nullptr) << "the thumbnail never settled under the pointer";
  EXPECT_TRUE(showsReference(panel, QStringLiteral("thumbnail-hovered-saved-still")));
}

TEST_F(ThumbnailViewOnX11, ItsOpenMenuKeepsTheCountdownPausedUntilItCloses) {
  prefs->setQuickAccessAutoClose(30);
  ASSERT_NE(shown(test::still(400, 300), true), nullptr);
  ThumbnailPanel* panel = controller->panels().back();
  ThumbnailModel* model = panel->model();
  ASSERT_FALSE(model->deadline().has_value());

  // The menu runs its own event loop: what happens while it is open runs from a timer.
  QMenu* menu = panel->view()->moreMenu();
  bool opened = false;
  int ticks = 0;
  std::optional<bool> heldWhileOpen;
  QTimer step;
  QObject::connect(&step, &QTimer::timeout, [&] {
    if (!menu->isVisible()) return;
    if (!opened) {
      opened = true;
      // The pointer goes over the menu and beyond.
      QCursor::setPos(QPoint(1000, 300));
      return;
    }
    // Whether the thumbnail stays paused can only be seen over some turns of the loop.
    if (++ticks < 5) return;
    heldWhileOpen = model->hovering() && !model->deadline();
    menu->hide();
  });
  step.start(50);
  QToolButton* more = panel->view()->barButtons().back();
  test::click(more->mapToGlobal(more->rect().center()));
  ASSERT_TRUE(test::waitUntil([&] { return heldWhileOpen.has_value(); })) << "no menu";
  EXPECT_TRUE(*heldWhileOpen) << "the countdown ran while the menu was open";
  EXPECT_TRUE(test::waitUntil([&] { return !model->hovering() && model->deadline().has_value(); }))
      << "the countdown never resumed";
}

// The clipboard's PNG, read with another client while its owner runs.
QImage clipboardPNG() {
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                        QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
  if (!xclip.waitForFinished(test::eventBound) || xclip.exitCode() != 0) return {};
  return QImage::fromData(xclip.readAllStandardOutput(), "PNG");
}

TEST(ThumbnailViewEndToEnd, ANewUserCopiesACaptureFromItsThumbnail) {
  constexpr std::uint32_t colour = 0x30A050;
  const test::NewUserHome home;
  ASSERT_TRUE(home.isValid());
  {
    // Only what is copied from the thumbnail reaches the clipboard.
    qputenv(DefaultsStore::directoryVariable,
            QFile::encodeName(home.filePath(QStringLiteral(".config/org.pictavo.Pictavo"))));
    Preferences prefs(DefaultsStore::standard());
    qunsetenv(DefaultsStore::directoryVariable);
    prefs.setAfterCopy(false);
  }

  test::CaptureSession session(home, colour);
  ASSERT_TRUE(session.started());
  const auto shows = [&](const Rect& frame) { return session.shows(frame); };
  ASSERT_TRUE(session.captureArea({1220, 60}, {1520, 260})) << "the overlay never opened";
  const Rect thumbnail(16, 824, 240, 160);
  ASSERT_TRUE(test::waitUntil([&] { return shows(thumbnail); })) << "no thumbnail of 300 x 200 pixels";

  // The pointer comes onto the picture; the action bar fades in at the bottom, centred.
  QCursor::setPos(QPoint(136, 880));
  const QPoint copyButton(16 + (240 - 184) / 2 + 3 + 17, 824 + 160 - 7 - 34 + 3 + 14);
  const auto barShows = [&] {
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, copyButton.x() - 17, copyButton.y(), 1, 1)
                              .toImage();
    return (screen.pixel(0, 0) & 0xFFFFFF) != colour;
  };
  ASSERT_TRUE(test::waitUntil(barShows)) << "no action bar under the pointer";
  test::click(copyButton);

  EXPECT_TRUE(test::waitUntil([&] { return !shows(thumbnail); })) << "the thumbnail stayed";
  QImage copied;
  EXPECT_TRUE(test::waitUntil([&] { return !(copied = clipboardPNG()).isNull(); })) << "no PNG copied";
  EXPECT_EQ(copied.size(), QSize(300, 200));
  EXPECT_EQ(copied.pixel(150, 100) & 0xFFFFFF, colour);
}

}  // namespace
}  // namespace tovi
