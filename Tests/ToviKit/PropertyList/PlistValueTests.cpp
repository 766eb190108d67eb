/*
 * Checks how property list values are read from binary and XML bytes and written back as binary.
 * Values built by the helpers pass through binaryData and fromData and are compared as whole
 * trees, so a single differing kind or entry fails the test. Agreement with other implementations
 * is checked both ways: files written elsewhere are read here, and bytes written here are handed
 * to libplist. The remaining tests feed in broken, cyclic, exploding or too deep input, where the
 * expected answer is an empty optional and not a crash.
 */
#include "Support/PlistPrinter.h"

#include "ToviKit/PropertyList/PlistValue.h"
#include "Support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <limits>

using tovi::PlistValue;
using Array = PlistValue::Array;
using Dictionary = PlistValue::Dictionary;

namespace {

// Wraps an empty array depth times, so nested(0) is one array and nested(512) is 513 of them, one
// inside the other.
PlistValue nested(int depth) {
  PlistValue value(Array{});
  for (int i = 0; i < depth; ++i) value = PlistValue(Array{std::move(value)});
  return value;
}

// A binary property list whose only object is an array that holds itself.
QByteArray selfContainingArray() {
  // The marker takes the first 8 bytes, so the object starts at 8 and, being two bytes long, puts
  // the offset table at 10, the 0a that closes the trailer. The whole is 8 + 2 + 1 + 32 = 43
  // bytes.
  QByteArray bytes("bplist00");
  bytes += QByteArray::fromHex("a100");  // object 0 at offset 8: array of one ref, to object 0
  bytes += QByteArray::fromHex("08");    // offset table at offset 10
  bytes += QByteArray::fromHex(
      "000000000000"        // unused
      "01" "01"             // offset size, ref size
      "0000000000000001"    // object count
      "0000000000000000"    // top object
      "000000000000000a");  // offset table offset
  return bytes;
}

QByteArray fixture(const QString& name) {
  QFile file(tovi::test::fixturesDir() + QStringLiteral("/plist/") + name);
  // A helper that returns a value cannot use ASSERT, so a missing file is recorded as a failure
  // and the test goes on with empty bytes.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return file.readAll();
}

// Fixed to UTC, since local time would make the expected dates depend on the machine's zone.
QDateTime utc(int year, int month, int day, int h, int m, int s, int ms = 0) {
  return QDateTime(QDate(year, month, day), QTime(h, m, s, ms), Qt::UTC);
}

// What Tests/fixtures/plist/every-kind.* hold; both were written by another
// implementation (Python's plistlib), the XML one with whole-second dates.
Dictionary everyKind(bool wholeSeconds) {
  // Twenty entries do not fit the four-bit count in an object's marker byte, so the binary form
  // has to write the length separately. The long string and the long data serve the same purpose.
  Array many;
  // Made in place: GCC 12 at -O2 takes the moved temporary of push_back for a variant that
  // may hold an uninitialised string.
  for (int i = 0; i < 20; ++i) many.emplace_back(i);
  QByteArray bytes;
  for (int i = 0; i < 40; ++i) bytes.append(char(i));
  // The integers lie where the stored width grows: 255 fits one byte, 256 needs two, 65536 four
  // and 2^32 eight. The value 3.0 must stay a real although it is whole. The fractions of 125 and
  // 250 ms are an eighth and a quarter of a second, which a binary double holds exactly.
  return Dictionary{
      {QStringLiteral("true"), true},
      {QStringLiteral("false"), false},
      {QStringLiteral("zero"), 0},
      {QStringLiteral("small"), 7},
      {QStringLiteral("byte"), 255},
      {QStringLiteral("short"), 256},
      {QStringLiteral("int"), 65536},
      {QStringLiteral("long"), qint64(1) << 32},
      {QStringLiteral("negative"), -5},
      {QStringLiteral("min"), std::numeric_limits<qint64>::min()},
      {QStringLiteral("max"), std::numeric_limits<qint64>::max()},
      {QStringLiteral("real"), 2.5},
      {QStringLiteral("whole"), 3.0},
      {QStringLiteral("tiny"), 1e-300},
      {QStringLiteral("ascii"), "standard"},
      {QStringLiteral("unicode"), QStringLiteral("Grüße ⌘ 😀")},
      {QStringLiteral("long string"), QString(20, u'x')},
      {QStringLiteral("empty"), QString()},
      {QStringLiteral("data"), QByteArray("\0\x01\xff", 3)},
      {QStringLiteral("long data"), bytes},
      {QStringLiteral("date"), utc(2024, 2, 29, 23, 59, 58, wholeSeconds ? 0 : 125)},
      {QStringLiteral("old"), utc(1999, 12, 31, 12, 0, 0, wholeSeconds ? 0 : 250)},
      {QStringLiteral("array"), Array{1, "two", Array{}, Dictionary{}}},
      {QStringLiteral("many"), many},
      {QStringLiteral("shared"), Array{"standard", "standard"}},
      {QStringLiteral("ключ"), Dictionary{{QStringLiteral("deep"), Array{Array{true}}}}},
      {QStringLiteral("30"),
       Dictionary{{QStringLiteral("enabled"), false},
                  {QStringLiteral("value"), Dictionary{{QStringLiteral("parameters"), Array{52, 21, 1179648}},
                                                       {QStringLiteral("type"), "standard"}}}}},
  };
}

}  // namespace

TEST(PlistValue, ReadsFilesOfAnotherWriter) {
  EXPECT_EQ(PlistValue::fromData(fixture(QStringLiteral("every-kind.bplist"))), PlistValue(everyKind(false)));
  EXPECT_EQ(PlistValue::fromData(fixture(QStringLiteral("every-kind.xml"))), PlistValue(everyKind(true)));
}

TEST(PlistValue, BinaryRoundTripKeepsEveryKind) {
  Dictionary value = everyKind(false);
  // A string with a NUL inside, used as key and as value, would be cut to "a" by code that looks
  // for a terminator.
  const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
  value.insert_or_assign(withNul, withNul);
  // 0.1 has no exact binary form, so equality here means that the double is kept bit for bit.
  value.insert_or_assign(QStringLiteral("float"), 0.1);
  value.insert_or_assign(QStringLiteral("future"), utc(4001, 1, 1, 0, 0, 0));
  value.insert_or_assign(QStringLiteral("past"), utc(-1, 1, 1, 0, 0, 0, 1));
  Dictionary big;  // more than 256 objects: two-byte references
  // Entry i is a string of i non-ASCII letters, so the lengths run from 0 to 299 and go past what
  // one byte can count.
  for (int i = 0; i < 300; ++i) big.insert_or_assign(QString::number(i), QString(i, u'é'));
  value.insert_or_assign(QStringLiteral("big"), big);

  const auto bytes = PlistValue(value).binaryData();
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->startsWith("bplist00"));
  EXPECT_EQ(PlistValue::fromData(*bytes), PlistValue(value));
  // Any root kind round-trips, not only dictionaries.
  for (const PlistValue& root : {PlistValue(7), PlistValue(QStringLiteral("absent")), PlistValue(Array{})}) {
    // value() throws if nothing was written, which the test framework reports as a failure.
    EXPECT_EQ(PlistValue::fromData(root.binaryData().value()), root);
  }
}

// Another reader (libplist) agrees with what we write. Dates stay out: libplist
// 2.2 mishandles them.
TEST(PlistValue, WrittenFilesReadElsewhere) {
  Dictionary value = everyKind(false);
  value.erase(QStringLiteral("date"));
  value.erase(QStringLiteral("old"));
  const QByteArray bytes = PlistValue(value).binaryData().value();
  plist_t root = nullptr;
  // On failure the root stays null, which is what the next check looks at.
  plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
  ASSERT_NE(root, nullptr);
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root, &xml, &length);
  // The way back leads through libplist's XML, so our XML reader takes part as well. The length is
  // passed along because the view neither copies nor measures the text.
  EXPECT_EQ(PlistValue::fromData(QByteArrayView(xml, length)), PlistValue(value));
  // libplist allocated the buffer and has to free it, after the comparison that still reads from
  // it.
  plist_to_xml_free(xml);
  plist_free(root);
}

TEST(PlistValue, KindsNeverMix) {
  EXPECT_NE(PlistValue(true), PlistValue(1));
  EXPECT_NE(PlistValue(1), PlistValue(1.0));
  EXPECT_NE(PlistValue(QStringLiteral("1")), PlistValue(QByteArray("1")));
  EXPECT_NE(PlistValue(Array{}), PlistValue(Dictionary{}));
  // Dictionaries are equal whatever order their entries were given in; arrays, in the next check,
  // are not.
  EXPECT_EQ(PlistValue(Dictionary{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}),
            PlistValue(Dictionary{{QStringLiteral("b"), 2}, {QStringLiteral("a"), 1}}));
  EXPECT_NE(PlistValue(Array{1, 2}), PlistValue(Array{2, 1}));
  // A Boolean is made from a bool only.
  EXPECT_TRUE(PlistValue("text").get<QString>());
  EXPECT_TRUE(PlistValue(uint32_t(7)).get<qint64>());
}

TEST(PlistValue, XmlValues) {
  // Puts the fragment inside a complete document, so each row tests one value and not the frame
  // around it.
  const auto parse = [](const char* inner) {
    return PlistValue::fromData(QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">") + inner + "</plist>");
  };
  struct Row {
    const char* xml;
    std::optional<PlistValue> value;
  };
  // A leading zero does not mean octal: 010 is 10, not 8. The refused integers are one above the
  // 64-bit maximum, or carry a sign in second place that a lenient number parser could let
  // through.
  const Row rows[] = {
      {"<integer> 42 </integer>", PlistValue(42)},
      {"<integer>+42</integer>", PlistValue(42)},
      {"<integer>-0x10</integer>", PlistValue(-16)},
      {"<integer>010</integer>", PlistValue(10)},
      {"<integer>-9223372036854775808</integer>", PlistValue(std::numeric_limits<qint64>::min())},
      {"<integer>9223372036854775808</integer>", std::nullopt},
      {"<integer>0x-5</integer>", std::nullopt},
      {"<integer>+-5</integer>", std::nullopt},
      {"<integer>4.5</integer>", std::nullopt},
      {"<integer></integer>", std::nullopt},
      {"<real>-infinity</real>", PlistValue(-HUGE_VAL)},
      {"<real>1e3</real>", PlistValue(1000.0)},
      {"<real>one</real>", std::nullopt},
      {"<string>a &amp; b</string>", PlistValue("a & b")},
      {"<string/>", PlistValue(QString())},
      {"<data>\n  AAEC\n  /w==\n</data>", PlistValue(QByteArray("\0\x01\x02\xff", 4))},
      {"<data>!!</data>", std::nullopt},
      {"<date>2001-01-01T00:00:01Z</date>", PlistValue(utc(2001, 1, 1, 0, 0, 1))},
      {"<date>yesterday</date>", std::nullopt},
      // The year that stands for "never" is kept; a date the binary form cannot hold is
      // refused, or a settings file holding it would take no write again.
      {"<date>4001-01-01T00:00:00Z</date>", PlistValue(utc(4001, 1, 1, 0, 0, 0))},
      {"<date>6807-12-31T12:00:00Z</date>", std::nullopt},
      {"<true/>", PlistValue(true)},
      {"<dict><key>a</key><false/><key>b</key><array><true/></array></dict>",
       PlistValue(Dictionary{{QStringLiteral("a"), false}, {QStringLiteral("b"), Array{true}}})},
      {"<dict><key>a</key></dict>", std::nullopt},
      {"<dict><false/></dict>", std::nullopt},
      {"<array><string>a<b/></string></array>", std::nullopt},
      {"<set/>", std::nullopt},
      {"<true/><false/>", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(parse(row.xml), row.value) << row.xml;
  EXPECT_EQ(PlistValue::fromData("<dict><key>a</key><true/></dict>"), std::nullopt);  // no <plist>
  // A second root element is an error, although the first one is complete.
  EXPECT_EQ(PlistValue::fromData("<plist><true/></plist><plist/>"), std::nullopt);
}

TEST(PlistValue, MalformedBytesGiveNothing) {
  const QByteArray valid = fixture(QStringLiteral("every-kind.bplist"));
  const QByteArray cases[] = {
      QByteArray(),
      QByteArray("not a property list"),
      QByteArray("bplist00"),
      QByteArray("bplist00") + QByteArray(64, '\xff'),
      QByteArray("bplist00") + QByteArray(64, '\0'),
      QByteArray(valid.size(), '\0'),
      selfContainingArray(),
  };
  for (const QByteArray& bytes : cases) {
    EXPECT_EQ(PlistValue::fromData(bytes), std::nullopt) << bytes.toHex().toStdString();
  }
  // Every truncation and every single-byte corruption either parses or gives
  // nothing; none may crash or read outside the bytes (AddressSanitizer watches).
  for (qsizetype length = 0; length < valid.size(); ++length) {
    // The trailer is the last 32 bytes of a file, so even one missing byte shifts all its fields
    // and nothing can be read.
    EXPECT_EQ(PlistValue::fromData(QByteArray(valid.left(length))), std::nullopt) << length;
  }
  for (qsizetype i = 0; i < valid.size(); ++i) {
    for (const char byte : {'\0', '\x0f', '\x7f', '\x80', '\xff'}) {
      // A fresh copy for each byte, so corruptions do not add up. A changed byte may still leave a
      // valid list, such as another letter in a string, so no particular result is expected.
      QByteArray corrupt = valid;
      corrupt[i] = byte;
      (void)PlistValue::fromData(corrupt);
    }
  }
}

TEST(PlistValue, SharedReferencesCannotExplode) {
  // Object k is an array holding object k+1 twice: 2^levels values once expanded.
  const auto doubling = [](int levels) {
    QByteArray bytes("bplist00");
    std::vector<int> offsets;
    for (int k = 0; k < levels; ++k) {
      offsets.push_back(int(bytes.size()));
      // An array of two entries; the two bytes that follow are both the number of the next object.
      bytes += char(0xA2);
      bytes += char(k + 1);
      bytes += char(k + 1);
    }
    offsets.push_back(int(bytes.size()));
    bytes += char(0x09);  // true
    const int table = int(bytes.size());
    for (const int offset : offsets) bytes += char(offset);
    bytes += QByteArray(6, '\0');
    bytes += char(1);  // offset size
    bytes += char(1);  // reference size
    for (const quint64 v : {quint64(offsets.size()), quint64(0), quint64(table)}) {
      // The trailer's numbers are big-endian, so the highest byte goes first.
      for (int i = 7; i >= 0; --i) bytes += char((v >> (8 * i)) & 0xFF);
    }
    return bytes;
  };
  const auto small = PlistValue::fromData(doubling(3));
  PlistValue expected(true);
  // Built from the innermost value outwards; three rounds give 2 * 2 * 2 = 8 copies of true.
  // Sharing as such is allowed, so this small file has to read.
  for (int k = 0; k < 3; ++k) expected = PlistValue(Array{expected, expected});
  EXPECT_EQ(small, expected);
  // Expanding 2^40 values would exhaust memory, so the reader has to give up while it is still
  // counting.
  EXPECT_EQ(PlistValue::fromData(doubling(40)), std::nullopt);
}

TEST(PlistValue, NestingIsLimited) {
  EXPECT_EQ(PlistValue::fromData(nested(512).binaryData().value()), nested(512));
  // One level more than the depth above is already refused on writing, so the writer produces no
  // nesting that the reader would turn down.
  EXPECT_EQ(nested(513).binaryData(), std::nullopt);
  QByteArray deepXml("<plist>");
  // Far deeper than the limit, to show that the XML reader stops as well and does not run out of
  // stack.
  deepXml += QByteArray("<array>").repeated(2000) + QByteArray("</array>").repeated(2000) + "</plist>";
  EXPECT_EQ(PlistValue::fromData(deepXml), std::nullopt);
}

TEST(PlistValue, UnwritableDatesGiveNothing) {
  EXPECT_EQ(PlistValue(QDateTime()).binaryData(), std::nullopt);
  // One date that cannot be written makes the whole list unwritable; no partial file comes back.
  EXPECT_EQ(PlistValue(Array{1, QDateTime()}).binaryData(), std::nullopt);
  // This is a valid QDateTime, unlike the two above, yet too far ahead to be written; the year
  // 4001 in the round trip is not.
  EXPECT_EQ(PlistValue(utc(6000, 1, 1, 0, 0, 0)).binaryData(), std::nullopt);
}
