#pragma once

#include "Tovi/Settings/SettingsPage.h"
#include "Tovi/Settings/ShortcutRecorder.h"

#include <functional>
#include <vector>

namespace tovi {

class Preferences;
class ScreenshotKeysPicture;
class StandardKeys;
class ToggleRow;

// The Shortcuts page: the switch that hands the desktop's standard screenshot keys to the
// application, with a picture of them and a warning while another program still has them,
// and a recorder for each of the twelve global commands. Everything is stored at once.
class ShortcutsPane : public SettingsPage {
  Q_OBJECT

 public:
  struct Services {
    // Whether none of the desktop's screenshot keys is known to be held by another
    // program, asked afresh.
    std::function<bool()> systemKeysOff;
    // Follows the switch.
    StandardKeys* standardKeys = nullptr;
    // Opens the desktop's keyboard-shortcut settings.
    std::function<void()> openKeyboardShortcuts;
    ShortcutRecorder::Services recorder;
  };

  // `prefs` must outlive the page.
  ShortcutsPane(Preferences& prefs, Services services, QWidget* parent = nullptr);

  ToggleRow* standardKeysRow() const { return standardKeys_; }
  ScreenshotKeysPicture* keysPicture() const { return picture_; }
  // The line that says the desktop still has the keys, with its button.
  QWidget* warning() const { return warning_; }
  // One row per command, in HotkeyAction order, and the recorder in each.
  const std::vector<QWidget*>& commandRows() const { return rows_; }
  const std::vector<ShortcutRecorder*>& recorders() const { return recorders_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeWarning();
  void setStandardKeys(bool on);
  void refresh();

  Preferences& prefs_;
  Services services_;
  // Read when the page is made, each time it is shown and after every change of the switch.
  bool keysOff_;
  ToggleRow* standardKeys_ = nullptr;
  ScreenshotKeysPicture* picture_ = nullptr;
  QWidget* warning_ = nullptr;
  std::vector<QWidget*> rows_;
  std::vector<ShortcutRecorder*> recorders_;
};

}  // namespace tovi
