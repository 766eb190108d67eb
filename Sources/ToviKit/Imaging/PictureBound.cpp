#include "ToviKit/Imaging/PictureBound.h"

#include <QImageReader>

namespace tovi::PictureBound {

std::optional<QSize> sizeOf(const QString& path) {
  QImageReader reader(path);
  // Judged by content, as the readers judge it, not by the name.
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  if (!size.isValid()) return std::nullopt;
  return size;
}

bool exceeds(QSize size) { return qint64(size.width()) * qint64(size.height()) > maxPixels; }

}  // namespace tovi::PictureBound
