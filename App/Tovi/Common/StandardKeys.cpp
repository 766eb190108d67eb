/*
 * Binds the free functions of SystemShortcuts to one desktop and one store, so callers pass
 * neither. The user's choice runs through apply(), which changes the desktop's shortcuts first and
 * registers the hot keys last; the other methods only forward and leave registration to their
 * caller.
 */
#include "Tovi/Common/StandardKeys.h"

#include "Tovi/Common/Notifier.h"
#include "Tovi/Common/Permissions.h"
#include "Tovi/Common/SystemShortcuts.h"

#include <QCoreApplication>

#include <utility>

namespace tovi {

StandardKeys::StandardKeys(SystemShortcuts::Desktop& desktop, DefaultsStore& store, Notifier& notifier,
                           std::function<void()> registerHotkeys)
    : desktop_(desktop), store_(store), notifier_(notifier), registerHotkeys_(std::move(registerHotkeys)) {}

bool StandardKeys::isTakenOver() const { return SystemShortcuts::isTakenOver(store_); }

bool StandardKeys::takeOver() { return SystemShortcuts::takeOver(desktop_, store_); }

void StandardKeys::apply(bool on) {
  if (on) {
    if (!takeOver()) {
      notifier_.toast(
          QCoreApplication::translate("StandardKeys", "Turn off the system's screenshot shortcuts"),
          QCoreApplication::translate(
              "StandardKeys",
              "In your desktop's keyboard settings, switch them off; Pictavo then takes Ctrl+Shift+3, "
              "Ctrl+Shift+4 and Ctrl+Shift+5."),
          QStringLiteral("keyboard"), 6);
      Permissions::openKeyboardShortcuts();
    }
  } else {
    SystemShortcuts::restore(desktop_, store_);
  }
  // Runs after either branch, even a failed take-over, since some shortcuts may have changed hands
  // by then; registering earlier would meet the old state.
  registerHotkeys_();
}

void StandardKeys::reapplyIfNeeded(bool useStandardKeys) {
  SystemShortcuts::reapplyIfNeeded(desktop_, useStandardKeys, store_);
}

}  // namespace tovi
