#pragma once

#include <QFuture>
#include <QImage>
#include <QString>

#include <optional>

// The picture that stands for a video in thumbnails, the history and the result window.
namespace tovi::VideoPoster {

// Decodes, on a worker thread, the first frame of the file's first video track shown at or
// after `seconds` (the last frame when the video is shorter), scaled down to fit within
// `maxSide` × `maxSide` with its proportions kept. None when no frame can be read.
QFuture<std::optional<QImage>> frame(const QString& path, double seconds, int maxSide);

}  // namespace tovi::VideoPoster
