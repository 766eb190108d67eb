#pragma once

#include "Tovi/Settings/SettingsPage.h"

#include <functional>
#include <vector>

namespace tovi {

class Preferences;
class ToggleRow;

// The General page: what happens after every capture, and whether the application opens
// at login. Every switch stores at once; the login switch registers the login item and then
// shows whether the registration really holds.
class GeneralPane : public SettingsPage {
  Q_OBJECT

 public:
  struct Services {
    // Whether the application is registered to open at login, asked afresh.
    std::function<bool()> loginItemEnabled;
    // Registers (true) or unregisters it; a failure is only logged.
    std::function<void(bool on)> setLoginItem;
  };

  // `prefs` must outlive the page.
  GeneralPane(Preferences& prefs, Services services, QWidget* parent = nullptr);

  // The switches in page order: the five after a capture, then the login switch. X11 has
  // no dock, so the dock icon's switch is not shown.
  const std::vector<ToggleRow*>& rows() const { return rows_; }

 private:
  Services services_;
  // Read when the page is built and after every change of the switch.
  bool launchAtLogin_;
  std::vector<ToggleRow*> rows_;
};

}  // namespace tovi
