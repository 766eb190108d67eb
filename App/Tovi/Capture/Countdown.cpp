/*
 * Runs a countdown as a coroutine that owns its panel: it steps the model once a second, then
 * removes the panel and waits for the screen beneath to be redrawn. A shared pointer to the latest
 * panel lets panel() find it.
 */
#include "Tovi/Capture/Countdown.h"

#include "Platform/Async.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/FloatingPanels.h"
#include "Platform/RepaintWatch.h"
#include "Platform/ScreenMap.h"
#include "Platform/SystemSound.h"
#include "Tovi/Capture/CountdownModel.h"
#include "Tovi/Capture/CountdownView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <chrono>
#include <memory>
#include <vector>

namespace tovi::Countdown {

namespace {

QPointer<CountdownView>& current() {
  // A QPointer clears itself when the view is destroyed, even if run() does not reach its end.
  static QPointer<CountdownView> view;
  return view;
}

std::unique_ptr<CountdownView> makePanel(CountdownModel* model) {
  auto view = std::make_unique<CountdownView>(model);
  // Hands the model to the view, which deletes it.
  model->setParent(view.get());
  FloatingPanels::setUp(view.get());
  FloatingPanels::roundCorners(view.get(), CountdownView::cornerRadius);

  const QScreen* screen = DisplayGeometry::screenUnderMouse();
  const QRect frame = screen ? screen->geometry() : QRect();  // no screen: the zero rectangle
  const QPoint centre = frame.topLeft() + QPoint(frame.width() / 2, frame.height() / 2);
  // On a 1920 x 1080 display at the origin the centre is (960, 540), so the panel goes to (885,
  // 465).
  view->move(centre - QPoint(CountdownView::side / 2, CountdownView::side / 2));
  return view;
}

}  // namespace

QCoro::Task<> run(int seconds, std::stop_token stop) {
  using std::chrono::milliseconds;
  if (seconds < 1) co_return;

  std::unique_ptr<CountdownView> panel = makePanel(new CountdownModel(seconds));
  panel->show();
  current() = panel.get();

  for (int n = seconds;; --n) {
    panel->model()->setValue(n);
    SystemSound::play(QStringLiteral("Tink"));
    co_await Async::sleep(milliseconds(1000), stop);
    // Tested after the sleep, so 1 also stays up for its second: 3 seconds give three steps.
    if (n < 2) break;
  }

  // The caller grabs the screen next: what the panel covered has to be drawn again first.
  const std::vector<Rect> covered{
      ScreenMap::current().toPixels(Rect::fromQRectF(QRectF(panel->frameGeometry())))};
  // Set up before the panel is hidden, so the watch is in place when the redraw comes.
  RepaintWatch uncovered(covered);
  panel->hide();
  // An overlapping countdown may have put its own panel here, which must stay.
  if (current() == panel.get()) current() = nullptr;
  panel.reset();
  co_await uncovered.until(covered, RepaintWatch::patience);
}

CountdownView* panel() { return current(); }

}  // namespace tovi::Countdown
