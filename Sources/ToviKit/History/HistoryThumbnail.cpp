#include "ToviKit/History/HistoryThumbnail.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace tovi::HistoryThumbnail {

namespace {

QSize fitted(QSize size, int maxPixels) {
  const QSize scaled = size.scaled(maxPixels, maxPixels, Qt::KeepAspectRatio);
  // A sliver keeps a pixel across.
  return {std::max(scaled.width(), 1), std::max(scaled.height(), 1)};
}

QImage readFrom(QImageReader& reader, int maxPixels) {
  // Told before reading, a JPEG is decoded at the smaller size directly.
  if (const QSize claimed = reader.size();
      claimed.isValid() && std::max(claimed.width(), claimed.height()) > maxPixels) {
    reader.setScaledSize(fitted(claimed, maxPixels));
  }
  const QImage image = reader.read();
  if (image.isNull() || std::max(image.width(), image.height()) <= maxPixels) return image;
  // The header said less than the picture holds, or the format scales not as it reads.
  return image.scaled(fitted(image.size(), maxPixels), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

QImage decode(QByteArrayView bytes, int maxPixels) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  return readFrom(reader, maxPixels);
}

QImage read(const QString& path, int maxPixels) {
  QImageReader reader(path);
  return readFrom(reader, maxPixels);
}

}  // namespace tovi::HistoryThumbnail
