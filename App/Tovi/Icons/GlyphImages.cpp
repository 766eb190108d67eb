/*
 * Wraps each glyph in a drawing function and passes it to DrawnIconEngine, either for an icon kept
 * in a static hash or for a fresh image in a given colour.
 */
#include "Tovi/Icons/GlyphImages.h"

#include <QHash>
#include <QLocale>

namespace tovi::GlyphImages {

QString cacheKey(Glyph glyph, qreal size) {
  QString number = QString::number(size, 'g', QLocale::FloatingPointShortest);
  // 18 prints as "18" and gets ".0"; 13.5 has its point already. Exponent, inf and nan forms stay
  // as they are.
  const bool plainInteger = !number.contains(u'.') && !number.contains(u'e') && !number.contains(u"inf") &&
                            !number.contains(u"nan");
  if (plainInteger) number += QStringLiteral(".0");
  return rawValue(glyph) + u'@' + number;
}

QIcon image(Glyph glyph, qreal size) {
  static QHash<QString, QIcon> cache;
  const QString key = cacheKey(glyph, size);
  auto found = cache.constFind(key);
  if (found != cache.constEnd()) return *found;
  QIcon icon = DrawnIconEngine::icon(drawing(glyph), size, key);
  cache.insert(key, icon);
  return icon;
}

QImage render(Glyph glyph, qreal size, qreal scale, const QColor& colour) {
  return DrawnIconEngine::render(drawing(glyph), size, scale, colour);
}

IconDrawing drawing(Glyph glyph) {
  return [glyph](QPainter& painter) { draw(glyph, painter); };
}

}  // namespace tovi::GlyphImages
