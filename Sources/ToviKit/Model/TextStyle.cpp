/*
 * Turns a text style into a drawable font, stores it as JSON, hashes it and steps through its
 * choices. makeFont() first picks a face from the font and bold settings, then handles italics as
 * a separate step, returning the face with a slant that is 0 unless the lean has to be synthetic.
 * toJson() and fromJson() share the key constants below, and reading is all or nothing.
 */
#include "ToviKit/Model/TextStyle.h"

#include "ToviKit/Imaging/FontCatalog.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QJsonValue>

namespace tovi {

namespace {

using FontCatalog::Weight;
using FontCatalog::Width;

// Steps by table position, so the RawValues order decides the cycle. The modulo wraps the last
// case to the first, and a value absent from the table also leads to the first.
template <typename E>
E following(E value) {
  const auto& table = RawValues<E>::table;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].first == value) return table[(i + 1) % table.size()].first;
  }
  return table.front().first;
}

// Tries the named hand font, then a fallback family, then the system font, which cannot fail to
// give a face. Each has its own size factor: a size of 20 asks for 25, 22 and 20 in turn.
QFont handFont(double size, bool bold, const TextStyle::FontLookup& lookup) {
  if (const auto hand = lookup(TextStyle::handFontName, 1.25 * size)) {
    // The bundled family ships static faces in place of a weight axis; the face nearest
    // the axis value serves it, else the plain face.
    return FontCatalog::withFaceWeight(*hand, bold ? 700 : 560).value_or(*hand);
  }
  const QString fallback = bold ? QStringLiteral("Noteworthy-Bold") : QStringLiteral("Noteworthy-Light");
  if (const auto other = lookup(fallback, 1.1 * size)) return *other;
  return FontCatalog::systemFont(size, bold ? Weight::bold : Weight::medium);
}

// A missing key, a value that is no string and an unknown name all end as nothing.
template <typename E>
std::optional<E> enumValue(const QJsonObject& json, QLatin1String key) {
  const QJsonValue value = json.value(key);
  if (!value.isString()) return std::nullopt;
  return fromRawValue<E>(value.toString());
}

// toBool() alone would read a missing key as false, so the kind is tested first.
std::optional<bool> boolValue(const QJsonObject& json, QLatin1String key) {
  const QJsonValue value = json.value(key);
  if (!value.isBool()) return std::nullopt;
  return value.toBool();
}

// Changing a key makes fromJson() reject styles stored under the old one.
const QLatin1String fontKey{"font"};
const QLatin1String boldKey{"bold"};
const QLatin1String italicKey{"italic"};
const QLatin1String underlineKey{"underline"};
const QLatin1String strikethroughKey{"strikethrough"};
const QLatin1String backgroundKey{"background"};
const QLatin1String alignmentKey{"alignment"};

}  // namespace

TextFont TextStyle::makeFont(double size) const { return makeFont(size, FontCatalog::fontWithPostScriptName); }

// The lookup serves only the hand font; the other cases ask FontCatalog directly.
TextFont TextStyle::makeFont(double size, const FontLookup& lookup) const {
  QFont face;
  switch (font) {
    case Font::classic:
      face = FontCatalog::systemFont(size, bold ? Weight::heavy : Weight::semibold);
      break;
    case Font::strong:
      // The weight is black either way, so bold shows as a wider face instead.
      face = FontCatalog::systemFont(size, Weight::black, bold ? Width::expanded : Width::standard);
      break;
    case Font::serif: {
      const Weight weight = bold ? Weight::bold : Weight::medium;
      face = FontCatalog::serifSystemFont(size, weight).value_or(FontCatalog::systemFont(size, weight));
      break;
    }
    case Font::typewriter:
      face = FontCatalog::monospacedSystemFont(size, bold ? Weight::bold : Weight::regular);
      break;
    case Font::hand:
      face = handFont(size, bold, lookup);
      break;
  }
  if (!italic) return {face, 0};
  // Strong text always leans by the same synthetic slant, whatever faces exist.
  if (font != Font::strong) {
    // A real italic face already leans, so its slant is 0. Without one, control falls through to
    // the upright face with the synthetic slant.
    if (const auto italicFace = FontCatalog::italicCopy(face)) return {*italicFace, 0};
  }
  return {face, FontCatalog::syntheticSlant};
}

QJsonObject TextStyle::toJson() const {
  return {{fontKey, rawValue(font)},
          {boldKey, bold},
          {italicKey, italic},
          {underlineKey, underline},
          {strikethroughKey, strikethrough},
          {backgroundKey, rawValue(background)},
          {alignmentKey, rawValue(alignment)}};
}

std::optional<TextStyle> TextStyle::fromJson(const QJsonObject& json) {
  const auto font = enumValue<Font>(json, fontKey);
  const auto bold = boolValue(json, boldKey);
  const auto italic = boolValue(json, italicKey);
  const auto underline = boolValue(json, underlineKey);
  const auto strikethrough = boolValue(json, strikethroughKey);
  const auto background = enumValue<Background>(json, backgroundKey);
  const auto alignment = enumValue<Alignment>(json, alignmentKey);
  if (!font || !bold || !italic || !underline || !strikethrough || !background || !alignment) {
    return std::nullopt;
  }
  // Values are matched by position, and four in a row are bools, so a swapped pair would still
  // compile.
  return TextStyle{*font, *bold, *italic, *underline, *strikethrough, *background, *alignment};
}

size_t qHash(const TextStyle& style, size_t seed) {
  // Takes in the same seven fields that the JSON holds, with the enumerations cast to int.
  return qHashMulti(seed, int(style.font), style.bold, style.italic, style.underline, style.strikethrough,
                    int(style.background), int(style.alignment));
}

// Each literal stands inside its own translate() call because Qt's lupdate collects strings from
// the source text.
QString title(TextStyle::Font font) {
  switch (font) {
    case TextStyle::Font::classic: return QCoreApplication::translate("TextStyle", "Classic");
    case TextStyle::Font::strong: return QCoreApplication::translate("TextStyle", "Strong");
    case TextStyle::Font::serif: return QCoreApplication::translate("TextStyle", "Serif");
    case TextStyle::Font::typewriter: return QCoreApplication::translate("TextStyle", "Typewriter");
    case TextStyle::Font::hand: return QCoreApplication::translate("TextStyle", "Hand");
  }
  return {};
}

// Repeated calls visit every case in the table and come back to the start.
TextStyle::Font next(TextStyle::Font font) { return following(font); }
TextStyle::Background next(TextStyle::Background background) { return following(background); }
TextStyle::Alignment next(TextStyle::Alignment alignment) { return following(alignment); }

}  // namespace tovi
