/*
 * Paints one glyph, rendered anew at the current device pixel ratio and colour on each paint
 * event, centred in a widget of fixed size.
 */
#include "Tovi/Icons/GlyphView.h"

#include "Tovi/Icons/GlyphImages.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tovi {

// Infinity counts as 0 too, not as the largest size.
GlyphView::GlyphView(Glyph glyph, qreal size, QWidget* parent)
    : QWidget(parent),
      glyph_(glyph),
      size_(std::isfinite(size) ? std::clamp<qreal>(size, 0, DrawnIconEngine::maxPixels) : 0) {
  setFixedSize(sizeHint());
}

void GlyphView::setGlyph(Glyph glyph) {
  if (glyph == glyph_) return;
  glyph_ = glyph;
  update();
}

void GlyphView::setColor(std::optional<QColor> color) {
  color_ = color;
  update();
}

QSize GlyphView::sizeHint() const {
  // Rounds up so a fractional size fits: 13.5 gives a side of 14, and painting leaves 0.25 on each
  // side.
  const int side = int(std::ceil(size_));
  return {side, side};
}

void GlyphView::paintEvent(QPaintEvent*) {
  const QColor colour =
      color_.value_or(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  const QImage image = GlyphImages::render(glyph_, size_, devicePixelRatioF(), colour);
  QPainter painter(this);
  const QPointF origin((width() - size_) / 2, (height() - size_) / 2);
  painter.drawImage(origin, image);
}

}  // namespace tovi
