#pragma once

#include "ToviKit/Hotkeys/HotkeyAction.h"

#include <QWidget>

#include <array>

namespace tovi {

class KeycapsView;
class ShortcutSettings;

// The panel that tells where the application lives: its menu bar icon, a line of text and
// the keys in force for area, screen and all-in-one captures (the user's own included),
// following every change of the shortcuts while it is shown.
class WhereToviLives : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::array actions{HotkeyAction::captureArea, HotkeyAction::captureScreen,
                                      HotkeyAction::allInOne};

  explicit WhereToviLives(const ShortcutSettings& shortcuts, QWidget* parent = nullptr);

  // The caps shown for one of `actions`.
  KeycapsView* caps(HotkeyAction action) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<KeycapsView*, actions.size()> caps_{};
};

}  // namespace tovi
