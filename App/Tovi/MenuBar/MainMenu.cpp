#include "Tovi/MenuBar/MainMenu.h"

#include "Tovi/Common/ApplicationWindows.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/MenuBar/ResponderChain.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace tovi::MainMenu {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("MainMenu", text); }

// One item of a menu: a closure, or a command for the responder chain.
struct Item {
  const char* title = nullptr;  // null: a separator
  QKeySequence key;
  // A second key for the same command.
  QKeySequence alternate;
  const char* selector = nullptr;
  std::function<void()> handler;
};

QKeySequence command(Qt::Key key) { return QKeySequence(QKeyCombination(Qt::ControlModifier, key)); }

QKeySequence shiftCommand(Qt::Key key) {
  return QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key));
}

Item separator() { return {}; }

Item standard(const char* title, const char* selector, QKeySequence key = {}, QKeySequence alternate = {}) {
  return {title, key, alternate, selector, {}};
}

Item closure(const char* title, std::function<void()> handler, QKeySequence key = {}) {
  return {title, key, {}, nullptr, std::move(handler)};
}

QMenu* addMenu(QMenuBar* bar, const QString& title, const std::vector<Item>& items, QObject* application) {
  QMenu* menu = bar->addMenu(title);
  for (const Item& item : items) {
    if (!item.title) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(tr(item.title));
    action->setShortcuts({item.key, item.alternate});
    if (item.selector) {
      action->setProperty("selector", QByteArray(item.selector));
      QObject::connect(action, &QAction::triggered, action,
                       [selector = QByteArray(item.selector), app = QPointer<QObject>(application)] {
                         ResponderChain::send(selector.constData(), app);
                       });
    } else {
      QObject::connect(action, &QAction::triggered, action, item.handler);
    }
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

// Enables each command of the chain as its target says: again as a window becomes active,
// and before every key is matched to the shortcuts, so a refused command's key does not
// fire.
class Validator : public QObject {
 public:
  Validator(QMenuBar& menu, QObject* application) : QObject(&menu), menu_(menu), application_(application) {
    qApp->installEventFilter(this);
  }

  void validate() const {
    for (const QAction* top : menu_.actions()) {
      for (QAction* action : top->menu()->actions()) {
        const QByteArray selector = action->property("selector").toByteArray();
        if (!selector.isEmpty())
          action->setEnabled(ResponderChain::isEnabled(selector.constData(), application_));
      }
    }
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::WindowActivate) validate();
    return false;
  }

 private:
  QMenuBar& menu_;
  QPointer<QObject> application_;
};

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

std::unique_ptr<QMenuBar> make(QObject* application, ApplicationWindows& windows) {
  auto bar = std::make_unique<QMenuBar>();
  addMenu(bar.get(), QString(),
          {closure("About Pictavo", [&windows] { windows.showAbout(); }), separator(),
           closure(
               "Settings…", [&windows] { windows.showSettings(); }, command(Qt::Key_Comma)),
           separator(), closure("Hide Pictavo", hideApplication, command(Qt::Key_H)),
           closure(
               "Quit Pictavo", [&windows] { windows.quit(); }, command(Qt::Key_Q))},
          application);
  addMenu(bar.get(), tr("File"),
          {standard("Save", "saveDocument", command(Qt::Key_S)),
           standard("Save As…", "saveDocumentAs", shiftCommand(Qt::Key_S)), separator(),
           closure(
               "Close",
               [] {
                 if (QWidget* window = activeWindow()) window->close();
               },
               command(Qt::Key_W))},
          application);
  addMenu(bar.get(), tr("Edit"),
          {standard("Undo", "undo", command(Qt::Key_Z)), standard("Redo", "redo", shiftCommand(Qt::Key_Z)),
           separator(), standard("Cut", "cut", command(Qt::Key_X)),
           standard("Copy", "copy", command(Qt::Key_C)), standard("Paste", "paste", command(Qt::Key_V)),
           standard("Delete", "deleteSelection"), standard("Select All", "selectAll", command(Qt::Key_A))},
          application);
  addMenu(bar.get(), tr("View"),
          // "+" needs Shift on most layouts; Ctrl+= is the same key without it.
          {standard("Zoom In", "zoomIn", command(Qt::Key_Plus), command(Qt::Key_Equal)),
           standard("Zoom Out", "zoomOut", command(Qt::Key_Minus)),
           standard("Actual Size", "zoomToActualSize", command(Qt::Key_0)),
           standard("Zoom to Fit", "zoomToFit", command(Qt::Key_9))},
          application);
  addMenu(bar.get(), tr("Window"),
          {closure(
               "Minimize",
               [] {
                 if (QWidget* window = activeWindow()) window->showMinimized();
               },
               command(Qt::Key_M)),
           closure("History", [&windows] { windows.showHistory(QString()); })},
          application);
  new Validator(*bar, application);
  return bar;
}

void validate(const QMenuBar& menu) {
  for (const QObject* child : menu.children()) {
    if (const auto* validator = dynamic_cast<const Validator*>(child)) validator->validate();
  }
}

void install(const QMenuBar& menu, QWidget* window) {
  for (const QAction* top : menu.actions()) {
    for (QAction* action : top->menu()->actions()) {
      if (!action->shortcut().isEmpty() && !window->actions().contains(action)) window->addAction(action);
    }
  }
}

void installInTrackedWindows(QMenuBar& menu) { new Installer(menu); }

void whenFirstNeeded(std::function<void(QWidget* window)> first) { new FirstWindow(std::move(first)); }

}  // namespace tovi::MainMenu
