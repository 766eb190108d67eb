#pragma once

#include <QFont>

namespace tovi {

// A concrete font for laying out and drawing text: the face, sized in pixels, and the
// synthetic slant its glyphs are drawn with when no real italic face serves.
struct TextFont {
  QFont font;
  // How far a glyph point moves right per pixel above the baseline (0 = upright).
  double slant = 0;

  friend bool operator==(const TextFont&, const TextFont&) = default;
};

}  // namespace tovi
