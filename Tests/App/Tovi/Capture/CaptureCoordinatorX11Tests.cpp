// The capture coordinator over the real screen, grabber and selection overlay: a command,
// a drag with XTest over another program's window, and the capture handed to delivery;
// and what the overlay shows of the screen below it.
#include "Tovi/Capture/CaptureCoordinator.h"

#include "Platform/DisplayGeometry.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/X11.h"
#include "Platform/X11Grabber.h"
#include "Tovi/Application.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/CaptureSettings.h"
#include "Tovi/Capture/OverlayWindow.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Pin/PinWindow.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/Recording/RecordingController.h"

#include "SelectionTestSupport.h"
#include "Support/ChildRun.h"
#include "Support/LatePainter.h"
#include "Support/PrivateXServer.h"
#include "Support/ProcessorLoad.h"
#include "Support/RawWindows.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <QWindow>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

namespace tovi {
namespace {

constexpr std::uint32_t foreignColour = 0x3C8CDC;

// Another program's window away from the fixture's, that draws its stripes only some time
// after the server asked it to, showing grey meanwhile.
const Rect lateFrame(1050, 100, 480, 320);
constexpr std::chrono::milliseconds lateDelay(250);

QImage rootGrab(const QRect& area) {
  const Result<QImage, CaptureError> shot = X11Grabber::application().grab(Rect::fromQRectF(QRectF(area)));
  return shot.hasValue() ? shot.value() : QImage();
}

// The late program's window as it looks on the screen once drawn.
QImage drawn(const test::LatePainter& painter) {
  QImage shown;
  EXPECT_TRUE(test::waitUntil([&] {
    shown = rootGrab(lateFrame.toQRectF().toRect());
    return painter.drawings() > 0 && test::samePixels(shown, test::LatePainter::stripes(shown.size()));
  })) << "the stripes never showed";
  return shown;
}

struct Delivery {
  CaptureCoordinator::Item item;
  bool playSound;
  bool clipboardOnly;
};

// The application's screen and follow-up, but for the application in front, which is
// "Foreign", and the deliveries, which go into `delivered`.
class ForeignFront final : public CaptureCoordinator::Screen, public CaptureCoordinator::FollowUp {
 public:
  ForeignFront(Application& app, std::vector<Delivery>& delivered) : app_(app), delivered_(delivered) {}

  bool screenAccessGranted() override { return app_.screenAccessGranted(); }
  void showPermissionOnboarding() override { app_.showPermissionOnboarding(); }
  QCoro::Task<Result<ShareableContent, CaptureError>> content() override { return app_.content(); }
  QCoro::Task<Result<QImage, CaptureError>> grab(Display display, std::optional<Rect> rect,
                                                 ScreenGrabber::Options options,
                                                 const ShareableContent* listed) override {
    return app_.grab(std::move(display), rect, options, listed);
  }
  std::uint32_t displayUnderMouse() override { return app_.displayUnderMouse(); }
  double pixelScale(std::uint32_t displayID) override { return app_.pixelScale(displayID); }
  bool liveScreenShowsThrough() override { return app_.liveScreenShowsThrough(); }
  std::optional<QString> frontAppName() override { return QStringLiteral("Foreign"); }

  CaptureCoordinator::Item makeItem(CaptureKind kind, const QImage& image, double scale,
                                    const std::optional<QString>& app) override {
    return app_.makeItem(kind, image, scale, app);
  }
  QCoro::Task<Result<CaptureCoordinator::Item, CaptureError>> windowItem(
      ShareableWindow window, std::optional<QString> app) override {
    return app_.windowItem(std::move(window), std::move(app));
  }
  QCoro::Task<> recognizeText(QImage image) override { return app_.recognizeText(std::move(image)); }
  void deliver(const CaptureCoordinator::Item& item, bool playSound, bool clipboardOnly) override {
    delivered_.push_back({item, playSound, clipboardOnly});
  }
  void startScrolling(const Display& display, const Rect& rect, const ShareableContent& content,
                      const std::optional<QString>& app) override {
    app_.startScrolling(display, rect, content, app);
  }

 private:
  Application& app_;
  std::vector<Delivery>& delivered_;
};

// The application's coordinator over `seams`, with `settings`.
std::unique_ptr<CaptureCoordinator> deliveringTo(Application& app, ForeignFront& seams,
                                                 CaptureSettings& settings) {
  auto services = app.captureCoordinatorServices();
  services.settings = &settings;
  return std::make_unique<CaptureCoordinator>(std::move(services), seams, seams, app.recorder(), app, app);
}

// The issue a user meets on a busy machine: a pin over another program's window, and the
// screen captured. The pin is taken off for the grab and the program is slow to draw what
// it uncovered (or, with a compositing manager, the manager to draw the screen anew);
// every capture of ten still shows the program's own picture there, never its flat
// background, and the pin is back after each.
void expectScreenCapturesUnderLoadShowWhatAPinCovers(Application& app, CaptureCoordinator& coordinator,
                                                     std::vector<Delivery>& delivered) {
  test::LatePainter painter(lateFrame, test::LatePainter::stripes(lateFrame.size.toQSizeF().toSize()),
                            0x808080, lateDelay);
  const QImage reference = drawn(painter);

  constexpr QRgb pinColour = 0xffe0c020;
  QImage picture(240, 160, QImage::Format_RGB32);
  picture.fill(pinColour);
  const auto item = std::make_shared<CaptureItem>(CaptureKind::area, picture, 1.0, std::nullopt,
                                                  QDateTime::currentDateTime());
  auto* pin = new PinWindow(item, picture, Rect(1170, 180, 240, 160), app, app);
  pin->setAttribute(Qt::WA_DeleteOnClose);
  pin->show();
  const QRect pinned(1170, 180, 240, 160);
  const auto pinShows = [&] {
    const QImage inside = rootGrab(pinned.adjusted(6, 6, -6, -6));
    return !inside.isNull() && test::uniform(inside, inside.rect(), pinColour);
  };
  ASSERT_TRUE(test::waitUntil(pinShows)) << "the pin never showed";
  const QRect covered = pin->frameGeometry();
  ASSERT_TRUE(lateFrame.toQRectF().toRect().contains(covered));

  const test::ProcessorLoad load;
  ASSERT_EQ(load.running(), QThread::idealThreadCount());
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    delivered.clear();
    const int drawings = painter.drawings();
    coordinator.captureScreen(0, false);
    ASSERT_TRUE(test::waitUntil([&] { return !delivered.empty() && !coordinator.isRunning(); }));
    const QImage& screen = delivered.front().item->original;
    EXPECT_TRUE(test::samePixels(screen.copy(covered),
                                 reference.copy(covered.translated(-lateFrame.origin.toQPointF().toPoint()))))
        << "drawn " << painter.drawings() - drawings << " times since";
    EXPECT_TRUE(pin->isVisible());
    EXPECT_TRUE(test::waitUntil(pinShows)) << "the pin is not back";
  }
  pin->close();
}

class CaptureCoordinatorOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(xcb_connection_has_error(client.connection()));
    foreign = client.show({200, 150, 400, 260}, foreignColour, "Foreign");
    ASSERT_TRUE(test::waitUntil([&] { return frame().has_value(); })) << "the window never showed";
    coordinator = deliveringTo(app, seams, *settings);
  }
  void TearDown() override {
    coordinator.reset();
    client.destroy(foreign);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::optional<Rect> frame() const {
    for (const WindowInfo& w : DisplayGeometry::onScreenWindows())
      if (w.id == foreign) return w.frame;
    return std::nullopt;
  }
  // The overlay is up and takes the pointer.
  void waitForOverlay() {
    ASSERT_TRUE(test::waitUntil([&] { return coordinator->isSelecting(); }));
    // On the screen before the pointer moves: the press then reaches it.
    ASSERT_TRUE(test::waitUntil([] {
      const QWidgetList windows = QApplication::topLevelWidgets();
      return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return qobject_cast<const OverlayWindow*>(w) && w->windowHandle() && w->windowHandle()->isExposed();
      });
    }));
  }

  test::RawClient client;
  xcb_window_t foreign = 0;
  test::ScratchPreferences prefs;
  std::unique_ptr<CaptureSettings> settings = PreferenceViews::capture(*prefs);
  // The application's own bindings, but for the delivery, the application in front and the
  // settings.
  Application app;
  std::vector<Delivery> delivered;
  ForeignFront seams{app, delivered};
  std::unique_ptr<CaptureCoordinator> coordinator;
};

TEST_F(CaptureCoordinatorOnX11, AnAreaDraggedOverAWindowIsDeliveredWithItsPixels) {
  for (const bool freeze : {true, false}) {
    SCOPED_TRACE(freeze ? "frozen" : "live");
    delivered.clear();
    prefs->setFreezeScreen(freeze);
    coordinator->start(SelectionPurpose::screenshot, false, true);
    waitForOverlay();
    const Rect window = *frame();
    const QPoint from(int(window.origin.x) + 40, int(window.origin.y) + 60);
    test::drag(from, from + QPoint(120, 80));
    ASSERT_TRUE(test::waitUntil([&] { return !delivered.empty() && !coordinator->isRunning(); }));
    ASSERT_EQ(delivered.size(), 1u);
    const CaptureItem& item = *delivered.front().item;
    EXPECT_TRUE(delivered.front().playSound);
    EXPECT_TRUE(delivered.front().clipboardOnly);
    EXPECT_EQ(item.kind, CaptureKind::area);
    EXPECT_EQ(item.appName, std::optional<QString>(QStringLiteral("Foreign")));
    ASSERT_EQ(item.original.size(), QSize(120, 80));
    const QImage pixels = item.original.convertToFormat(QImage::Format_RGB32);
    for (const QPoint p : {QPoint(0, 0), QPoint(119, 0), QPoint(60, 40), QPoint(0, 79), QPoint(119, 79)})
      EXPECT_EQ(pixels.pixel(p) & 0xFFFFFF, foreignColour) << p.x() << "," << p.y();
    const auto last = prefs->lastArea();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->rect.size, Size(120, 80));
  }
}

// Closing the overlay uncovers the program's window: a live area waits for its drawing.
TEST_F(CaptureCoordinatorOnX11, ALiveAreaShowsAWindowThatDrawsItselfLate) {
  test::LatePainter painter(lateFrame, test::LatePainter::stripes(lateFrame.size.toQSizeF().toSize()),
                            0x808080, lateDelay);
  const QImage reference = drawn(painter);
  prefs->setFreezeScreen(false);
  coordinator->start(SelectionPurpose::screenshot, false);
  waitForOverlay();
  const QPoint from(1110, 140);
  test::drag(from, from + QPoint(300, 200));
  ASSERT_TRUE(test::waitUntil([&] { return !delivered.empty() && !coordinator->isRunning(); }));
  ASSERT_EQ(delivered.size(), 1u);
  const QImage& image = delivered.front().item->original;
  ASSERT_EQ(image.size(), QSize(300, 200));
  EXPECT_TRUE(test::samePixels(image, reference.copy(60, 40, 300, 200)));
}

// Closing the overlay uncovers the window picked under it too: its capture waits for the
// program's drawing, which the grab of the window alone copies from the screen.
TEST_F(CaptureCoordinatorOnX11, APickedWindowShowsAProgramThatDrawsItselfLate) {
  ScreenGrabber grabber(X11Grabber::application());
  const QImage stripes = test::LatePainter::stripes(lateFrame.size.toQSizeF().toSize());
  // Later than any short pause would cover.
  test::LatePainter painter(lateFrame, stripes, 0x808080, std::chrono::milliseconds(600),
                            test::LatePainter::Kind::managed);
  // Where the window manager put it, and its picture there.
  QRect shown;
  ASSERT_TRUE(test::waitUntil([&] {
    const X11::Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
        client.connection(),
        xcb_translate_coordinates(client.connection(), painter.window(), client.root(), 0, 0), nullptr));
    if (!at) return false;
    shown = QRect(QPoint(at->dst_x, at->dst_y), stripes.size());
    return painter.drawings() > 0 && test::samePixels(rootGrab(shown), stripes);
  })) << "the stripes never showed";
  prefs->setWindowShadow(true);
  coordinator->start(SelectionPurpose::screenshot, true);
  waitForOverlay();
  test::click(shown.center());
  ASSERT_TRUE(test::waitUntil([&] { return !delivered.empty() && !coordinator->isRunning(); }));
  ASSERT_EQ(delivered.size(), 1u);
  const CaptureItem& item = *delivered.front().item;
  EXPECT_EQ(item.kind, CaptureKind::window);
  // The window with the manager's frame around it.
  std::optional<ShareableWindow> listed;
  const auto content = QCoro::waitFor(grabber.content());
  ASSERT_TRUE(content.hasValue());
  for (const ShareableWindow& w : content->windows)
    if (w.windowID == painter.window()) listed = w;
  ASSERT_TRUE(listed);
  const QPoint inFrame = shown.topLeft() - listed->topLevelPixelFrame.origin.toQPointF().toPoint();
  ASSERT_EQ(item.original.size(), listed->topLevelPixelFrame.size.toQSizeF().toSize());
  EXPECT_TRUE(test::samePixels(item.original.copy(QRect(inFrame, stripes.size())), stripes));
}

TEST_F(CaptureCoordinatorOnX11, ScreenCapturesUnderLoadShowWhatAPinCoversDrawnAgain) {
  expectScreenCapturesUnderLoadShowWhatAPinCovers(app, *coordinator, delivered);
}

// The same on a desktop with a compositing manager, on an X server of the test's own with
// a window manager and a compositing manager of its own, so that no other test sees them.
TEST(CaptureCoordinatorWithACompositor, ScreenCapturesUnderLoadShowWhatAPinCoversDrawnAgain) {
  constexpr const char* displayVariable = "PICTAVO_COMPOSITED_TEST_DISPLAY";
  if (!test::inChild()) {
    test::PrivateXServer server(QStringLiteral("1600x1000x24"));
    ASSERT_FALSE(server.display().isEmpty()) << "no X server of our own";
    test::RawClient watcher(server.display().toLatin1().constData());
    ASSERT_FALSE(xcb_connection_has_error(watcher.connection()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), server.display());
    QProcess manager;
    QProcess compositor;
    for (auto [process, program] : {std::pair{&manager, "openbox"}, std::pair{&compositor, "xcompmgr"}}) {
      process->setProcessEnvironment(environment);
      process->setStandardOutputFile(QProcess::nullDevice());
      process->setStandardErrorFile(QProcess::nullDevice());
      process->start(QString::fromLatin1(program), {});
      ASSERT_TRUE(process->waitForStarted()) << program;
    }
    // Each says it runs by a property on the root, or by owning a selection.
    const auto owns = [&](const char* selection) {
      const xcb_atom_t atom = X11::atoms(watcher.connection(), {selection}).front();
      const X11::Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
          watcher.connection(), xcb_get_selection_owner(watcher.connection(), atom), nullptr));
      return owner && owner->owner != XCB_NONE;
    };
    EXPECT_TRUE(test::waitUntil([&] {
      return owns("_NET_WM_CM_S0") &&
             !test::RawClient::property(watcher.connection(), watcher.root(), "_NET_SUPPORTING_WM_CHECK")
                  .empty();
    })) << "the window manager or the compositing manager did not start";
    if (!HasFailure())
      test::runInChild({QStringLiteral("-display"), server.display()},
                       {QLatin1String(displayVariable) + QLatin1Char('=') + server.display()});
    for (QProcess* process : {&compositor, &manager}) {
      process->terminate();
      process->waitForFinished();
    }
    return;
  }
  // Other programs' windows on the test's own server too.
  qputenv("DISPLAY", qgetenv(displayVariable));
  ASSERT_TRUE(X11Grabber::application().compositorRunning());
  test::ScratchPreferences prefs;
  const auto settings = PreferenceViews::capture(*prefs);
  Application app;
  std::vector<Delivery> delivered;
  ForeignFront seams(app, delivered);
  const auto coordinator = deliveringTo(app, seams, *settings);
  expectScreenCapturesUnderLoadShowWhatAPinCovers(app, *coordinator, delivered);
}

// Without a compositing manager a clear overlay shows black: a selection that does not
// freeze the screen shows a picture of it, so the user sees what lies below.
TEST_F(CaptureCoordinatorOnX11, ARecordSelectionShowsTheScreenBelowWithoutACompositor) {
  X11Grabber& grabber = X11Grabber::application();
  ASSERT_FALSE(grabber.compositorRunning());
  for (const SelectionPurpose purpose : {SelectionPurpose::record, SelectionPurpose::scroll}) {
    SCOPED_TRACE(int(purpose));
    // Pointer, loupe and hint line away from the window.
    QCursor::setPos(1500, 950);
    coordinator->start(purpose, false);
    ASSERT_TRUE(test::waitUntil([&] { return coordinator->isSelecting(); }));
    const QPoint inside = frame()->toQRectF().center().toPoint();
    // The window's colour under the overlay's dimming (black at 0.35).
    const auto dimmed = [](int channel) { return channel * 0.65; };
    QRgb seen = 0;
    EXPECT_TRUE(test::waitUntil([&] {
      QCoreApplication::processEvents();
      const Result<QImage, CaptureError> shot = grabber.grab(Rect(inside.x(), inside.y(), 1, 1));
      if (!shot.hasValue()) return false;
      seen = shot.value().pixel(0, 0);
      return std::abs(qRed(seen) - dimmed(0x3C)) <= 4 && std::abs(qGreen(seen) - dimmed(0x8C)) <= 4 &&
             std::abs(qBlue(seen) - dimmed(0xDC)) <= 4;
    })) << std::hex
        << seen;
    test::typeKey(XK_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !coordinator->isRunning(); }));
  }
}

TEST_F(CaptureCoordinatorOnX11, EscapeLeavesTheCoordinatorIdle) {
  coordinator->start(SelectionPurpose::allInOne, false, true);
  waitForOverlay();
  test::typeKey(XK_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return !coordinator->isRunning(); }));
  EXPECT_FALSE(coordinator->isSelecting());
  EXPECT_TRUE(delivered.empty());
}

}  // namespace
}  // namespace tovi
