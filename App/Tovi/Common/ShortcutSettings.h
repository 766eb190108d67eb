#pragma once

#include "ToviKit/Hotkeys/HotkeyAction.h"
#include "ToviKit/Hotkeys/KeyCombo.h"

#include <QObject>

#include <optional>

namespace tovi {

// The global shortcut of each command as the settings have it now, for what shows them
// and follows their changes. The application has one over its settings. Main thread only.
//
//   caps->setCombo(shortcuts.combo(HotkeyAction::captureArea));
//   connect(&shortcuts, &ShortcutSettings::changed, this, [this] { refresh(); });
class ShortcutSettings : public QObject {
  Q_OBJECT

 public:
  // The shortcut in force for a command; none when the command has none.
  virtual std::optional<KeyCombo> combo(HotkeyAction action) const = 0;

 signals:
  // A shortcut was recorded or switched off, or the other scheme was taken on.
  void changed();
};

}  // namespace tovi
