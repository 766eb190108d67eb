#pragma once

#include "ToviKit/Model/RawValue.h"

#include <QString>

#include <vector>

namespace tovi {

class PhoneNumberFinder;

// Finds sensitive items in one line of text (e-mail addresses, keys and passwords,
// IBANs, payment-card numbers, IPv4 addresses, phone numbers). Stateless and pure:
// callable from any thread at once.
namespace SensitiveDetector {

// What a sensitive item is. Stored and exchanged by its raw value (rawValue / fromRawValue).
enum class Kind { email, phone, card, iban, secret, ipAddress };

// The kind's display name, translated at each call.
QString label(Kind kind);

// A half-open span [start, end) of UTF-16 code units (QString indices) of the scanned text.
struct Range {
  qsizetype start = 0;
  qsizetype end = 0;

  qsizetype length() const { return end - start; }
  bool operator==(const Range&) const = default;
};

struct Match {
  Kind kind = Kind::email;
  Range range;
  QString text;  // the characters of the scanned text inside range

  bool operator==(const Match&) const = default;
};

size_t qHash(const Range& range, size_t seed = 0) noexcept;
size_t qHash(const Match& match, size_t seed = 0) noexcept;

// Every sensitive item in text, sorted by start. Phone numbers are read as they are written
// in the region of the system locale; the second form takes the phone-number finder to use.
std::vector<Match> matches(const QString& text);
std::vector<Match> matches(const QString& text, const PhoneNumberFinder& phones);

// ISO 13616 mod-97 check of an IBAN candidate (spaces ignored, any letter case).
bool isValidIBAN(const QString& candidate);
// Luhn check of a payment-card number of 13 to 19 digits, not all the same digit.
bool luhnValid(const std::vector<int>& digits);
// The whole-number values of the characters of text that are digits, in order.
std::vector<int> digits(const QString& text);
// A dotted quad that reads as an IPv4 address rather than a version or section number.
bool isIPv4(const QString& text);
// Whether a long token candidate looks like generated key material: digits, mixed case
// (or a length of at least 32) and at least 3.8 bits of entropy per character.
bool looksRandom(const QString& candidate);

}  // namespace SensitiveDetector

template <>
struct RawValues<SensitiveDetector::Kind> {
  using Kind = SensitiveDetector::Kind;
  static constexpr std::array<std::pair<Kind, std::string_view>, 6> table{{
      {Kind::email, "email"},
      {Kind::phone, "phone"},
      {Kind::card, "card"},
      {Kind::iban, "iban"},
      {Kind::secret, "secret"},
      {Kind::ipAddress, "ipAddress"},
  }};
};

}  // namespace tovi
