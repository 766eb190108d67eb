#pragma once

#include "ToviKit/Text/SensitiveDetector.h"

#include <QString>

#include <vector>

namespace tovi {

// Finds the phone numbers in a text the way they are written in one region (libphonenumber's
// matcher, kept out of this header because its headers are slow to compile).
class PhoneNumberFinder {
 public:
  // region: an ISO 3166 two-letter code such as "US" or "DE", any case. An unknown region
  // ("ZZ") finds only numbers written in international form with a leading "+".
  explicit PhoneNumberFinder(const QString& region);

  // The territory of the system locale, or "US" when the locale names none (the C locale).
  static QString systemRegion();

  const QString& region() const { return m_region; }

  // The phone numbers of text in text order, as UTF-16 ranges of text.
  std::vector<SensitiveDetector::Range> find(const QString& text) const;

 private:
  QString m_region;
};

}  // namespace tovi
