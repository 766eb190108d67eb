#pragma once

#include <QString>

#include <optional>

// The application the user was working in, for file names and the history.
namespace tovi::FrontApplication {

// The name the desktop shows for the application of another program's active window, from
// its class name (WM_CLASS, see DesktopEntries); none when one of this process's windows is
// active, when no window is, when it names no class, or off X11.
std::optional<QString> name();

}  // namespace tovi::FrontApplication
