#include "Tovi/Snapshot/RecordingScenes.h"

#include "Platform/Async.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/RecordingResults.h"
#include "Tovi/Recording/KeystrokeModel.h"
#include "Tovi/Recording/KeystrokeOverlay.h"
#include "Tovi/Recording/KeystrokeView.h"
#include "Tovi/Recording/RecordingController.h"
#include "Tovi/Recording/RecordingWindows.h"
#include "Tovi/Snapshot/WindowSnapshots.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <chrono>

namespace tovi::RecordingScenes {

namespace {

using namespace std::chrono_literals;

QCoro::Task<> settle(std::chrono::milliseconds duration) { co_await Async::sleep(duration); }

std::vector<QWidget*> present(const std::vector<QPointer<QWidget>>& windows) {
  return {windows.begin(), windows.end()};
}

// 25: the panel and border of a recording twelve seconds in.
QCoro::Task<> panelScene(WindowSnapshots& shots, RecordingController& recorder, RecordingWindows& windows,
                         Rect area, QScreen* screen) {
  const std::vector<QWidget*> shown = windows.demoPanels(recorder, area, screen);
  const std::vector<QPointer<QWidget>> panels(shown.begin(), shown.end());
  co_await settle(900ms);
  shots.save(QStringLiteral("25-recording"), present(panels));
  recorder.endDemoRecording();
}

// 26: the capsule of a key combination at the bottom centre of the screen's free area, on
// a panel of its own: no recording, so no key monitor either.
QCoro::Task<> keystrokeScene(WindowSnapshots& shots, QScreen* screen) {
  if (!screen) co_return;
  const QRect visible = screen->availableGeometry();
  const double width = KeystrokeOverlay::maxWidth;
  const double height = KeystrokeOverlay::height;
  const QRectF frame(visible.x() + visible.width() / 2.0 - width / 2,
                     visible.y() + visible.height() - KeystrokeOverlay::bottomMargin - height, width, height);
  KeystrokeModel model;
  auto panel = std::make_unique<KeystrokeView>(model);
  panel->setGeometry(frame.toRect());
  QPointer<QWidget> window = panel.get();
  model.show(QStringLiteral("Ctrl+Shift+K"));
  co_await settle(500ms);
  shots.save(QStringLiteral("26-keystrokes"), present({window}));
  // As the overlay stops: the panel closes and the text goes at once.
  if (window) window->close();
  panel.reset();
}

// 27: the demo recording's result window, found by its title as the user would see it.
QCoro::Task<> resultScene(WindowSnapshots& shots, RecordingResults& results,
                          std::shared_ptr<CaptureItem> recording, QString title) {
  if (!recording) co_return;
  results.open(recording);
  co_await settle(1500ms);
  // Untitled windows are not the result's.
  if (title.isEmpty()) co_return;
  shots.save(QStringLiteral("27-recording-result"), windowsTitled(title));
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->windowTitle() == title) window->close();
}

}  // namespace

std::vector<QWidget*> windowsTitled(const QString& title) {
  // The native windows in the order they were made; the widget list has no order.
  std::vector<QWidget*> windows;
  for (QWindow* native : QGuiApplication::topLevelWindows()) {
    if (!native->handle()) continue;
    QWidget* window = QWidget::find(native->winId());
    if (window && window->isWindow() && window->isVisible() && window->windowTitle() == title)
      windows.push_back(window);
  }
  return windows;
}

QCoro::Task<> run(WindowSnapshots& shots, RecordingController& recorder, RecordingWindows& windows,
                  RecordingResults& results, Rect area, QScreen* screen,
                  std::shared_ptr<CaptureItem> recording, QString resultTitle) {
  co_await panelScene(shots, recorder, windows, area, screen);
  co_await keystrokeScene(shots, screen);
  co_await resultScene(shots, results, std::move(recording), std::move(resultTitle));
}

}  // namespace tovi::RecordingScenes
