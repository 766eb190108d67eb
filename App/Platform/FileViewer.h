#pragma once

#include <QString>

// Shows files in the desktop's file manager. GUI thread only.
//
//   FileViewer::reveal(savedPath);
namespace tovi::FileViewer {

// Shows the file selected in the file manager, asked over the session bus
// (org.freedesktop.FileManager1.ShowItems); without a bus, or when no file manager takes
// the call, opens the file's folder with the desktop's handler for folders instead.
// Returns at once: the file manager answers later.
void reveal(const QString& path);

// The file manager's service, object path and interface on the session bus.
inline constexpr const char* service = "org.freedesktop.FileManager1";
inline constexpr const char* path = "/org/freedesktop/FileManager1";

}  // namespace tovi::FileViewer
