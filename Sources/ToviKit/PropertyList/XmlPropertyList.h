#pragma once

#include "ToviKit/PropertyList/PlistValue.h"

#include <QByteArrayView>

#include <optional>

// Reading the XML property-list format into PlistValue.
namespace tovi::XmlPropertyList {

// Nothing unless the bytes are one <plist> element holding one value of the kinds
// PlistValue carries, nested no deeper than PlistValue::maxDepth, with dates that the
// binary form holds (BinaryPropertyList::holds).
std::optional<PlistValue> decode(QByteArrayView bytes);

}  // namespace tovi::XmlPropertyList
