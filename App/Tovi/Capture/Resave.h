#pragma once

#include "Tovi/Capture/CaptureItem.h"

// Keeps a saved still's file in step with later edits. Main thread only.
//
//   Resave::resave(*item);
namespace tovi::Resave {

// Rewrites the file a still was saved to with its current rendered picture, in the format
// the file's extension names, replacing the file only once the new one is whole. Nothing
// happens to a recording, an item never saved, a file that is gone, or an extension that
// names no image format; a failure leaves the old file as it was and is only logged.
void resave(const CaptureItem& item);

}  // namespace tovi::Resave
