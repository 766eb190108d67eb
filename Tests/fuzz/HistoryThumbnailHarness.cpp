#include "Harnesses.h"

#include "ToviKit/History/HistoryThumbnail.h"

#include <algorithm>

namespace tovi::fuzz {

void historyThumbnail(QByteArrayView bytes) {
  // As the history window reads a capture's thumbnail file.
  constexpr int maxPixels = 520;
  const QImage thumbnail = HistoryThumbnail::decode(bytes, maxPixels);
  if (thumbnail.isNull()) return;
  require(std::max(thumbnail.width(), thumbnail.height()) <= maxPixels,
          "a thumbnail is read at most the thumbnails' size");
}

}  // namespace tovi::fuzz
