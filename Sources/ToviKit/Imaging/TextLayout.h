#pragma once

#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/RGBA.h"
#include "ToviKit/Model/Size.h"
#include "ToviKit/Model/TextStyle.h"

#include <QString>

#include <optional>

class QPainter;

// Measures and draws a block of text in a text style: one line per line of the text
// (lines break only at the text's own line breaks), the style's alignment within the
// block, and per-line boxes, underline and strikethrough bars. Sizes are in pixels.
// An empty text is laid out as a single blank.
namespace tovi::TextLayout {

// The padding of the per-line boxes of solid and translucent text: (0.32, 0.1) x fontSize.
Size highlightPadding(double fontSize);

// The block size: the widest line's ink advance (trailing white space left out) and
// the lines' total height, as (ceil(w) + 2, ceil(max(h, 1.2 x fontSize))).
Size size(const QString& text, double fontSize, const TextStyle& style);

// Draws the block with its top-left corner at `at`. Boxes are drawn only when `fill`
// is given and the style's background is solid or translucent. The painter's state is
// left as it was.
void draw(QPainter& painter, const QString& text, Point at, double fontSize, const RGBA& color,
          const TextStyle& style, const std::optional<RGBA>& fill);

}  // namespace tovi::TextLayout
