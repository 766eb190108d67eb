#include "Tovi/Common/WindowRegistry.h"

#include "Platform/ActiveWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <map>

namespace tovi::WindowRegistry {

namespace {

void untrack(const QWidget* window);

// Sees tracked windows close, and which of them was active last. A close can be refused,
// so only the hide that follows an accepted close (inside the same close call) counts as
// the window closing.
class CloseWatcher : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) {
      lastActive = static_cast<QWidget*>(watched);
    } else if (event->type() == QEvent::Close) {
      // Closing a hidden window hides nothing more: it is gone already.
      if (static_cast<QWidget*>(watched)->isHidden()) {
        untrack(static_cast<const QWidget*>(watched));
        return false;
      }
      closing_ = watched;
      // A refused close leaves no hide behind it; forget it once this turn is over.
      QTimer::singleShot(0, this, [this] { closing_ = nullptr; });
    } else if (event->type() == QEvent::Hide && watched == closing_) {
      closing_ = nullptr;
      untrack(static_cast<const QWidget*>(watched));
    }
    return false;
  }

  QPointer<QWidget> lastActive;

 private:
  QPointer<QObject> closing_;
};

struct Tracked {
  QPointer<QWidget> window;
  QMetaObject::Connection destroyed;
};

// Keyed by the window's identity.
std::map<const QWidget*, Tracked>& windows() {
  static std::map<const QWidget*, Tracked> tracked;
  return tracked;
}

CloseWatcher& watcher() {
  static CloseWatcher* const instance = new CloseWatcher;
  return *instance;
}

bool& keepsDockIcon() {
  static bool keeps = true;
  return keeps;
}

ActivationPolicy& policy() {
  static ActivationPolicy current = ActivationPolicy::accessory;
  return current;
}

void track(QWidget* window) {
  if (windows().contains(window)) return;
  window->installEventFilter(&watcher());
  // Qt does not keep a closed window alive as the Dock's strong reference would; a
  // window deleted without closing must not stay behind as a dangling entry.
  const QMetaObject::Connection destroyed =
      QObject::connect(window, &QObject::destroyed, &watcher(), [window] { untrack(window); });
  windows().emplace(window, Tracked{window, destroyed});
  update();
}

void untrack(const QWidget* window) {
  const auto it = windows().find(window);
  if (it == windows().end()) return;
  if (it->second.window) it->second.window->removeEventFilter(&watcher());
  QObject::disconnect(it->second.destroyed);
  windows().erase(it);
  // The window is still closing: settle the policy once it is gone.
  QTimer::singleShot(0, &watcher(), [] { update(); });
}

}  // namespace

void present(QWidget* window) {
  if (!window) return;
  track(window);
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
  // The window manager may refuse or delay activation: a request of the application's own
  // is refused while another program's window has the focus, and a covered window then
  // stays covered. On the next turn it is asked once more, also as a pager asks, on the
  // user's behalf.
  QTimer::singleShot(0, window, [window] {
    if (window->isActiveWindow()) return;
    window->raise();
    window->activateWindow();
    ActiveWindow::activate(std::uint32_t(window->winId()));
  });
}

bool bringForward() {
  QWidget* window = watcher().lastActive;
  if (!window || !window->isVisible() || !windows().contains(window)) {
    const auto visible = std::find_if(windows().begin(), windows().end(), [](const auto& entry) {
      return entry.second.window && entry.second.window->isVisible();
    });
    window = visible == windows().end() ? nullptr : visible->second.window.data();
  }
  if (!window) return false;
  present(window);
  return true;
}

void update() {
  policy() = !windows().empty() || keepsDockIcon() ? ActivationPolicy::regular : ActivationPolicy::accessory;
}

void setShowInDock(bool keep) {
  keepsDockIcon() = keep;
  update();
}

ActivationPolicy activationPolicy() { return policy(); }

bool isTracked(const QWidget* window) { return windows().contains(window); }

int trackedCount() { return int(windows().size()); }

}  // namespace tovi::WindowRegistry
