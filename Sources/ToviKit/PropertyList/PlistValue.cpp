/*
 * Routes bytes that begin with "bplist" to the binary decoder and all others, empty input
 * included, to the XML one; writing is binary only.
 */
#include "ToviKit/PropertyList/PlistValue.h"

#include "ToviKit/PropertyList/BinaryPropertyList.h"
#include "ToviKit/PropertyList/XmlPropertyList.h"

namespace tovi {

std::optional<PlistValue> PlistValue::fromData(QByteArrayView bytes) {
  if (bytes.startsWith("bplist")) return BinaryPropertyList::decode(bytes);
  return XmlPropertyList::decode(bytes);
}

std::optional<QByteArray> PlistValue::binaryData() const { return BinaryPropertyList::encode(*this); }

}  // namespace tovi
