#pragma once

#include "Tovi/Settings/SettingsPage.h"

#include <functional>
#include <vector>

namespace tovi {

class Preferences;
class ToggleRow;

// The General page: what happens after every capture, and how the application presents
// itself. Every switch stores at once; the login switch registers the login item and then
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

  // The switches in page order: the five after a capture, "Show in Dock", the login switch.
  const std::vector<ToggleRow*>& rows() const { return rows_; }

 private:
  Services services_;
  // Read when the page is built and after every change of the switch.
  bool launchAtLogin_;
  std::vector<ToggleRow*> rows_;
};

}  // namespace tovi
