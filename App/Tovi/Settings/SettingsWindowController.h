#pragma once

#include "Tovi/Settings/SettingsView.h"

#include <optional>

class QWidget;

namespace tovi {

class SettingsModel;

// The one settings window. Main thread only.
namespace SettingsWindowController {

// Which page is shown; made at first use and kept for the life of the process.
SettingsModel& model();
// The open settings window, none while it is closed.
QWidget* window();

// Opens the window on `tab` (none: the page last shown), or switches the open one there;
// either way it comes forward. A new window is made over `services`; an open one keeps
// its own, its size and its place.
void show(std::optional<SettingsTab> tab, const SettingsView::Services& services);

}  // namespace SettingsWindowController

}  // namespace tovi
