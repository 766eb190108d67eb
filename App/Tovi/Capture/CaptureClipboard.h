#pragma once

#include "Tovi/Capture/CaptureItem.h"

#include <QImage>
#include <QString>

// Puts captures and text on the clipboard. Each copy says whether it took: the X server
// ignores a change of owner now and then (see SelectionTimeGuard), and Qt does not notice.
// Main thread only.
//
//   if (!CaptureClipboard::copy(*item)) CaptureClipboard::toastNotCopied(notifier);
namespace tovi {
class Notifier;
}

namespace tovi::CaptureClipboard {

// Puts the item on the clipboard: a recording's movie (a GIF recording's GIF) as a file
// URL alone, else its rendered picture as copy(image, scale) does, sharing the item's
// encodings (a save's PNG is the clipboard's).
bool copy(const CaptureItem& item);
// Puts one file on the clipboard, as its URL alone.
bool copyFile(const QString& path);
// Whether the clipboard holds what copyFile(path) put there: this program still owns it.
bool holdsFile(const QString& path);
// Puts one picture on the clipboard as PNG and TIFF, in that order, at 72 x scale dots per
// inch, each encoded only when a program asks for it (see PictureMimeData).
bool copy(const QImage& image, double scale);
// Puts plain text on the clipboard, and nothing else.
bool copyText(const QString& text);

// Tells the user that a copy did not reach the clipboard.
void toastNotCopied(Notifier& notifier);

}  // namespace tovi::CaptureClipboard
