#pragma once

#include "ToviKit/PropertyList/PlistValue.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The binary property-list format, version 1.0 ("bplist00"), for PlistValue.
namespace tovi::BinaryPropertyList {

// Whether the binary form holds `date`: a valid date within 1e11 seconds (about 3,000
// years) of 2001-01-01. A reader of any other form refuses what this refuses, so that
// whatever was read can be written again.
bool holds(const QDateTime& date);
// Nothing when the value nests deeper than PlistValue::maxDepth or holds a date that
// holds() refuses.
std::optional<QByteArray> encode(const PlistValue& value);
// Nothing for anything but a well-formed binary property list of the kinds
// PlistValue carries: bad offsets, references that loop, nesting deeper than
// PlistValue::maxDepth, sets, UIDs, nulls and integers beyond 64 bits are refused,
// as is a file whose shared references would expand beyond a million values.
std::optional<PlistValue> decode(QByteArrayView bytes);

}  // namespace tovi::BinaryPropertyList
