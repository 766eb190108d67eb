#pragma once

#include "ToviKit/Text/SensitiveDetector.h"

#include <QString>

#include <vector>

// What PhoneNumberFinder needs of libphonenumber, in the module "phonenumbers" (see
// LazyModule).
namespace tovi {

struct PhoneNumberModule {
  // The phone numbers of text as written in `region` (upper case), as UTF-16 ranges.
  std::vector<SensitiveDetector::Range> (*find)(const QString& region, const QString& text);
};

}  // namespace tovi
