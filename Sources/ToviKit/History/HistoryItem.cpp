/*
 * Feeds the item's fields and the seed to qHashMulti, so items that compare equal hash alike.
 */
#include "ToviKit/History/HistoryItem.h"

namespace tovi {

size_t qHash(const HistoryItem& item, size_t seed) {
  return qHashMulti(seed, item.id, item.created, int(item.kind), item.fileName, item.thumbnailName,
                    item.pixelWidth, item.pixelHeight, item.pixelScale, item.appName, item.text, item.bytes,
                    item.duration);
}

}  // namespace tovi
