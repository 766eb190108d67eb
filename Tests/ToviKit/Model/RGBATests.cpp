/*
 * Covers colour conversion, the choice of dark or light text, and the stored forms of colours and
 * capture kinds. Colour components are kept as given, even outside 0 to 1, and are clamped only
 * when the hex string is written. Reading back is strict in both types: an incomplete colour or an
 * unknown name gives no value.
 */
#include "ToviKit/Model/CaptureKind.h"
#include "ToviKit/Model/RGBA.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using tovi::CaptureKind;
using tovi::RGBA;

TEST(RGBA, HexStringClampsAndRoundsHalvesAwayFromZero) {
  // 1.2 is clamped to FF and -0.1 to 00, while 0.5 * 255 = 127.5 rounds up to 128, or 80 in hex.
  // Alpha is not written.
  EXPECT_EQ(RGBA(1.2, -0.1, 0.5, 0.3).hexString(), QStringLiteral("#FF0080"));
  EXPECT_EQ(RGBA::Black().hexString(), QStringLiteral("#1C1C1E"));
  EXPECT_EQ(RGBA(0.5 / 255, 1.49 / 255, 254.5 / 255, 1).hexString(), QStringLiteral("#0101FF"));
  EXPECT_EQ(RGBA(0xABCDEF, 1).hexString(), QStringLiteral("#ABCDEF"));
}

TEST(RGBA, NamedColoursAndHexInit) {
  EXPECT_EQ(RGBA(0xFF3B30, 1), RGBA::Red());
  EXPECT_EQ(RGBA(0x12FF3B30, 1), RGBA::Red());  // the top byte is ignored
  EXPECT_EQ(RGBA::Red(), RGBA(1, 59 / 255.0, 48 / 255.0, 1));
  // The order counts as well as the colours, since the palette is compared by index.
  const std::vector<QString> hexes{QStringLiteral("#FF3B30"), QStringLiteral("#FF9500"),
                                   QStringLiteral("#FFCC00"), QStringLiteral("#34C759"),
                                   QStringLiteral("#0A84FF"), QStringLiteral("#AF52DE"),
                                   QStringLiteral("#1C1C1E"), QStringLiteral("#FFFFFF")};
  // Must stop the test on a mismatch, because the loop indexes both lists.
  ASSERT_EQ(RGBA::palette().size(), hexes.size());
  for (size_t i = 0; i < hexes.size(); ++i) {
    EXPECT_EQ(RGBA::palette()[i].hexString(), hexes[i]);
    EXPECT_EQ(RGBA::palette()[i].alpha, 1);
  }
  EXPECT_EQ(RGBA::Blue().withAlpha(0.25), RGBA(RGBA::Blue().red, RGBA::Blue().green, RGBA::Blue().blue, 0.25));
}

TEST(RGBA, PrefersDarkTextAboveLuminanceThreshold) {
  EXPECT_TRUE(RGBA::White().prefersDarkText());
  EXPECT_TRUE(RGBA::Yellow().prefersDarkText());
  EXPECT_FALSE(RGBA::Black().prefersDarkText());
  EXPECT_FALSE(RGBA::Blue().prefersDarkText());
  // Alpha plays no part.
  EXPECT_TRUE(RGBA(1, 1, 1, 0).prefersDarkText());
  // The comparison is strict: a grey whose luminance is exactly 0.45 gives false.
  const double c = std::pow(0.45, 1 / 2.4) * 1.055 - 0.055;
  // c undoes the sRGB curve for 0.45. With three equal channels the weights add up to 1, so the
  // luminance is that of a single channel.
  const RGBA grey(c, c, c, 1);
  EXPECT_NEAR(grey.luminance(), 0.45, 1e-12);
  // Rounding can land on either side of 0.45, so the expected answer is taken from the computed
  // luminance.
  EXPECT_EQ(grey.prefersDarkText(), grey.luminance() > 0.45);
  EXPECT_FALSE(RGBA(0.03928, 0.03928, 0.03928, 1).prefersDarkText());
  // At the cut itself the linear branch applies: the channel is divided by 12.92, then weighted by
  // red's 0.2126.
  EXPECT_DOUBLE_EQ(RGBA(0.03928, 0, 0, 1).luminance(), 0.2126 * 0.03928 / 12.92);
}

TEST(RGBA, JsonNeedsAllFourKeys) {
  const RGBA colour(0.1, 0.2, 0.3, 0.4);
  EXPECT_EQ(RGBA::fromJson(colour.toJson()), colour);
  const auto parse = [](const char* text) {
    return RGBA::fromJson(QJsonDocument::fromJson(QByteArray(text)).object());
  };
  // Out-of-range components pass through JSON unchanged.
  EXPECT_EQ(parse(R"({"red":2,"green":-1,"blue":0.5,"alpha":1})"), RGBA(2, -1, 0.5, 1));
  EXPECT_EQ(parse(R"({"red":1,"green":1,"blue":1})"), std::nullopt);
  EXPECT_EQ(parse(R"({"red":"1","green":1,"blue":1,"alpha":1})"), std::nullopt);
}

TEST(CaptureKind, RawValuesRoundTrip) {
  const auto cases = tovi::allCases<CaptureKind>();
  ASSERT_EQ(cases.size(), 7u);
  // Going through every case means a new kind is tested for its raw name without a new line here.
  for (CaptureKind kind : cases) EXPECT_EQ(tovi::fromRawValue<CaptureKind>(tovi::rawValue(kind)), kind);
  EXPECT_EQ(tovi::fromRawValue<CaptureKind>(u"gif"), CaptureKind::gif);
  EXPECT_TRUE(tovi::isVideo(CaptureKind::gif));
  EXPECT_TRUE(tovi::isVideo(CaptureKind::recording));
  EXPECT_FALSE(tovi::isVideo(CaptureKind::scrolling));
  // Names are matched with their case.
  EXPECT_EQ(tovi::fromRawValue<CaptureKind>(u"GIF"), std::nullopt);
  EXPECT_EQ(tovi::fromRawValue<CaptureKind>(u""), std::nullopt);
  // The first and last entries pin the order in which the kinds are listed.
  EXPECT_EQ(tovi::rawValue(cases.front()), QStringLiteral("area"));
  EXPECT_EQ(tovi::rawValue(cases.back()), QStringLiteral("gif"));
}
