/*
 * Builds a selection session, prepares its views and hands begin() and finish() straight on to it.
 * The views exist as soon as the session is constructed, so the mode and the colour toast are set
 * up before begin() is called.
 */
#include "Tovi/Capture/OverlaySelection.h"

#include "Tovi/Capture/SelectionView.h"
#include "Tovi/Common/Notifier.h"

#include <QCoreApplication>

namespace tovi {

OverlaySelection::OverlaySelection(SelectionPurpose purpose, const CaptureCoordinator::FrozenImages& frozen,
                                   bool showFrozen, bool windowMode,
                                   CaptureCoordinator::Completion completion, SelectionSettings& settings,
                                   HotkeyCenter& hotkeys, OverlayWindows& windows, Notifier& notifier)
    : session_(purpose, frozen, showFrozen, std::move(completion), settings, &hotkeys, &windows) {
  for (SelectionView* view : session_.views()) {
    if (windowMode) view->setMode(SelectionModel::Mode::window);
    // The session is the connection's context, so the connection ends with it. The notifier is
    // held by reference and must outlive the session.
    QObject::connect(view, &SelectionView::colourCopied, &session_, [&notifier](const QString& hex) {
      notifier.toast(QCoreApplication::translate("OverlaySelection", "Colour copied"), hex,
                     QStringLiteral("eyedropper"), 1.8);
    });
  }
}

void OverlaySelection::begin() { session_.begin(); }

void OverlaySelection::finish(const SelectionOutcome& outcome) { session_.finish(outcome); }

}  // namespace tovi
