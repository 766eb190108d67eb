#pragma once

#include <QImage>
#include <QString>

#include <optional>

// FFmpeg's part of VideoPoster: frame() as the front documents it, on the calling thread.
namespace tovi::LibAvVideoPoster {

std::optional<QImage> frame(const QString& path, double seconds, int maxSide);

}  // namespace tovi::LibAvVideoPoster
