#include "Tovi/MenuBar/MainMenu.h"

#include "Tovi/Common/ApplicationWindows.h"
#include "Tovi/Common/CommandKeys.h"
#include "Tovi/Common/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <utility>

namespace tovi::MainMenu {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("MainMenu", text); }

// One item of a menu: a closure, or a command the active window answers with an action of
// its own (no closure).
struct Item {
  const char* title = nullptr;  // null: a separator
  QList<QKeySequence> keys;
  std::function<void()> handler;
};

Item separator() { return {}; }

Item answered(const char* title, QList<QKeySequence> keys = {}) { return {title, std::move(keys), {}}; }

Item closure(const char* title, std::function<void()> handler, QKeySequence key = {}) {
  return {title, {key}, std::move(handler)};
}

QMenu* addMenu(QMenuBar* bar, const QString& title, const std::vector<Item>& items) {
  QMenu* menu = bar->addMenu(title);
  for (const Item& item : items) {
    if (!item.title) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(tr(item.title));
    action->setShortcuts(item.keys);
    if (item.handler) QObject::connect(action, &QAction::triggered, action, item.handler);
  }
  return menu;
}

// Our windows leave the screen; minimised, so that the taskbar brings them back.
void hideApplication() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && WindowRegistry::isTracked(window)) window->showMinimized();
  }
}

QWidget* activeWindow() { return QApplication::activeWindow(); }

// Whether `window` has an action of its own on one of `item`'s keys. Two actions on one key
// would leave the key with neither, so the window's own takes it; elsewhere the menu's item
// takes the key and does nothing, as no window there answers it.
bool answers(const QWidget& window, const QAction& item) {
  for (const QAction* own : window.actions()) {
    if (own == &item) continue;
    for (const QKeySequence& key : own->shortcuts()) {
      if (item.shortcuts().contains(key)) return true;
    }
  }
  return false;
}

// The tracked window that `event` activates, if any.
QWidget* activatedTrackedWindow(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::WindowActivate || !watched->isWidgetType()) return nullptr;
  auto* window = static_cast<QWidget*>(watched);
  return window->isWindow() && WindowRegistry::isTracked(window) ? window : nullptr;
}

// Installs the menu into each tracked window as it becomes active.
class Installer : public QObject {
 public:
  explicit Installer(QMenuBar& menu) : QObject(&menu), menu_(menu) { qApp->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (QWidget* window = activatedTrackedWindow(watched, event)) install(menu_, window);
    return false;
  }

 private:
  QMenuBar& menu_;
};

// Calls its function with the first tracked window that becomes active, then goes.
class FirstWindow : public QObject {
 public:
  explicit FirstWindow(std::function<void(QWidget*)> first) : QObject(qApp), first_(std::move(first)) {
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (QWidget* window = activatedTrackedWindow(watched, event); window && first_) {
      qApp->removeEventFilter(this);
      std::exchange(first_, {})(window);
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void(QWidget*)> first_;
};

}  // namespace

std::unique_ptr<QMenuBar> make(ApplicationWindows& windows) {
  auto bar = std::make_unique<QMenuBar>();
  addMenu(bar.get(), QString(),
          {closure("About Pictavo", [&windows] { windows.showAbout(); }), separator(),
           closure(
               "Settings…", [&windows] { windows.showSettings(); }, CommandKeys::command(Qt::Key_Comma)),
           separator(), closure("Hide Pictavo", hideApplication, CommandKeys::command(Qt::Key_H)),
           closure(
               "Quit Pictavo", [&windows] { windows.quit(); }, CommandKeys::command(Qt::Key_Q))});
  addMenu(
      bar.get(), tr("File"),
      {answered("Save", {CommandKeys::save()}), answered("Save As…", {CommandKeys::saveAs()}), separator(),
       closure(
           "Close",
           [] {
             if (QWidget* window = activeWindow()) window->close();
           },
           CommandKeys::command(Qt::Key_W))});
  addMenu(bar.get(), tr("Edit"),
          {answered("Undo", {CommandKeys::undo()}), answered("Redo", {CommandKeys::redo()}), separator(),
           answered("Cut", {CommandKeys::cut()}), answered("Copy", {CommandKeys::copy()}),
           answered("Paste", {CommandKeys::paste()}), answered("Delete"),
           answered("Select All", {CommandKeys::selectAll()})});
  addMenu(bar.get(), tr("View"),
          {answered("Zoom In", CommandKeys::zoomIn()), answered("Zoom Out", {CommandKeys::zoomOut()}),
           answered("Actual Size", {CommandKeys::actualSize()}),
           answered("Zoom to Fit", {CommandKeys::zoomToFit()})});
  addMenu(bar.get(), tr("Window"),
          {closure(
               "Minimize",
               [] {
                 if (QWidget* window = activeWindow()) window->showMinimized();
               },
               CommandKeys::command(Qt::Key_M)),
           closure("History", [&windows] { windows.showHistory(QString()); })});
  return bar;
}

void install(const QMenuBar& menu, QWidget* window) {
  for (const QAction* top : menu.actions()) {
    for (QAction* action : top->menu()->actions()) {
      if (!action->shortcut().isEmpty() && !window->actions().contains(action) && !answers(*window, *action))
        window->addAction(action);
    }
  }
}

void installInTrackedWindows(QMenuBar& menu) { new Installer(menu); }

void whenFirstNeeded(std::function<void(QWidget* window)> first) { new FirstWindow(std::move(first)); }

}  // namespace tovi::MainMenu
