#pragma once

#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Result.h"
#include "ToviKit/Video/VideoExportError.h"

#include <QFuture>
#include <QImage>
#include <QPolygonF>
#include <QSizeF>
#include <QStringList>

namespace tovi {

// Made-up material for the snapshot mode to picture, so that nothing of the user's own
// screen is ever shown: a desktop with a mail window and a notes window on it, and a long
// page to scroll. The mail holds one sample of each kind of data the sensitive-data
// detector looks for, and an invoice line. Everything is drawn here; nothing is read.
// Main thread only.
namespace DemoContent {

// The fake desktop in pixels, and where its two windows sit on it in points (top-left
// origin).
struct Desktop {
  QImage image;
  Rect mailWindow;
  Rect notesWindow;
};

// The seven body lines of the demo mail.
QStringList lines();
// The sender's address and the API key that the mail's lines show.
QString senderAddress();
QString apiKey();

// The desktop of a screen of `pointSize` points at `scale` pixels a point. A size that
// leaves no pixel gives a 1 x 1 picture.
Desktop desktop(QSizeF pointSize, double scale);

// A white page of width x height pixels with headings, coloured blocks and lines of text,
// laid out at `scale` pixels a point.
QImage longPage(int width, int height, double scale);

// The text line of row `row` of the long page: twelve words of a fixed vocabulary, each
// capitalised.
QString longPageLine(int row);

// Writes a 4 s recording of `desktop` to `path`: 1280 × 800 at 30 frames a second with
// a tone, the desktop stretched over each frame and the pointer gliding over it. The
// video writer's failure is passed on.
QFuture<Result<void, VideoExportError>> recording(const QString& path, const QImage& desktop);

// The pointer of frame `index` of a recording `frameHeight` pixels high, in the frame's
// top-left space: its tip first. The glide is laid out with y growing upward, from
// (300, 500) toward (800, 300) over 120 frames.
QPolygonF pointer(int index, double frameHeight);

}  // namespace DemoContent

}  // namespace tovi
