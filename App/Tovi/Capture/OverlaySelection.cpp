#include "Tovi/Capture/OverlaySelection.h"

#include "Tovi/Capture/SelectionView.h"

namespace tovi {

OverlaySelection::OverlaySelection(SelectionPurpose purpose, const CaptureCoordinator::FrozenImages& frozen,
                                   bool showFrozen, bool windowMode,
                                   CaptureCoordinator::Completion completion, Preferences& prefs,
                                   HotkeyCenter& hotkeys, OverlayWindows& windows)
    : session_(purpose, frozen, showFrozen, std::move(completion), prefs, &hotkeys, &windows) {
  if (windowMode)
    for (SelectionView* view : session_.views()) view->setMode(SelectionModel::Mode::window);
}

void OverlaySelection::begin() { session_.begin(); }

void OverlaySelection::finish(const SelectionOutcome& outcome) { session_.finish(outcome); }

}  // namespace tovi
