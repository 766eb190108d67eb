#pragma once

#include <QByteArray>
#include <QString>

// The application as an item the desktop session opens at login: an XDG autostart entry
// that starts this executable with the login marker, so the launch knows how it began.
namespace tovi::LoginItem {

// "$XDG_CONFIG_HOME/autostart/org.pictavo.Pictavo.desktop" ("~/.config" without it).
QString entryPath();
// The entry that starts `executable` (an absolute path) with the login marker.
QByteArray entry(const QString& executable);
// One argument of an entry's Exec line, quoted so a launcher passes exactly `argument`.
QString execArgument(const QString& argument);

// Registers (writes the entry for the running executable) or unregisters (removes it).
// A failure, unregistering with nothing registered included, logs one line and changes
// nothing else.
void set(bool on);
// Whether the entry is there, readable, and neither hidden nor switched off.
bool enabled();

}  // namespace tovi::LoginItem
