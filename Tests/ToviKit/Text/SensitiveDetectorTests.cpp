#include "ToviKit/Text/PhoneNumberFinder.h"
#include "ToviKit/Text/SensitiveDetector.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <utility>
#include <vector>

namespace tovi::SensitiveDetector {
void PrintTo(Kind kind, std::ostream* os) { *os << rawValue(kind).toStdString(); }
void PrintTo(const Match& m, std::ostream* os) {
  *os << rawValue(m.kind).toStdString() << " [" << m.range.start << ", " << m.range.end << ") \""
      << m.text.toStdString() << '"';
}
}  // namespace tovi::SensitiveDetector

namespace SD = tovi::SensitiveDetector;
using SD::Kind;
using namespace Qt::StringLiterals;

namespace {

using Found = std::vector<std::pair<Kind, QString>>;

// The kinds and texts found in text, phone numbers read as written in the US.
Found found(const QString& text, const QString& region = u"US"_s) {
  Found result;
  for (const SD::Match& match : SD::matches(text, tovi::PhoneNumberFinder(region))) {
    EXPECT_EQ(match.text, text.mid(match.range.start, match.range.length())) << text.toStdString();
    result.emplace_back(match.kind, match.text);
  }
  return result;
}

struct Case {
  const char* what;
  QString text;
  Found expected;
};

void expectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(found(c.text), c.expected) << c.what << ": " << c.text.toStdString();
}

}  // namespace

TEST(SensitiveDetector, KindsRawValuesAndLabels) {
  const std::vector<std::pair<QString, QString>> expected{
      {u"email"_s, u"E-mail"_s}, {u"phone"_s, u"Phone number"_s},     {u"card"_s, u"Card number"_s},
      {u"iban"_s, u"IBAN"_s},    {u"secret"_s, u"Key or password"_s}, {u"ipAddress"_s, u"IP address"_s}};
  const std::vector<Kind> kinds = tovi::allCases<Kind>();
  ASSERT_EQ(kinds.size(), expected.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(tovi::rawValue(kinds[i]), expected[i].first);
    EXPECT_EQ(tovi::fromRawValue<Kind>(expected[i].first), kinds[i]);
    EXPECT_EQ(SD::label(kinds[i]), expected[i].second);
  }
}

TEST(SensitiveDetector, RangesAreUtf16OffsetsSortedByStart) {
  const QString text = u"📞 Ünïcödé (415) 555-0132 · jane@example.com · 10.0.0.1"_s;
  const std::vector<SD::Match> matches = SD::matches(text, tovi::PhoneNumberFinder(u"US"_s));
  const std::vector<SD::Match> expected{{Kind::phone, {11, 25}, u"(415) 555-0132"_s},
                                        {Kind::email, {28, 44}, u"jane@example.com"_s},
                                        {Kind::ipAddress, {47, 55}, u"10.0.0.1"_s}};
  EXPECT_EQ(matches, expected);
  EXPECT_TRUE(SD::matches(QString(), tovi::PhoneNumberFinder(u"US"_s)).empty());
}

TEST(SensitiveDetector, EdgeCases) {
  expectAll({
      {"empty", u""_s, {}},
      {"keyword value", u"password: hunter22"_s, {{Kind::secret, u"hunter22"_s}}},
      {"three-character value", u"password: abc"_s, {}},
      {"keyword in capitals with =", u"PASSWORD=hunter22"_s, {{Kind::secret, u"hunter22"_s}}},
      {"keyword in mixed case with : and space",
       u"Api_Key: s3cr3t-v4lue"_s,
       {{Kind::secret, u"s3cr3t-v4lue"_s}}},
      {"value is an e-mail", u"pass: jane@example.com"_s, {{Kind::email, u"jane@example.com"_s}}},
      {"value runs on past the e-mail",
       u"pass: jane@example.com;"_s,
       {{Kind::secret, u"jane@example.com;"_s}}},
      {"generic: 28 characters, one case", u"id a1b2c3d4e5f6g7h8i9j0k1l2m3n4 end"_s, {}},
      {"generic: both cases, varied",
       u"id a1B2c3D4e5F6g7H8i9J0k1L2m3N4 end"_s,
       {{Kind::secret, u"a1B2c3D4e5F6g7H8i9J0k1L2m3N4"_s}}},
      {"generic: no digit", u"id aBcDeFgHiJkLmNoPqRsTuVwXyZaBcDqQ end"_s, {}},
      {"IBAN in groups",
       u"IBAN DE89 3704 0044 0532 0130 00"_s,
       {{Kind::iban, u"DE89 3704 0044 0532 0130 00"_s}}},
      {"IBAN with a wrong check digit", u"IBAN DE88 3704 0044 0532 0130 00"_s, {}},
      {"IBAN in lower case", u"iban de89 3704 0044 0532 0130 00"_s, {}},
      {"card with spaces", u"Card 4111 1111 1111 1111"_s, {{Kind::card, u"4111 1111 1111 1111"_s}}},
      {"card with hyphens", u"Card 5500-0000-0000-0004"_s, {{Kind::card, u"5500-0000-0000-0004"_s}}},
      {"card of one repeated digit", u"Card 0000 0000 0000 0000"_s, {}},
      {"IPv4 10.0.0.1", u"host 10.0.0.1"_s, {{Kind::ipAddress, u"10.0.0.1"_s}}},
      {"IPv4 172.16.0.20", u"host 172.16.0.20"_s, {{Kind::ipAddress, u"172.16.0.20"_s}}},
      {"IPv4 1.0.0.1", u"version 1.0.0.1"_s, {}},
      {"IPv4 0.1.2.3", u"version 0.1.2.3"_s, {}},
      {"IPv4 1.2.3.4", u"host 1.2.3.4"_s, {{Kind::ipAddress, u"1.2.3.4"_s}}},
      {"IPv4 256.1.1.1", u"host 256.1.1.1"_s, {}},
      {"IPv4 with a fifth part", u"oid 10.1.2.3.4"_s, {}},
      {"detector hit of a date shape", u"Meeting 2024.05.06 12:30"_s, {}},
      {"international, brackets and hyphen",
       u"Ring +44 (20) 7946-0958 today"_s,
       {{Kind::phone, u"+44 (20) 7946-0958"_s}}},
      {"international, too few digits", u"Code +1 (234) 5 x"_s, {}},
      {"result in text order",
       u"Call (415) 555-0132 or jane@example.com from 10.0.0.1"_s,
       {{Kind::phone, u"(415) 555-0132"_s},
        {Kind::email, u"jane@example.com"_s},
        {Kind::ipAddress, u"10.0.0.1"_s}}},
  });
}

TEST(SensitiveDetector, CyrillicKeywordInBothCases) {
  expectAll({
      {"lower case", u"пароль: hunter22x"_s, {{Kind::secret, u"hunter22x"_s}}},
      {"upper case", u"ПАРОЛЬ=hunter22x"_s, {{Kind::secret, u"hunter22x"_s}}},
      {"inside a longer word", u"непароль: hunter22x"_s, {}},
  });
}

TEST(SensitiveDetector, FixedTokenFormatsNeedNoEntropy) {
  const QString a20(20, u'a'), a30(30, u'a'), a35(35, u'a');
  const std::vector<QString> tokens{
      u"sk-"_s + a20,
      u"sk-proj-"_s + a20,
      u"sk_live_"_s + QString(16, u'a'),
      u"ghp_"_s + a30,
      u"github_pat_"_s + a30,
      u"glpat-"_s + a20,
      u"xoxb-"_s + QString(10, u'a'),
      u"AKIA"_s + QString(16, u'A'),
      u"AIza"_s + a35,
      u"ya29."_s + a20,
      u"eyJaaaaaaaa.aaaaaaaa.aaaaaaaa"_s,
      u"-----BEGIN RSA PRIVATE KEY-----"_s,
      u"12345678:"_s + a35,
  };
  for (const QString& token : tokens) {
    EXPECT_FALSE(SD::looksRandom(token)) << token.toStdString();
    EXPECT_EQ(found(u"see "_s + token + u" here"_s), (Found{{Kind::secret, token}})) << token.toStdString();
  }
}

TEST(SensitiveDetector, CardAgainstPhone) {
  expectAll({
      // Found by the phone detector (a US international call) with the card's own range.
      {"equal ranges: card wins",
       u"Dial 011 44 20 7946 0953 now"_s,
       {{Kind::card, u"011 44 20 7946 0953"_s}}},
      // The international pattern takes the "+" as well: the card inside gives way.
      {"longer phone replaces card",
       u"Dial +49 30 1234 5678 6 now"_s,
       {{Kind::phone, u"+49 30 1234 5678 6"_s}}},
  });
}

// The IBAN pattern is greedy: a following group joins the match and fails the check, so
// the longest valid prefix that ends before a space is taken instead.
TEST(SensitiveDetector, TrailingGroupsDoNotHideAnIban) {
  const QString iban = u"DE89 3704 0044 0532 0130 00"_s;
  expectAll({
      {"IBAN then BIC", iban + u" BIC COBADEFFXXX"_s, {{Kind::iban, iban}}},
      {"IBAN then currency", iban + u" EUR"_s, {{Kind::iban, iban}}},
      {"IBAN then digits", iban + u" 12"_s, {{Kind::iban, iban}}},
      {"unspaced IBAN then BIC",
       u"DE89370400440532013000 BIC"_s,
       {{Kind::iban, u"DE89370400440532013000"_s}}},
      {"wrong IBAN then BIC", u"DE88 3704 0044 0532 0130 00 BIC"_s, {}},
      {"valid whole IBAN kept whole",
       u"GB82 WEST 1234 5698 7654 32"_s,
       {{Kind::iban, u"GB82 WEST 1234 5698 7654 32"_s}}},
  });
}

// A card candidate is a whole run of digits with single spaces or hyphens: inside a
// longer number one piece in ten passes the Luhn check by chance, so a run that fails as a
// whole is no card, whichever of its pieces would pass. Every number below has a first
// piece of 13 to 16 digits that passes.
TEST(SensitiveDetector, ARunThatFailsAsAWholeIsNoCard) {
  expectAll({
      {"IBAN with a wrong check, Danish", u"IBAN DK43 0837 2858 2979 36"_s, {}},
      {"IBAN with a wrong check, French", u"IBAN FR11 7715 1620 4661 0990 6958 483"_s, {}},
      {"order number of 20 digits", u"Order 5260 1815 9083 0164 6131"_s, {}},
      {"order number after its label", u"Order no. 3034 5278 3230 2968 2021 shipped"_s, {}},
      {"tracking number of 22 digits", u"Tracking: 9400 8609 1390 9960 0308 24"_s, {}},
      {"reference of 18 digits", u"Ref 6281 9482 1993 5183 19"_s, {}},
      {"card then security code", u"4111 1111 1111 1111 123"_s, {}},
      {"card then two more groups", u"4111 1111 1111 1111 3 0"_s, {}},
      // The whole run passes: a card, wherever it stands.
      {"card alone", u"Card 4111 1111 1111 1111"_s, {{Kind::card, u"4111 1111 1111 1111"_s}}},
      {"unspaced card", u"Card no 4111111111111111."_s, {{Kind::card, u"4111111111111111"_s}}},
  });
}

// A date is not part of the number beside it: an expiry date or a booking date split
// from the card number by a single space leaves the card whole.
TEST(SensitiveDetector, ADateBesideACardIsNotPartOfIt) {
  const QString card = u"4111 1111 1111 1111"_s;
  expectAll({
      {"card then expiry", card + u" 12/25"_s, {{Kind::card, card}}},
      {"hyphenated card then expiry",
       u"4111-1111-1111-1111 12/25"_s,
       {{Kind::card, u"4111-1111-1111-1111"_s}}},
      {"unspaced card then expiry", u"4111111111111111 12/25"_s, {{Kind::card, u"4111111111111111"_s}}},
      {"expiry with the full year",
       u"Visa 4111-1111-1111-1111, exp. 12/2025"_s,
       {{Kind::card, u"4111-1111-1111-1111"_s}}},
      {"card then a day-first date", card + u" 21.06.2025"_s, {{Kind::card, card}}},
      {"a year-first date then the card", u"2025-06-21 "_s + card, {{Kind::card, card}}},
      {"a day-first date then the card", u"21.06.2025 "_s + card, {{Kind::card, card}}},
      {"invalid card then expiry", u"4111 1111 1111 1112 12/25"_s, {}},
  });
}

// Dates and references that a phone matcher reads as numbers, on lines as they appear in
// logs, receipts and forms: none is a phone number, in the regions where the matcher took
// them for one or might.
TEST(SensitiveDetector, DatesAndReferencesAreNoPhoneNumbers) {
  const QStringList lines{
      u"21.06.2025 23:14"_s,
      u"21.06.2025 23"_s,
      u"Datum: 21.06.2025 23:14 Uhr"_s,
      u"Datum 21.06.25 14:32"_s,
      u"21.6.2025 9:05 Uhr"_s,
      u"Kassenbon 21.06.2025 14:32 Bon-Nr. 4711 Kasse 3"_s,
      u"Beleg 21.06.2025 23:14 Terminal 12345678 TA-Nr 001234"_s,
      u"Buchung 21.06.2025 Wert 23.06.2025 Betrag 1.234,56"_s,
      u"21-06-2025 23:14 Zahlung erhalten"_s,
      u"Receipt 0012345678 Date 21/06/2025 14:02"_s,
      u"06/21/2025 11:42 PM"_s,
      u"06/21/2025 23:14:05 GET /index.html 200"_s,
      u"Date: 6/21/2025 9:05:31 AM"_s,
      u"2025-06-21 23:14:05,123 ERROR worker 7 failed"_s,
      u"2025-06-21T23:14:05Z user=42 latency=123"_s,
      u"2025/06/21 23:14 backup done"_s,
      u"Steuernummer: 46/826/49922"_s,
      u"St.-Nr. 21/815/08150"_s,
  };
  for (const QString& region : {u"US"_s, u"DE"_s, u"GB"_s, u"FR"_s})
    for (const QString& line : lines)
      EXPECT_EQ(found(line, region), Found{}) << region.toStdString() << ": " << line.toStdString();
}

// Real numbers as people write them in several countries are still found, also on a line
// with a date.
TEST(SensitiveDetector, PhoneNumbersOfSeveralCountriesAreStillFound) {
  const struct {
    const char* region;
    QString text;
    QString number;
  } cases[] = {
      {"US", u"Call (415) 555-0132"_s, u"(415) 555-0132"_s},
      {"US", u"Call (415) 555-0132 before 06/21/2025"_s, u"(415) 555-0132"_s},
      {"US", u"Phone 415.555.0132"_s, u"415.555.0132"_s},
      {"US", u"Support +1 415-555-0132"_s, u"+1 415-555-0132"_s},
      {"DE", u"Tel. 030 12345678"_s, u"030 12345678"_s},
      {"DE", u"Telefon 030/1234567"_s, u"030/1234567"_s},
      {"DE", u"Tel.: 0221/12 34 56"_s, u"0221/12 34 56"_s},
      {"DE", u"Mobil 0151 23456789"_s, u"0151 23456789"_s},
      {"DE", u"Am 21.06.2025 anrufen: 030 12345678"_s, u"030 12345678"_s},
      {"DE", u"Tel. +49 30 12345678"_s, u"+49 30 12345678"_s},
      {"GB", u"Ring 020 7946 0958"_s, u"020 7946 0958"_s},
      {"GB", u"Ring +44 20 7946 0958 on 21/06/2025"_s, u"+44 20 7946 0958"_s},
      {"FR", u"Appelez le 01 23 45 67 89"_s, u"01 23 45 67 89"_s},
      {"FR", u"Portable 06.12.34.56.78"_s, u"06.12.34.56.78"_s},
      {"FR", u"Tél. +33 1 23 45 67 89"_s, u"+33 1 23 45 67 89"_s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(found(c.text, QString::fromLatin1(c.region)), (Found{{Kind::phone, c.number}}))
        << c.region << ": " << c.text.toStdString();
}

TEST(SensitiveDetector, PhoneDigitCounts) {
  const auto inGermany = [](const QString& text) { return found(text, u"DE"_s); };
  // Detector hits need 10 to 15 digits.
  EXPECT_EQ(inGermany(u"Tel. 030 12345678"_s), (Found{{Kind::phone, u"030 12345678"_s}}));
  EXPECT_EQ(inGermany(u"Tel. 030 123456"_s), Found{});
  // International-pattern hits need 8 to 15 digits.
  expectAll({
      {"8 digits", u"Tel +1 234-5678"_s, {{Kind::phone, u"+1 234-5678"_s}}},
      {"7 digits", u"Tel +1 234-567 x"_s, {}},
      {"15 digits", u"Tel +12 3456 7890 12345"_s, {{Kind::phone, u"+12 3456 7890 12345"_s}}},
  });
}

TEST(SensitiveDetector, IbanCheck) {
  const std::vector<std::pair<QString, bool>> cases{
      {u"DE89370400440532013000"_s, true},
      {u"DE89 3704 0044 0532 0130 00"_s, true},
      {u"de89 3704 0044 0532 0130 00"_s, true},  // the check itself ignores case
      {u"GB82 WEST 1234 5698 7654 32"_s, true},
      {u"DE88370400440532013000"_s, false},
      {u"DE89\t3704004405320130 00"_s, false},  // only U+0020 is removed
      {u"DE89-3704-0044-0532-0130-00"_s, false},
      {u"NO9386011117947"_s, true},  // 15 characters, the shortest
      {u"NO938601111794"_s, false},  // 14
      {u"MT84MALT011000012345MTLCAST001S"_s, true},
      {u"DE89370400440532013000000000000000000"_s, false},  // over 34
      {u""_s, false},
  };
  for (const auto& [candidate, valid] : cases)
    EXPECT_EQ(SD::isValidIBAN(candidate), valid) << candidate.toStdString();
}

TEST(SensitiveDetector, LuhnCheckAndDigits) {
  const std::vector<std::pair<QString, bool>> cases{
      {u"4111111111111111"_s, true},      {u"4111111111111112"_s, false},
      {u"4222222222222"_s, true},                                            // 13 digits
      {u"411111111111"_s, false},                                            // 12 digits
      {u"6011000990139424"_s, true},      {u"4111111111111111110"_s, true},  // 19 digits
      {u"41111111111111111115"_s, false},                                    // 20 digits, though the sum fits
      {u"0000000000000000"_s, false},  // one repeated digit, though the sum is 0
      {u"5555555555555555"_s, false},
  };
  for (const auto& [number, valid] : cases)
    EXPECT_EQ(SD::luhnValid(SD::digits(number)), valid) << number.toStdString();

  EXPECT_EQ(SD::digits(u"+1 (41) 5-0"_s), (std::vector<int>{1, 4, 1, 5, 0}));
  EXPECT_EQ(SD::digits(u"٣٤ ４"_s), (std::vector<int>{3, 4, 4}));  // Arabic-Indic and full-width
  EXPECT_TRUE(SD::digits(u"abc"_s).empty());
}

TEST(SensitiveDetector, IPv4Check) {
  const std::vector<std::pair<QString, bool>> cases{
      {u"10.0.0.1"_s, true},   {u"172.16.0.20"_s, true}, {u"1.2.3.4"_s, true},
      {u"1.0.0.1"_s, false},   {u"0.1.2.3"_s, false},    {u"9.9.9.0"_s, false},
      {u"256.1.1.1"_s, false}, {u"10.1.1.256"_s, false}, {u"255.255.255.255"_s, true},
      {u"1.2.3"_s, false},     {u"1.2.3.4.5"_s, false},  {u"10..0.0.1"_s, true},  // empty pieces dropped
      {u"10.a.0.1"_s, false},  {u"10.-1.0.1"_s, false},  {u"010.000.000.001"_s, true},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(SD::isIPv4(text), valid) << text.toStdString();
}

TEST(SensitiveDetector, LooksRandom) {
  const std::vector<std::pair<QString, bool>> cases{
      {u"a1B2c3D4e5F6g7H8i9J0k1L2m3N4"_s, true},      // both cases: any length
      {u"a1b2c3d4e5f6g7h8i9j0k1l2m3n4"_s, false},     // one case, 28 characters
      {u"a1b2c3d4e5f6g7h8i9j0k1l2m3n4o5p6"_s, true},  // one case, 32 characters
      {u"A1B2C3D4E5F6G7H8I9J0K1L2M3N4O5P6"_s, true},
      {u"aBcDeFgHiJkLmNoPqRsTuVwXyZaBcDqQ"_s, false},  // no digit
      {u"12345678901234567890123456789012"_s, false},  // no letter
      {u"aA1aA1aA1aA1aA1aA1aA1aA1aA1aA1aA"_s, false},  // too little variety
      {u"aB1cD2eF3gH4iJaB1cD2eF3gH4iJ"_s, true},       // 14 characters twice: 3.807 bits
      {u"aB1cD2eF3gH4iaaB1cD2eF3gH4ia"_s, false},      // 13 of them: 3.66 bits
  };
  for (const auto& [candidate, random] : cases)
    EXPECT_EQ(SD::looksRandom(candidate), random) << candidate.toStdString();
}
