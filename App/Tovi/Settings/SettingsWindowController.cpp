/*
 * Keeps one settings model for the life of the process and at most one window over it. show() puts
 * the requested tab into the model first, so a window built right after starts from that choice.
 * It then reuses or builds the window and presents it.
 */
#include "Tovi/Settings/SettingsWindowController.h"

#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/Settings/SettingsModel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace tovi::SettingsWindowController {

namespace {

constexpr QSize initialSize{860, 640};

// The QPointer turns null when the closed window is deleted, which is how show() knows to build
// another.
QPointer<QWidget>& openWindow() {
  static QPointer<QWidget> window;
  return window;
}

QWidget* makeWindow(const SettingsView::Services& services) {
  auto* window = new SettingsView(model(), services);
  // Closing forgets the window; the next show builds a fresh one.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QCoreApplication::translate("Settings", "Pictavo Settings"));
  window->resize(initialSize);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), initialSize);
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
  }
  return window;
}

}  // namespace

SettingsModel& model() {
  static SettingsModel* const instance = new SettingsModel;
  return *instance;
}

QWidget* window() { return openWindow(); }

void show(std::optional<SettingsTab> tab, const SettingsView::Services& services) {
  if (tab) model().setTab(*tab);
  QPointer<QWidget>& window = openWindow();
  if (!window) window = makeWindow(services);
  WindowRegistry::present(window);
}

}  // namespace tovi::SettingsWindowController
