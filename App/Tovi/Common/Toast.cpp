#include "Tovi/Common/Toast.h"

#include "Platform/Async.h"
#include "Platform/FloatingPanels.h"
#include "Tovi/Common/ToastView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>

#include <chrono>
#include <functional>
#include <stop_token>

namespace tovi::Toast {

namespace {

using namespace std::chrono_literals;

constexpr auto fadeIn = 150ms;
constexpr auto fadeOut = 250ms;
// Longer waits are cut to this, which no duration type overflows on.
constexpr double longestSeconds = 1e9;

struct State {
  // The latest toast's panel; panels are never reused.
  QPointer<ToastView> panel;
  // Stops the pending dismissal of the latest toast.
  std::stop_source dismissal;
};

State& state() {
  static State s;
  return s;
}

// The screen of the active window, else the primary screen; null without screens.
QScreen* mainScreen() {
  if (const QWidget* active = QApplication::activeWindow()) {
    if (QScreen* screen = active->screen()) return screen;
  }
  return QGuiApplication::primaryScreen();
}

void fade(ToastView* panel, qreal to, std::chrono::milliseconds duration, std::function<void()> done = {}) {
  auto* animation = new QPropertyAnimation(panel, "windowOpacity", panel);
  animation->setDuration(int(duration.count()));
  animation->setEndValue(to);
  if (done) QObject::connect(animation, &QPropertyAnimation::finished, std::move(done));
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<> dismiss(QPointer<ToastView> panel, Async::Duration after, std::stop_token stop) {
  // Stopped: a newer toast has already taken this one off the screen.
  if (!co_await Async::sleep(after, stop) || !panel) co_return;
  fade(panel, 0, fadeOut, [panel] {
    // Not from inside the animation, which the panel owns.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [panel] { delete panel.data(); }, Qt::QueuedConnection);
  });
}

Async::Duration duration(double seconds) {
  if (!(seconds > 0)) return Async::Duration::zero();
  return std::chrono::duration_cast<Async::Duration>(
      std::chrono::duration<double>(std::min(seconds, longestSeconds)));
}

}  // namespace

void show(const QString& title, const std::optional<QString>& detail, const QString& symbol, double seconds) {
  State& s = state();
  s.dismissal.request_stop();
  delete s.panel.data();

  auto* panel = new ToastView(title, detail, symbol);
  FloatingPanels::setUp(panel);
  FloatingPanels::roundCorners(panel, ToastView::cornerRadius);
  const QScreen* screen = mainScreen();
  const QRect frame = screen ? screen->availableGeometry() : QRect();  // no screen: the zero rectangle
  panel->move(frame.x() + (frame.width() - panel->width()) / 2, frame.y() + topOffset);
  panel->setWindowOpacity(0);
  panel->show();
  fade(panel, 1, fadeIn);

  s.panel = panel;
  s.dismissal = std::stop_source();
  dismiss(panel, duration(seconds), s.dismissal.get_token());
}

void hide(const QString& title) {
  State& s = state();
  if (!s.panel || s.panel->title() != title) return;
  s.dismissal.request_stop();
  s.dismissal = std::stop_source();
  dismiss(s.panel, Async::Duration::zero(), s.dismissal.get_token());
}

ToastView* panel() {
  ToastView* latest = state().panel.data();
  return latest && latest->isVisible() ? latest : nullptr;
}

}  // namespace tovi::Toast
