#pragma once

#include "ToviKit/Hotkeys/KeyCombo.h"
#include "ToviKit/Model/RawValue.h"

#include <QString>

#include <optional>

namespace tovi {

// The twelve commands that can be bound to a global shortcut. Declaration order is
// the order of registration (registration id = position + 1) and of the settings'
// rows; the raw value is the key in the stored shortcut overrides.
enum class HotkeyAction {
  captureArea,
  captureScreen,
  captureWindow,
  allInOne,
  repeatArea,
  captureText,
  scrolling,
  recordVideo,
  recordGIF,
  openHistory,
  captureScreenToClipboard,
  captureAreaToClipboard,
};

template <>
struct RawValues<HotkeyAction> {
  static constexpr std::array<std::pair<HotkeyAction, std::string_view>, 12> table{{
      {HotkeyAction::captureArea, "captureArea"},
      {HotkeyAction::captureScreen, "captureScreen"},
      {HotkeyAction::captureWindow, "captureWindow"},
      {HotkeyAction::allInOne, "allInOne"},
      {HotkeyAction::repeatArea, "repeatArea"},
      {HotkeyAction::captureText, "captureText"},
      {HotkeyAction::scrolling, "scrolling"},
      {HotkeyAction::recordVideo, "recordVideo"},
      {HotkeyAction::recordGIF, "recordGIF"},
      {HotkeyAction::openHistory, "openHistory"},
      {HotkeyAction::captureScreenToClipboard, "captureScreenToClipboard"},
      {HotkeyAction::captureAreaToClipboard, "captureAreaToClipboard"},
  }};
};

// The localized display name ("Capture Area").
QString title(HotkeyAction action);
// The localized one-line hint under the title in the shortcut settings.
QString subtitle(HotkeyAction action);
// The application's own scheme; none for the two clipboard commands.
std::optional<KeyCombo> defaultCombo(HotkeyAction action);
// The scheme used while the system's screenshot keys are taken over; never none.
std::optional<KeyCombo> standardCombo(HotkeyAction action);

}  // namespace tovi
