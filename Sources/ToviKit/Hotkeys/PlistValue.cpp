/*
 * Chooses the property list format: data starting with "bplist" is decoded as binary, anything
 * else as XML, while writing is binary only.
 */
#include "ToviKit/Hotkeys/PlistValue.h"

#include "ToviKit/Hotkeys/BinaryPropertyList.h"
#include "ToviKit/Hotkeys/XmlPropertyList.h"

namespace tovi {

std::optional<PlistValue> PlistValue::fromData(QByteArrayView bytes) {
  if (bytes.startsWith("bplist")) return BinaryPropertyList::decode(bytes);
  return XmlPropertyList::decode(bytes);
}

std::optional<QByteArray> PlistValue::binaryData() const { return BinaryPropertyList::encode(*this); }

}  // namespace tovi
