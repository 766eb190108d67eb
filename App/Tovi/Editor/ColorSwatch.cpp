/*
 * Paints the swatch on top of the button base class, which supplies the checked state that decides
 * whether the ring is drawn.
 */
#include "Tovi/Editor/ColorSwatch.h"

#include "Tovi/Widgets/SettingsStyle.h"

#include <QPainter>

namespace tovi {

namespace {

constexpr qreal ringGap = 3;
constexpr qreal ringWidth = 2.5;

}  // namespace

// The ring's room is part of the widget: a side of 20 gives a 26 by 26 button.
ColorSwatch::ColorSwatch(RGBA colour, qreal side, const QString& toolTip, QWidget* parent)
    : PaintedButton({int(side + 2 * ringGap), int(side + 2 * ringGap)}, toolTip, parent),
      colour_(colour),
      side_(side) {}

void ColorSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF circle(ringGap, ringGap, side_, side_);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour_.qColor());
  painter.drawEllipse(circle);
  painter.setBrush(Qt::NoBrush);
  // Insetting by half the 1 wide stroke keeps this outline inside the dot.
  painter.setPen(QPen(SettingsStyle::primary(*this, 0.25), 1));
  painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
  if (isChecked()) {
    painter.setPen(QPen(SettingsStyle::accent(*this), ringWidth));
    const qreal inset = ringWidth / 2;
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
  }
}

}  // namespace tovi
