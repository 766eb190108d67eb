#pragma once

#include "Tovi/Icons/Glyph.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

class QDialog;

namespace tovi {

class DefaultsStore;
class ShortcutSettings;

// The window that tells, once per installed version, what the version brings. One window
// at most: showing it while it is open only brings it forward; closing it forgets it.
// Main thread only.
namespace WhatsNew {

// The preferences' key of the version the check last saw.
inline constexpr QLatin1String lastSeenVersionKey{"lastSeenVersion"};

struct Item {
  QUuid id;
  Glyph glyph;
  QString title;
  QString text;
};

// The rows, built anew (with new ids) on each call.
QList<Item> items();

// Stores `version` under "lastSeenVersion" in every case; when the stored value was
// missing or is not that very string, calls `show` and returns true.
bool showIfUpdated(DefaultsStore& store, const QString& version, const std::function<void()>& show);

// Opens the window (its keys from `shortcuts`, which must outlive it) or brings the open
// one forward.
void show(const ShortcutSettings& shortcuts);
// The open window; null when there is none.
QDialog* window();

}  // namespace WhatsNew

}  // namespace tovi
