#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tovi {

// The one colour type of documents, styles and settings: sRGB components in 0...1,
// stored unclamped. The named colours are statics with capitalised names, since the
// component fields already take red, green and blue.
struct RGBA {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  RGBA() = default;
  RGBA(double r, double g, double b, double a) : red(r), green(g), blue(b), alpha(a) {}
  // From 0xRRGGBB; the top byte is ignored.
  RGBA(std::uint32_t hex, double alpha);

  friend bool operator==(const RGBA&, const RGBA&) = default;

  static const RGBA& Red();
  static const RGBA& Orange();
  static const RGBA& Yellow();
  static const RGBA& Green();
  static const RGBA& Blue();
  static const RGBA& Purple();
  static const RGBA& Black();
  static const RGBA& White();
  // The swatches of the toolbars and demo scenes, in display order.
  static const std::vector<RGBA>& palette();

  RGBA withAlpha(double a) const { return {red, green, blue, a}; }
  QColor qColor() const;
  // WCAG relative luminance of the colour channels; alpha plays no part.
  double luminance() const;
  // Dark text and marks read better on this colour.
  bool prefersDarkText() const { return luminance() > 0.45; }
  // "#RRGGBB" of the clamped colour channels.
  QString hexString() const;

  QJsonObject toJson() const;
  // Nothing unless all four keys hold numbers.
  static std::optional<RGBA> fromJson(const QJsonObject& json);
};

}  // namespace tovi
