/*
 * Checks the text style value from its enum cases through its JSON form to the font it makes. The
 * font tests build a style, call makeFont and judge the result either by the PostScript name and
 * pixel size of the resolved face or by drawing a sample word and measuring its dark pixels. The
 * fallback tests hand makeFont a lookup function of their own, so a missing font can be played
 * without touching the installed ones. The expected face names hold as long as the test process
 * sees its pinned fonts.
 */
#include "ToviKit/Imaging/FontCatalog.h"
#include "ToviKit/Model/TextStyle.h"

#include <QFontInfo>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

using tovi::TextFont;
using tovi::TextStyle;
namespace FontCatalog = tovi::FontCatalog;
using Font = TextStyle::Font;
using Background = TextStyle::Background;
using Alignment = TextStyle::Alignment;

namespace {

// Sets just the three fields that choose a face; underline, strikethrough, background and
// alignment keep their defaults.
TextStyle styleOf(Font font, bool bold = false, bool italic = false) {
  TextStyle style;
  style.font = font;
  style.bold = bold;
  style.italic = italic;
  return style;
}

// A syntax error in the literal gives a null document and so an empty object, which then shows up
// as a failed TextStyle::fromJson and not as a parse error.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

// How many pixels a text in this font inks, and how wide its ink runs.
struct Ink {
  int pixels = 0;
  int width = 0;
};

// Draws one fixed word in black on white and scans each pixel, so two fonts can be compared by
// what they put on the page and not by their names.
Ink inkOf(const QFont& font) {
  QImage image(600, 120, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory; without the fill, leftover dark pixels would be
  // counted as ink.
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(10, 80), QStringLiteral("Hamburgefonts"));
  }
  Ink ink;
  // The bounds start crossed over, so the first dark pixel sets both. With no ink at all the width
  // comes out as -1 - 600 + 1 = -600, with a pixel count of 0.
  int left = image.width();
  int right = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Antialiased edges lighter than middle grey count as paper, which keeps soft outlines from
      // inflating the numbers.
      if (qGray(image.pixel(x, y)) >= 128) continue;
      ++ink.pixels;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  // Both bounds are columns that hold ink, hence the 1: ink in column 10 alone is 1 wide.
  ink.width = right - left + 1;
  return ink;
}

}  // namespace

TEST(TextStyle, CasesRawValuesAndTitlesInOrder) {
  EXPECT_EQ(tovi::allCases<Font>(),
            (std::vector<Font>{Font::classic, Font::strong, Font::serif, Font::typewriter, Font::hand}));
  QStringList raws;
  QStringList titles;
  for (Font font : tovi::allCases<Font>()) {
    raws << tovi::rawValue(font);
    titles << tovi::title(font);
    EXPECT_EQ(tovi::id(font), tovi::rawValue(font));
  }
  EXPECT_EQ(raws, (QStringList{"classic", "strong", "serif", "typewriter", "hand"}));
  EXPECT_EQ(titles, (QStringList{"Classic", "Strong", "Serif", "Typewriter", "Hand"}));
  EXPECT_EQ(tovi::rawValue(Background::translucent), QStringLiteral("translucent"));
  // Raw values are matched with their case, so "Center" names no alignment.
  EXPECT_EQ(tovi::fromRawValue<Alignment>(u"center"), Alignment::center);
  EXPECT_EQ(tovi::fromRawValue<Alignment>(u"Center"), std::nullopt);
}

// Each step is written out, so a case that is added, dropped or moved in one of the three enums
// breaks a line here.
TEST(TextStyle, NextCyclesThroughEveryCaseAndWraps) {
  EXPECT_EQ(tovi::next(Font::classic), Font::strong);
  EXPECT_EQ(tovi::next(Font::strong), Font::serif);
  EXPECT_EQ(tovi::next(Font::serif), Font::typewriter);
  EXPECT_EQ(tovi::next(Font::typewriter), Font::hand);
  EXPECT_EQ(tovi::next(Font::hand), Font::classic);
  EXPECT_EQ(tovi::next(Background::none), Background::glow);
  EXPECT_EQ(tovi::next(Background::glow), Background::solid);
  EXPECT_EQ(tovi::next(Background::solid), Background::translucent);
  EXPECT_EQ(tovi::next(Background::translucent), Background::none);
  EXPECT_EQ(tovi::next(Alignment::left), Alignment::center);
  EXPECT_EQ(tovi::next(Alignment::center), Alignment::right);
  EXPECT_EQ(tovi::next(Alignment::right), Alignment::left);
}

TEST(TextStyle, DefaultStyleEqualityAndHash) {
  const TextStyle plain;
  // The braces fill the fields in the order they are declared, so reordering the struct changes
  // what this literal and the others below mean.
  EXPECT_EQ(plain, (TextStyle{Font::classic, false, false, false, false, Background::none, Alignment::left}));
  TextStyle other = plain;
  other.strikethrough = true;
  EXPECT_NE(plain, other);
  EXPECT_EQ(qHash(plain), qHash(TextStyle{}));
  // Unequal values may share a hash in general; this holds for this pair and shows that
  // strikethrough takes part in the hash.
  EXPECT_NE(qHash(plain), qHash(other));
}

TEST(TextStyle, JsonRoundTripOfTheSevenKeys) {
  const QJsonObject json = parse(R"({"font": "hand", "bold": true, "italic": false, "underline": false,
      "strikethrough": false, "background": "glow", "alignment": "center"})");
  const auto style = TextStyle::fromJson(json);
  ASSERT_TRUE(style);
  EXPECT_EQ(*style, (TextStyle{Font::hand, true, false, false, false, Background::glow, Alignment::center}));
  EXPECT_EQ(style->toJson(), json);
  // QJsonObject returns its keys sorted, which is why the list is alphabetical and not in the
  // order of the struct.
  EXPECT_EQ(style->toJson().keys(),
            (QStringList{"alignment", "background", "bold", "font", "italic", "strikethrough", "underline"}));

  // Turns each of the four flags to the opposite of the first style, so both values of each have
  // gone through JSON.
  TextStyle every{Font::typewriter, false, true, true, true, Background::translucent, Alignment::right};
  EXPECT_EQ(TextStyle::fromJson(every.toJson()), every);
}

// Starts from an object that parses and breaks one thing at a time, so a failure points at a
// single key.
TEST(TextStyle, JsonFailsOnAnyMissingKeyWrongTypeOrUnknownCase) {
  const QJsonObject good = TextStyle{Font::hand, true, false, false, false, Background::glow, Alignment::center}.toJson();
  for (const QString& key : good.keys()) {
    QJsonObject missing = good;
    missing.remove(key);
    EXPECT_EQ(TextStyle::fromJson(missing), std::nullopt) << "without " << key.toStdString();
  }
  // The values are near misses: a raw value in the wrong case, a number where a flag belongs, a
  // null under a key that is present. None is converted to the expected type.
  const std::vector<std::pair<const char*, QJsonValue>> bad{
      {"font", QStringLiteral("script")},   {"font", QStringLiteral("Hand")}, {"font", 4},
      {"bold", QStringLiteral("true")},     {"italic", 1},                   {"underline", QJsonValue()},
      {"strikethrough", QJsonObject()},     {"background", QStringLiteral("blur")},
      {"alignment", QStringLiteral("justified")}, {"alignment", true},
  };
  for (const auto& [key, value] : bad) {
    QJsonObject json = good;
    // insert replaces the value already stored under the key, so the other six stay good.
    json.insert(QLatin1String(key), value);
    EXPECT_EQ(TextStyle::fromJson(json), std::nullopt) << key;
  }
  EXPECT_EQ(TextStyle::fromJson(QJsonObject()), std::nullopt);
  // Unknown extra keys do not matter.
  QJsonObject extra = good;
  extra.insert(QStringLiteral("size"), 12);
  EXPECT_TRUE(TextStyle::fromJson(extra));
}

// The faces of the font table, from the test process's pinned fonts.
TEST(TextStyle, FontTableResolvesToItsFaces) {
  // The face is the expected PostScript name, the pixels the expected size when 20 is asked for.
  // The handwriting rows expect 25, which is 20 * 1.25.
  struct Row {
    Font font;
    bool bold;
    const char* face;
    int pixels;
  };
  const std::vector<Row> rows{
      {Font::classic, false, "Inter-SemiBold", 20},     {Font::classic, true, "Inter-ExtraBold", 20},
      {Font::strong, false, "Inter-Black", 20},         {Font::strong, true, "Inter-Black", 20},
      {Font::serif, false, "DejaVuSerif", 20},          {Font::serif, true, "DejaVuSerif-Bold", 20},
      {Font::typewriter, false, "DejaVuSansMono", 20},  {Font::typewriter, true, "DejaVuSansMono-Bold", 20},
      {Font::hand, false, "Caveat-SemiBold", 25},       {Font::hand, true, "Caveat-Bold", 25},
  };
  for (const Row& row : rows) {
    const TextFont font = styleOf(row.font, row.bold).makeFont(20);
    SCOPED_TRACE(tovi::rawValue(row.font).toStdString() + (row.bold ? " bold" : ""));
    EXPECT_EQ(FontCatalog::postScriptName(font.font), QLatin1String(row.face));
    // QFontInfo reports the font that was really matched, while QFont would repeat the request.
    EXPECT_EQ(QFontInfo(font.font).pixelSize(), row.pixels);
    EXPECT_EQ(font.slant, 0);
  }
  // Strong has the same black face for both weights, so bold shows as a wider stretch instead.
  EXPECT_EQ(styleOf(Font::strong, true).makeFont(20).font.stretch(), QFont::Expanded);
  EXPECT_EQ(styleOf(Font::strong).makeFont(20).font.stretch(), QFont::AnyStretch);
  EXPECT_TRUE(QFontInfo(styleOf(Font::typewriter).makeFont(20).font).fixedPitch());
  // Underline, strikethrough, background and alignment play no part.
  EXPECT_EQ((TextStyle{Font::serif, false, false, true, true, Background::solid, Alignment::right}.makeFont(20)),
            styleOf(Font::serif).makeFont(20));
}

TEST(TextStyle, BoldIsAVisiblyDifferentFaceInEveryFamily) {
  for (Font family : tovi::allCases<Font>()) {
    SCOPED_TRACE(tovi::rawValue(family).toStdString());
    const Ink regular = inkOf(styleOf(family).makeFont(40).font);
    const Ink bold = inkOf(styleOf(family, true).makeFont(40).font);
    if (family == Font::strong) {
      // Black either way; bold widens it.
      EXPECT_GT(bold.width, regular.width * 1.15);
    } else {
      EXPECT_GT(bold.pixels, regular.pixels * 1.08);
    }
  }
  // Every family looks different from the others.
  std::vector<Ink> inks;
  for (Font family : tovi::allCases<Font>()) inks.push_back(inkOf(styleOf(family).makeFont(40).font));
  for (size_t i = 0; i < inks.size(); ++i) {
    for (size_t j = i + 1; j < inks.size(); ++j) {
      // A difference in either measure is enough, since two families may well agree in one of
      // them.
      EXPECT_TRUE(inks[i].pixels != inks[j].pixels || inks[i].width != inks[j].width) << i << " " << j;
    }
  }
}

TEST(TextStyle, ItalicUsesRealItalicFacesElseTheSyntheticSlant) {
  struct Row {
    Font font;
    bool bold;
    const char* face;
    double slant;
  };
  // A slant of 0 goes with a face that is itself italic or oblique; 0.22 goes with the upright
  // face.
  const std::vector<Row> rows{
      {Font::classic, false, "Inter-SemiBoldItalic", 0},
      {Font::classic, true, "Inter-ExtraBoldItalic", 0},
      // Strong is always slanted synthetically, though Inter has a black italic.
      {Font::strong, false, "Inter-Black", 0.22},
      {Font::strong, true, "Inter-Black", 0.22},
      {Font::serif, false, "DejaVuSerif-Italic", 0},
      {Font::typewriter, true, "DejaVuSansMono-BoldOblique", 0},
      // The handwriting family has no italic faces.
      {Font::hand, false, "Caveat-SemiBold", 0.22},
      {Font::hand, true, "Caveat-Bold", 0.22},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(tovi::rawValue(row.font).toStdString() + (row.bold ? " bold" : ""));
    const TextFont font = styleOf(row.font, row.bold, true).makeFont(20);
    EXPECT_EQ(FontCatalog::postScriptName(font.font), QLatin1String(row.face));
    EXPECT_DOUBLE_EQ(font.slant, row.slant);
    // A synthetic slant never comes on top of the engine's own oblique.
    if (row.slant != 0) {
      // An italic request on a family without italic faces would make Qt slant the glyphs itself,
      // and the text would lean twice.
      EXPECT_FALSE(font.font.italic());
    }
  }
}

// Follows the chain for a size of 20: the first choice is asked at 25, the second at 22, and when
// both are missing the interface family is used at the plain 20.
TEST(TextStyle, MissingHandwritingFontFallsBack) {
  std::vector<std::pair<QString, double>> asked;
  const auto nothing = [&](const QString& name, double size) -> std::optional<QFont> {
    asked.emplace_back(name, size);
    return std::nullopt;
  };
  const TextFont plain = styleOf(Font::hand).makeFont(20, nothing);
  EXPECT_EQ(asked, (std::vector<std::pair<QString, double>>{{"Caveat-Regular", 25}, {"Noteworthy-Light", 22}}));
  EXPECT_EQ(FontCatalog::postScriptName(plain.font), QStringLiteral("Inter-Medium"));
  EXPECT_EQ(QFontInfo(plain.font).pixelSize(), 20);

  // The lookup appends to the list it captured by reference, so the first run has to be cleared
  // away.
  asked.clear();
  const TextFont bold = styleOf(Font::hand, true).makeFont(20, nothing);
  // The weight changes the name of the second choice, while the first is asked for by its regular
  // name either way.
  EXPECT_EQ(asked, (std::vector<std::pair<QString, double>>{{"Caveat-Regular", 25}, {"Noteworthy-Bold", 22}}));
  EXPECT_EQ(FontCatalog::postScriptName(bold.font), QStringLiteral("Inter-Bold"));

  // The second choice at 1.1 times the size, when it exists.
  const auto secondOnly = [](const QString& name, double size) -> std::optional<QFont> {
    if (name == QLatin1String("Noteworthy-Light")) return FontCatalog::fontWithPostScriptName("DejaVuSerif", size);
    return std::nullopt;
  };
  const TextFont second = styleOf(Font::hand).makeFont(20, secondOnly);
  EXPECT_EQ(FontCatalog::postScriptName(second.font), QStringLiteral("DejaVuSerif"));
  // The size is 20 * 1.1 = 22, so a second choice that is found keeps its enlargement.
  EXPECT_EQ(QFontInfo(second.font).pixelSize(), 22);
}

TEST(TextStyle, HandWithoutAFaceForTheWeightUsesThePlainFace) {
  // A stand-in family with 400 and 700 faces only: 560 has no face of its own.
  const auto standIn = [](const QString& name, double size) -> std::optional<QFont> {
    if (name == QLatin1String("Caveat-Regular")) return FontCatalog::fontWithPostScriptName("DejaVuSans", size);
    return std::nullopt;
  };
  EXPECT_EQ(FontCatalog::postScriptName(styleOf(Font::hand).makeFont(20, standIn).font), QStringLiteral("DejaVuSans"));
  // The lookup returned the same regular face as above, so the bold one comes from makeFont
  // applying the weight afterwards.
  EXPECT_EQ(FontCatalog::postScriptName(styleOf(Font::hand, true).makeFont(20, standIn).font),
            QStringLiteral("DejaVuSans-Bold"));
}
