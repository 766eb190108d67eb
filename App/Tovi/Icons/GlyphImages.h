#pragma once

#include "Tovi/Icons/DrawnIconEngine.h"
#include "Tovi/Icons/Glyph.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace tovi {

// Glyphs as icons of a given point size, for menus, toolbars and buttons. Each (glyph,
// size) icon is made once and kept for the life of the process; it draws its vectors at
// whatever scale it is shown, so nothing is stored per scale. GUI thread only.
namespace GlyphImages {

// The cache key: the raw value, "@" and the size in the shortest decimal form of a
// double that still shows it is one ("18.0", "13.5").
QString cacheKey(Glyph glyph, qreal size);

// The template icon of the glyph at `size` points (only its alpha counts; it is tinted
// with the palette's text colour). The same key gives the same icon (equal cacheKey()).
QIcon image(Glyph glyph, qreal size);

// The glyph as a size x size point image at `scale` device pixels per point, in `colour`.
QImage render(Glyph glyph, qreal size, qreal scale, const QColor& colour = Qt::black);

// The glyph's drawing, for a DrawnIconEngine.
IconDrawing drawing(Glyph glyph);

}  // namespace GlyphImages

}  // namespace tovi
