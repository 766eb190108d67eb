/*
 * Closes the visible top-level windows one after another and ends the event loop only when none
 * refused.
 */
#include "Tovi/Common/Quit.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tovi::Quit {

bool request() {
  // Closing one window may delete others.
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* window : QApplication::topLevelWidgets()) windows.emplace_back(window);
  for (const QPointer<QWidget>& window : windows) {
    // Windows closed before a refusal stay closed.
    if (window && window->isVisible() && !window->close()) return false;
  }
  QCoreApplication::quit();
  return true;
}

}  // namespace tovi::Quit
