#include "ToviKit/Text/PhoneNumberFinder.h"

#include <gtest/gtest.h>
#include <QStringList>

using tovi::PhoneNumberFinder;
using namespace Qt::StringLiterals;

namespace {

// The texts of the numbers found, through their UTF-16 ranges.
QStringList numbers(const QString& region, const QString& text) {
  QStringList found;
  for (const auto& range : PhoneNumberFinder(region).find(text))
    found.append(text.mid(range.start, range.length()));
  return found;
}

}  // namespace

TEST(PhoneNumberFinder, NumbersAreReadAsWrittenInTheRegion) {
  const QString text = u"Office (415) 555-0132, Berlin 030 12345678, abroad +44 20 7946 0958."_s;
  EXPECT_EQ(numbers(u"US"_s, text), (QStringList{u"(415) 555-0132"_s, u"+44 20 7946 0958"_s}));
  EXPECT_EQ(numbers(u"de"_s, text), (QStringList{u"030 12345678"_s, u"+44 20 7946 0958"_s}));
  // An unknown region finds only numbers in international form.
  EXPECT_EQ(numbers(u"ZZ"_s, text), QStringList{u"+44 20 7946 0958"_s});
  EXPECT_EQ(numbers(u""_s, text), QStringList{u"+44 20 7946 0958"_s});
  EXPECT_TRUE(numbers(u"US"_s, QString()).isEmpty());
}

TEST(PhoneNumberFinder, RangesCountUtf16UnitsNotBytes) {
  struct Case {
    QString prefix;
    qsizetype start;
  };
  const std::vector<Case> cases{
      {u"Ünïcödé: "_s, 9},                   // two-byte characters
      {u"電話 "_s, 3},                       // three-byte characters
      {u"📞 "_s, 3},                          // a surrogate pair, four bytes
      {QString(QChar(0xD83D)) + u" "_s, 2},  // a lone surrogate
  };
  for (const Case& c : cases) {
    const QString text = c.prefix + u"(415) 555-0132 ok"_s;
    const auto ranges = PhoneNumberFinder(u"US"_s).find(text);
    ASSERT_EQ(ranges.size(), 1u) << c.prefix.toStdString();
    EXPECT_EQ(ranges[0].start, c.start) << c.prefix.toStdString();
    EXPECT_EQ(ranges[0].end, c.start + 14) << c.prefix.toStdString();
  }
}

TEST(PhoneNumberFinder, SystemRegionFallsBackToUSForTheCLocale) {
  // Tests run in the C.UTF-8 locale, which names no territory.
  EXPECT_EQ(PhoneNumberFinder::systemRegion(), u"US"_s);
  EXPECT_EQ(PhoneNumberFinder(u"de"_s).region(), u"DE"_s);
}
