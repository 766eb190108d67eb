#pragma once

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/ExportError.h"
#include "ToviKit/Model/Result.h"

#include <QString>

#include <optional>

// Keeps a saved still's file in step with later edits. Main thread only.
//
//   Resave::resave(*item);
namespace tovi::Resave {

// Rewrites the file a still was saved to with its current rendered picture, in the format
// the file's extension names, replacing the file only once the new one is whole, and gives
// the file's path. Nothing happens, and none is given, for a recording, an item never
// saved, a file that is gone, or an extension that names no image format. A failure
// leaves the old file as it was and is logged as well as returned.
Result<std::optional<QString>, ExportError> resave(const CaptureItem& item);

}  // namespace tovi::Resave
