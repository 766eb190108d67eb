#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <initializer_list>

namespace tovi {

// Drawing aids for our own line icons, in an 18 x 18 unit box (origin top left, y
// down). Everything is drawn in black; secondary parts use a reduced opacity, which is
// the only "colour" an icon has: whoever shows it tints the alpha.
class IconPainter {
 public:
  static constexpr qreal designSize = 18;

  // Sets black as the stroke and fill colour; the painter's transform decides the size.
  explicit IconPainter(QPainter& painter);

  // An open polyline, stroked with round caps and joins.
  void line(std::initializer_list<QPointF> points, qreal width, qreal opacity = 1);
  // The four corner brackets of the square (inset, inset)–(18 − inset, 18 − inset),
  // each leg `arm` long: the capture-frame motif.
  void corners(qreal inset, qreal arm, qreal width);
  // A letter T of half-size h centred at (x, y).
  void letterT(qreal x, qreal y, qreal h);

  void stroke(const QPainterPath& path, qreal width, qreal opacity = 1);
  // Dashes of 2.2 units with gaps of 2.0, phase 0.
  void strokeDashed(const QPainterPath& path, qreal width);
  void fill(const QPainterPath& path, qreal opacity = 1);
  // Clear what is under the path or under its stroke: cut-outs in filled shapes. Only
  // meaningful on an icon's own transparent layer.
  void erase(const QPainterPath& path);
  void eraseStroke(const QPainterPath& path, qreal width);

  static QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false);
  static QPainterPath roundedRect(const QRectF& rect, qreal radius);
  static QPainterPath ellipse(const QRectF& rect);

 private:
  void strokeWith(const QPainterPath& path, QPen pen);

  QPainter& painter_;
};

}  // namespace tovi
