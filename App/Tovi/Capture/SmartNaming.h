#pragma once

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/SaveSettings.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>

// Renames a just-saved still after its content once a title for it is found. Main thread
// only.
//
//   SmartNaming::nameSmartly(item, folder, settings);
namespace tovi::SmartNaming {

// Looks for a title for the just-saved still and, when one comes, records it and moves
// the saved file in `folder` to a free name built with it under the settings' namer, then
// hands the title to the settings' history. Only the file this save wrote is moved: once
// the item's savedURL names another file (a later save, Save As), or the file is gone,
// nothing is renamed. Returns at its first wait; nothing has to await it. Failures are
// only logged.
QCoro::Task<> nameSmartly(std::shared_ptr<CaptureItem> item, QString folder, SaveSettings settings);

}  // namespace tovi::SmartNaming
