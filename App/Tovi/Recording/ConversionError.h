#pragma once

#include "Platform/CaptureError.h"
#include "ToviKit/Video/GIFEncoder.h"
#include "ToviKit/Video/VideoExportError.h"

// What the user is told when making a GIF, a trimmed or a small copy of a recording fails:
// the media library's text, else a sentence naming what failed.
namespace tovi::ConversionError {

CaptureError of(const GIFEncoder::Failure& failure);
CaptureError of(const VideoExportError& error);

}  // namespace tovi::ConversionError
