#pragma once

#include <QString>

// Applications named as the desktop names them: by the desktop entries (the .desktop files)
// in the "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS, where the first
// entry of a name hides the later ones. GUI thread.
namespace tovi::DesktopEntries {

// The Name (in the user's language where the entry has one) of the application whose
// windows give `windowClass` as their WM_CLASS class: the entry whose StartupWMClass, else
// whose file name without ".desktop", equals the class in any letter case. The class
// itself when no entry matches ("Display-im6.q16" is "ImageMagick (color depth=q16)").
QString applicationName(const QString& windowClass);

}  // namespace tovi::DesktopEntries
