#pragma once

#include "Tovi/Capture/CaptureItem.h"

#include <QImage>

// Puts captures on the clipboard. Main thread only.
//
//   CaptureClipboard::copy(*item);
namespace tovi::CaptureClipboard {

// Puts the item on the clipboard: a recording's movie (a GIF recording's GIF) as a file
// URL alone, else its rendered picture as copy(image, scale) does, sharing the item's
// encodings (a save's PNG is the clipboard's).
void copy(const CaptureItem& item);
// Puts one file on the clipboard, as its URL alone.
void copyFile(const QString& path);
// Puts one picture on the clipboard as PNG and TIFF, in that order, at 72 x scale dots per
// inch, each encoded only when a program asks for it (see PictureMimeData).
void copy(const QImage& image, double scale);

}  // namespace tovi::CaptureClipboard
