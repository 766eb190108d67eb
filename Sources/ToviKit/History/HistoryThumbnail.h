#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

// Reads the small pictures the history shows for its captures (the "-thumb.jpg" files it
// writes beside them) at most `maxPixels` on their longer side, whatever the file claims:
// a thumbnail replaced or damaged outside the program costs the history window no more
// than one of ours. Its own thumbnails, never larger, read as they are.
namespace tovi::HistoryThumbnail {

// Null when the bytes or the file hold no picture.
QImage decode(QByteArrayView bytes, int maxPixels);
QImage read(const QString& path, int maxPixels);

}  // namespace tovi::HistoryThumbnail
