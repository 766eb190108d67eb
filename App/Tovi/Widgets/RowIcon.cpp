/*
 * Draws a tinted square with a white mark on it. A glyph gets a child widget that paints itself; a
 * symbol is drawn by the square's own paintEvent, and mark() tells the cases apart.
 */
#include "Tovi/Widgets/RowIcon.h"

#include "Tovi/Icons/GlyphView.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Widgets/SettingsStyle.h"

#include <QLinearGradient>
#include <QPainter>

namespace tovi {

namespace {

constexpr qreal radius = 7;
constexpr qreal glyphSize = 16;
// A symbol at 13-point text size fills about 15 points.
constexpr qreal symbolSize = 15;

QColor withOpacity(QColor colour, qreal opacity) {
  colour.setAlphaF(float(opacity));
  return colour;
}

}  // namespace

// A symbol that comes with a glyph is dropped, so at most one of glyphView_ and symbol_ is set.
RowIcon::RowIcon(std::optional<Glyph> glyph, std::optional<QString> symbol, QColor tint, QWidget* parent)
    : QWidget(parent), symbol_(glyph ? std::nullopt : std::move(symbol)), tint_(tint) {
  setFixedSize(side, side);
  if (glyph) {
    glyphView_ = new GlyphView(*glyph, glyphSize, this);
    glyphView_->setColor(QColor(Qt::white));
    glyphView_->adjustSize();
    glyphView_->move((side - glyphView_->width()) / 2, (side - glyphView_->height()) / 2);
  }
}

// A symbol that SymbolIcon does not contain counts as no mark, so paintEvent reads symbol_ only
// when it is set.
RowIcon::Mark RowIcon::mark() const {
  if (glyphView_) return Mark::glyph;
  return symbol_ && SymbolIcon::contains(*symbol_) ? Mark::symbol : Mark::none;
}

void RowIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 0, side);
  fill.setColorAt(0, withOpacity(tint_, 0.95));
  fill.setColorAt(1, withOpacity(tint_, 0.75));
  painter.fillPath(SettingsStyle::rounded(QRectF(rect()), radius), fill);
  if (mark() != Mark::symbol) return;
  const QImage image = SymbolIcon::render(*symbol_, symbolSize, devicePixelRatioF(), Qt::white);
  // Centres the symbol: (28 - 15) / 2 leaves 6.5 points on each side.
  const qreal offset = (side - symbolSize) / 2;
  painter.drawImage(QRectF(offset, offset, symbolSize, symbolSize), image);
}

}  // namespace tovi
