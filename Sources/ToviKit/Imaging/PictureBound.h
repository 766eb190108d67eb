#pragma once

#include <QSize>
#include <QString>

#include <QtGlobal>

#include <optional>

// How large a picture Pictavo reads: the image readers' memory bound, and a picture's size
// learnt from its file's header, before any pixel is decoded. Safe on any thread.
namespace tovi::PictureBound {

// The readers' memory bound in megabytes. Qt's own is 128 MB; a scrolling capture may be
// 40,000 pixels tall and 6,016 pixels (a 6K display) wide: 963 MB.
constexpr int readerLimitMB = 1024;
// The most pixels a picture read may have: the bound at four bytes a pixel.
constexpr qint64 maxPixels = qint64(readerLimitMB) * 1024 * 1024 / 4;

// The size the header of the picture in `path` gives; none when it gives none.
std::optional<QSize> sizeOf(const QString& path);
// Whether a picture of `size` is over maxPixels.
bool exceeds(QSize size);

}  // namespace tovi::PictureBound
