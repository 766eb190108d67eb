#pragma once

#include "ToviKit/PropertyList/PlistValue.h"

#include <ostream>

namespace tovi {

// Readable property-list values in gtest's failure messages.
void PrintTo(const PlistValue& value, std::ostream* os);
void PrintTo(const PlistValue::Dictionary& dictionary, std::ostream* os);

}  // namespace tovi
