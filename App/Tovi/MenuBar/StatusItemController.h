#pragma once

#include "Tovi/Common/HotkeyCommands.h"
#include "Tovi/Icons/Glyph.h"
#include "Tovi/Recording/RecordingController.h"
#include "ToviKit/Hotkeys/KeyCombo.h"

#include <QMenu>
#include <QObject>
#include <QStringList>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>

namespace tovi {

class ApplicationWindows;
class PinController;
class ShortcutSettings;
class QuickAccessController;
class Updater;

// The menu bar item: the tray icon and its menu of commands, rebuilt each time it opens so
// that shortcuts, pins, thumbnails and the updater show as they are then. While a
// recording runs the icon turns red and a click on it stops the recording instead of
// opening the menu. The menu is kept whether or not the desktop has a tray to show the
// icon in (menuTitles() serves the snapshot mode). ApplicationServices owns the
// application's one instance. GUI thread only.
class StatusItemController : public QObject {
 public:
  // What the capture and recording rows do, and where the menu reads what it shows.
  struct Services {
    // The shortcuts the command rows show.
    const ShortcutSettings* shortcuts = nullptr;
    Updater* updater = nullptr;
    // Whose state the icon follows, and the pins and thumbnails the menu offers to close.
    RecordingController* recorder = nullptr;
    PinController* pins = nullptr;
    QuickAccessController* thumbnails = nullptr;
    // The capture commands and "Open History".
    HotkeyCommands commands;
    // The whole-display capture after a delay in seconds.
    std::function<void(int seconds)> captureScreenAfter;
    std::function<void()> stopRecording;
  };

  // Makes the tray icon, hidden until show(), and follows the recording controller's state
  // (replacing whatever followed it before). The settings, what's new, about and quit rows
  // go to `windows`, which must outlive the item.
  StatusItemController(Services services, ApplicationWindows& windows);
  ~StatusItemController() override;

  // Puts the icon in the tray, as soon as the desktop has one. Snapshot mode reads the menu
  // of an item it never shows.
  void show();

  // Empties `menu` and fills it with the rows in force now.
  void menuNeedsUpdate(QMenu* menu);
  // Rebuilds the menu and gives one line per row: "—" for a separator, else the title,
  // followed by two spaces and the key equivalent when it has one.
  QStringList menuTitles();

  QSystemTrayIcon& item() { return item_; }
  QMenu& menu() { return menu_; }

  // The key equivalent a row shows for a shortcut: the key's name in lower case when it is
  // a single character; none for no shortcut and keys with longer names ("F5", "Space").
  static QString keyEquivalent(const std::optional<KeyCombo>& combo);

 private:
  void recordingChanged(const RecordingController::State& state);
  void activated(QSystemTrayIcon::ActivationReason reason);
  void addCommand(QMenu* menu, const QString& title, Glyph glyph, HotkeyAction action);

  Services services_;
  ApplicationWindows& windows_;
  QMenu menu_;
  QSystemTrayIcon item_;
  bool recording_ = false;
};

}  // namespace tovi
