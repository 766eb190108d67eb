#pragma once

#include "Platform/CaptureError.h"
#include "ToviKit/Video/GIFEncoder.h"
#include "ToviKit/Video/VideoExportError.h"

#include <QString>

// What the user is told when making a GIF, a trimmed or a small copy of a recording fails:
// a title that names the conversion, and why in plain words. The media library's own text
// says "Invalid data found when processing input" of a damaged file; a user is told the
// file is damaged.
namespace tovi {
class Notifier;
}

namespace tovi::ConversionError {

enum class Conversion { gif, trim, smallCopy };

// Why converting the movie at `source` failed: its file is missing, unreadable or damaged,
// it holds no video, or the new file could not be written (the system's reason, such as a
// full disk, as it says it).
QString reason(const GIFEncoder::Failure& failure, const QString& source);
QString reason(const VideoExportError& error, const QString& source);

// Tells the user through `notifier` that `conversion` failed ("Couldn't make the GIF"),
// with `reason` below.
void report(Notifier& notifier, Conversion conversion, const QString& reason);

// A GIF that could not be made as a capture failure, for the recorder, which reports it
// with its recording.
CaptureError of(const GIFEncoder::Failure& failure, const QString& source);

}  // namespace tovi::ConversionError
