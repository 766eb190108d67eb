#pragma once

#include "ToviKit/PropertyList/PlistValue.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The binary property-list format, version 1.0 ("bplist00"), for PlistValue.
namespace tovi::BinaryPropertyList {

// Nothing when the value nests deeper than PlistValue::maxDepth or holds an
// invalid date.
std::optional<QByteArray> encode(const PlistValue& value);
// Nothing for anything but a well-formed binary property list of the kinds
// PlistValue carries: bad offsets, references that loop, nesting deeper than
// PlistValue::maxDepth, sets, UIDs, nulls and integers beyond 64 bits are refused,
// as is a file whose shared references would expand beyond a million values.
std::optional<PlistValue> decode(QByteArrayView bytes);

}  // namespace tovi::BinaryPropertyList
