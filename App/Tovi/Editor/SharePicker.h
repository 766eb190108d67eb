#pragma once

#include <QString>

class QMenu;
class QWidget;

// Offers a file to the rest of the desktop from a small menu: open it in its default
// application, show it in its folder, or put it on the clipboard as a file. Main thread
// only.
//
//   SharePicker::show(file, shareButton);
namespace tovi::SharePicker {

// The menu for `file`: "Open", "Show in Folder", "Copy File".
QMenu* menu(const QString& file, QWidget* parent);
// Pops the menu up below `anchor`, or at the pointer without one; it goes once closed.
void show(const QString& file, QWidget* anchor);

}  // namespace tovi::SharePicker
