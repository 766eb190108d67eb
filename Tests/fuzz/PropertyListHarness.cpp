#include "Harnesses.h"

#include "ToviKit/PropertyList/BinaryPropertyList.h"
#include "ToviKit/PropertyList/XmlPropertyList.h"

namespace tovi::fuzz {

namespace {

// What a reader accepts, the store can write again, and the written form reads back: a
// settings file read once never blocks the writes that follow.
void writesAgain(const std::optional<PlistValue>& value) {
  if (!value) return;
  const std::optional<QByteArray> written = value->binaryData();
  require(written.has_value(), "a property list that was read can be written");
  require(BinaryPropertyList::decode(*written).has_value(), "a written property list reads back");
}

}  // namespace

void binaryPropertyList(QByteArrayView bytes) { writesAgain(BinaryPropertyList::decode(bytes)); }

void xmlPropertyList(QByteArrayView bytes) { writesAgain(XmlPropertyList::decode(bytes)); }

}  // namespace tovi::fuzz
