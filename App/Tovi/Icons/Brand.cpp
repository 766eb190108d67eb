/*
 * Draws the two marks in the same 18-unit box and hands them to DrawnIconEngine, which runs the
 * drawing again for each size. The menu bar mark is only a shape that the engine colours
 * afterwards, while the application icon sets its own pens and brushes and keeps those colours.
 */
#include "Tovi/Icons/Brand.h"

#include "Tovi/Icons/DrawnIconEngine.h"
#include "Tovi/Icons/IconPainter.h"
#include "ToviKit/Model/RGBA.h"

#include <QLinearGradient>

namespace tovi::Brand {

namespace {

void draw(QPainter& painter, bool recording) {
  IconPainter p(painter);
  // The frame is inset 2.0 horizontally and 2.5 vertically; the drawing is symmetric
  // top to bottom, so the top-left origin draws the same picture.
  const qreal minX = 2, maxX = 16, minY = 2.5, maxY = 15.5, arm = 4.5, width = 1.7;
  // Each bracket is an open path of three points; this one runs (2, 7), (2, 2.5), (6.5, 2.5). All
  // four share one path, so one stroke draws them.
  QPainterPath brackets = IconPainter::polyline({{minX, minY + arm}, {minX, minY}, {minX + arm, minY}});
  brackets.addPath(IconPainter::polyline({{maxX, minY + arm}, {maxX, minY}, {maxX - arm, minY}}));
  brackets.addPath(IconPainter::polyline({{minX, maxY - arm}, {minX, maxY}, {minX + arm, maxY}}));
  brackets.addPath(IconPainter::polyline({{maxX, maxY - arm}, {maxX, maxY}, {maxX - arm, maxY}}));
  p.stroke(brackets, width);
  const qreal diameter = recording ? 6.8 : 4.2;
  // Half the diameter is taken off 9 to keep the dot centred: its box starts at 6.9 for 4.2 and at
  // 5.6 for 6.8.
  p.fill(IconPainter::ellipse({9 - diameter / 2, 9 - diameter / 2, diameter, diameter}));
}

}  // namespace

void drawApplicationIcon(QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // A tile of 16 units, lit from above: sky blue fading to indigo.
  QLinearGradient light(QPointF(9, 1), QPointF(9, 17));
  light.setColorAt(0, QColor(76, 150, 255));
  light.setColorAt(1, QColor(70, 60, 210));
  painter.setBrush(light);
  painter.drawPath(IconPainter::roundedRect({1, 1, 16, 16}, 3.6));
  // The capture frame in white, bold enough to read at 16 pixels.
  const qreal lo = 4.5, hi = 13.5, arm = 3, width = 1.5;
  QPainterPath brackets = IconPainter::polyline({{lo, lo + arm}, {lo, lo}, {lo + arm, lo}});
  brackets.addPath(IconPainter::polyline({{hi - arm, lo}, {hi, lo}, {hi, lo + arm}}));
  brackets.addPath(IconPainter::polyline({{lo, hi - arm}, {lo, hi}, {lo + arm, hi}}));
  brackets.addPath(IconPainter::polyline({{hi - arm, hi}, {hi, hi}, {hi, hi - arm}}));
  // Without this the gradient brush would also fill the open brackets, as triangles.
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(brackets);
  // The pen would widen the dot from a radius of 1.6 to 2.35.
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QPointF(9, 9), 1.6, 1.6);
  painter.restore();
}

QIcon applicationIcon() {
  return DrawnIconEngine::fullColourIcon(drawApplicationIcon, {16, 22, 24, 32, 48, 64, 128},
                                         QStringLiteral("org.pictavo.Pictavo"));
}

QImage applicationImage(int side) {
  // At scale 1 a point is a pixel, so the side is the pixel size.
  return DrawnIconEngine::render(drawApplicationIcon, side, 1, std::nullopt);
}

QIcon menuBarImage(bool recording) {
  // The flag is captured by value because the engine runs the drawing after this function has
  // returned.
  const auto drawing = [recording](QPainter& painter) { draw(painter, recording); };
  if (!recording) return DrawnIconEngine::icon(drawing, 18, QStringLiteral("menuBar"));
  // Passing a colour gives the engine fixed ink, so the palette does not tint this icon.
  return DrawnIconEngine::icon(drawing, 18, QStringLiteral("menuBarRecording"), RGBA::Red().qColor());
}

}  // namespace tovi::Brand
