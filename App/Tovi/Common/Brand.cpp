#include "Tovi/Common/Brand.h"

#include "Tovi/Common/DrawnIconEngine.h"
#include "Tovi/Common/IconPainter.h"
#include "ToviKit/Model/RGBA.h"

namespace tovi::Brand {

namespace {

void draw(QPainter& painter, bool recording) {
  IconPainter p(painter);
  // The frame is inset 2.0 horizontally and 2.5 vertically; the drawing is symmetric
  // top to bottom, so the top-left origin draws the same picture.
  const qreal minX = 2, maxX = 16, minY = 2.5, maxY = 15.5, arm = 4.5, width = 1.7;
  QPainterPath brackets = IconPainter::polyline({{minX, minY + arm}, {minX, minY}, {minX + arm, minY}});
  brackets.addPath(IconPainter::polyline({{maxX, minY + arm}, {maxX, minY}, {maxX - arm, minY}}));
  brackets.addPath(IconPainter::polyline({{minX, maxY - arm}, {minX, maxY}, {minX + arm, maxY}}));
  brackets.addPath(IconPainter::polyline({{maxX, maxY - arm}, {maxX, maxY}, {maxX - arm, maxY}}));
  p.stroke(brackets, width);
  const qreal diameter = recording ? 6.8 : 4.2;
  p.fill(IconPainter::ellipse({9 - diameter / 2, 9 - diameter / 2, diameter, diameter}));
}

}  // namespace

QIcon menuBarImage(bool recording) {
  const auto drawing = [recording](QPainter& painter) { draw(painter, recording); };
  if (!recording) return DrawnIconEngine::icon(drawing, 18, QStringLiteral("menuBar"));
  return DrawnIconEngine::icon(drawing, 18, QStringLiteral("menuBarRecording"), RGBA::Red().qColor());
}

}  // namespace tovi::Brand
