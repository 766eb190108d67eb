#pragma once

#include "ToviKit/Imaging/TextFont.h"
#include "ToviKit/Model/RawValue.h"

#include <QFont>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>

#include <functional>
#include <optional>

namespace tovi {

// The look of a text annotation: font family, emphasis, what is drawn behind the text
// and the alignment of its lines. Stored in documents and preferences as JSON.
struct TextStyle {
  enum class Font { classic, strong, serif, typewriter, hand };
  enum class Background { none, glow, solid, translucent };
  enum class Alignment { left, center, right };

  // Finds an installed face by PostScript name at a size in pixels.
  using FontLookup = std::function<std::optional<QFont>(const QString& postScriptName, double size)>;

  // The handwriting face the application bundles and registers at launch.
  static constexpr QLatin1String handFontName{"Caveat-Regular"};

  Font font = Font::classic;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  Background background = Background::none;
  Alignment alignment = Alignment::left;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;

  // The concrete font at `size` pixels. Underline, strikethrough, background and
  // alignment play no part. Never fails: missing faces fall back to others.
  TextFont makeFont(double size) const;
  // The same, finding faces by PostScript name through `lookup`.
  TextFont makeFont(double size, const FontLookup& lookup) const;

  // An object with the seven keys "font", "bold", "italic", "underline",
  // "strikethrough", "background" and "alignment".
  QJsonObject toJson() const;
  // Nothing when a key is missing, holds the wrong type or names no case.
  static std::optional<TextStyle> fromJson(const QJsonObject& json);
};

size_t qHash(const TextStyle& style, size_t seed = 0);

// The localised display name of a font family.
QString title(TextStyle::Font font);
// The identifier of a font family in lists: its raw value.
inline QString id(TextStyle::Font font) { return rawValue(font); }

// The following case in declaration order; the last wraps to the first.
TextStyle::Font next(TextStyle::Font font);
TextStyle::Background next(TextStyle::Background background);
TextStyle::Alignment next(TextStyle::Alignment alignment);

template <>
struct RawValues<TextStyle::Font> {
  static constexpr std::array<std::pair<TextStyle::Font, std::string_view>, 5> table{{
      {TextStyle::Font::classic, "classic"},
      {TextStyle::Font::strong, "strong"},
      {TextStyle::Font::serif, "serif"},
      {TextStyle::Font::typewriter, "typewriter"},
      {TextStyle::Font::hand, "hand"},
  }};
};

template <>
struct RawValues<TextStyle::Background> {
  static constexpr std::array<std::pair<TextStyle::Background, std::string_view>, 4> table{{
      {TextStyle::Background::none, "none"},
      {TextStyle::Background::glow, "glow"},
      {TextStyle::Background::solid, "solid"},
      {TextStyle::Background::translucent, "translucent"},
  }};
};

template <>
struct RawValues<TextStyle::Alignment> {
  static constexpr std::array<std::pair<TextStyle::Alignment, std::string_view>, 3> table{{
      {TextStyle::Alignment::left, "left"},
      {TextStyle::Alignment::center, "center"},
      {TextStyle::Alignment::right, "right"},
  }};
};

}  // namespace tovi
