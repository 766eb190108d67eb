#pragma once

#include "Tovi/Capture/CaptureCoordinator.h"
#include "Tovi/Capture/SelectionSession.h"

namespace tovi {

class HotkeyCenter;
class Notifier;
class SelectionSettings;

// The application's selection overlay as the capture coordinator drives it: one overlay
// window per display, taken from `windows`, picking windows on a click in window mode, and
// passing the presses of `hotkeys`' combinations on while it holds the keyboard. A colour
// copied from it is told to `notifier`. Main thread only.
class OverlaySelection : public CaptureCoordinator::Selection {
 public:
  OverlaySelection(SelectionPurpose purpose, const CaptureCoordinator::FrozenImages& frozen, bool showFrozen,
                   bool windowMode, CaptureCoordinator::Completion completion, SelectionSettings& settings,
                   HotkeyCenter& hotkeys, OverlayWindows& windows, Notifier& notifier);

  void begin() override;
  void finish(const SelectionOutcome& outcome) override;

 private:
  SelectionSession session_;
};

}  // namespace tovi
