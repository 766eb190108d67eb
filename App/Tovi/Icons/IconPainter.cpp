/*
 * Strokes, fills and clears vector paths in black on a borrowed QPainter. The static helpers build
 * paths and the drawing methods consume them: line(), corners() and letterT() end in stroke(),
 * which like strokeDashed() goes through strokeWith(). Pen, brush and composition mode changes
 * made for one call are undone by save and restore. Clearing affects only what was drawn before
 * it, so the order of calls shapes the result.
 */
#include "Tovi/Icons/IconPainter.h"

#include <QPainterPathStroker>

namespace tovi {

namespace {

QColor black(qreal opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }

QPen roundPen(qreal width, qreal opacity) {
  return QPen(black(opacity), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

}  // namespace

IconPainter::IconPainter(QPainter& painter) : painter_(painter) {
  painter_.setRenderHint(QPainter::Antialiasing);
  painter_.setPen(roundPen(1.6, 1));
  painter_.setBrush(Qt::black);
}

void IconPainter::line(std::initializer_list<QPointF> points, qreal width, qreal opacity) {
  stroke(polyline(points), width, opacity);
}

void IconPainter::corners(qreal inset, qreal arm, qreal width) {
  const qreal lo = inset;
  // With inset 2 and arm 4.2, lo is 2 and hi is 16, so the legs along an edge end at 6.2 and 11.8.
  const qreal hi = designSize - inset;
  line({{lo, lo + arm}, {lo, lo}, {lo + arm, lo}}, width);
  line({{hi - arm, lo}, {hi, lo}, {hi, lo + arm}}, width);
  line({{lo, hi - arm}, {lo, hi}, {lo + arm, hi}}, width);
  line({{hi - arm, hi}, {hi, hi}, {hi, hi - arm}}, width);
}

void IconPainter::letterT(qreal x, qreal y, qreal h) {
  line({{x - h, y - h}, {x + h, y - h}}, 1.6);
  line({{x, y - h}, {x, y + h}}, 1.6);
}

void IconPainter::stroke(const QPainterPath& path, qreal width, qreal opacity) {
  strokeWith(path, roundPen(width, opacity));
}

void IconPainter::strokeDashed(const QPainterPath& path, qreal width) {
  QPen pen = roundPen(width, 1);
  // Qt counts dash lengths in pen widths.
  pen.setDashPattern({2.2 / width, 2.0 / width});
  pen.setDashOffset(0);
  strokeWith(path, pen);
}

void IconPainter::fill(const QPainterPath& path, qreal opacity) { painter_.fillPath(path, black(opacity)); }

void IconPainter::erase(const QPainterPath& path) {
  painter_.save();
  painter_.setCompositionMode(QPainter::CompositionMode_Clear);
  // The colour has no effect in Clear mode: covered pixels become transparent whatever it is.
  painter_.fillPath(path, Qt::black);
  painter_.restore();
}

void IconPainter::eraseStroke(const QPainterPath& path, qreal width) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  // The stroke's outline becomes an area to fill, so erase() can clear it like any other path.
  erase(stroker.createStroke(path));
}

void IconPainter::strokeWith(const QPainterPath& path, QPen pen) {
  painter_.save();
  painter_.setPen(pen);
  // Without this, drawPath() would also fill the path with the black brush set in the constructor.
  painter_.setBrush(Qt::NoBrush);
  painter_.drawPath(path);
  painter_.restore();
}

QPainterPath IconPainter::polyline(std::initializer_list<QPointF> points, bool closed) {
  QPainterPath path;
  for (const QPointF& p : points) {
    if (path.elementCount() == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  if (closed) path.closeSubpath();
  return path;
}

QPainterPath IconPainter::roundedRect(const QRectF& rect, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

QPainterPath IconPainter::ellipse(const QRectF& rect) {
  QPainterPath path;
  path.addEllipse(rect);
  return path;
}

}  // namespace tovi
