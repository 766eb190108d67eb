/*
 * Builds each glyph from a few strokes and fills, given to IconPainter as coordinates in the
 * 18-unit box centred on (9, 9). The switch selects the parts, and they are painted in the order
 * written, so later parts lie over earlier ones. Nothing is kept between calls. The switch has no
 * default, so a compiler can warn when a new Glyph value has no case.
 */
#include "Tovi/Icons/Glyph.h"

#include "Tovi/Icons/IconPainter.h"

namespace tovi {

namespace {

using P = IconPainter;

// Two curves meet at (9, 9). The control points on either side, (7.5, 6) and (10.5, 12), lie on
// one line through it, so the join has no kink; move one and the other must follow.
QPainterPath penCurve() {
  QPainterPath path({2.5, 13.5});
  path.cubicTo({4, 6}, {7.5, 6}, {9, 9});
  path.cubicTo({10.5, 12}, {14, 12}, {15.5, 4.5});
  return path;
}

void drawPen(IconPainter& p) { p.stroke(penCurve(), 1.8); }

}  // namespace

void draw(Glyph glyph, QPainter& painter) {
  IconPainter p(painter);
  switch (glyph) {
    case Glyph::select:
      p.strokeDashed(P::roundedRect({2.5, 2.5, 11, 11}, 2), 1.4);
      p.fill(P::roundedRect({11, 11, 5, 5}, 1.2));
      break;
    case Glyph::arrow:
      // Seven outline points filled as one shape: the tip is (15.6, 2.4), and the first and last
      // points form the narrow tail.
      p.fill(P::polyline(
          {{2.6, 15.9}, {10.6, 6.6}, {8.4, 5}, {15.6, 2.4}, {13.2, 9.4}, {11.6, 7.5}, {3.9, 16.9}}, true));
      break;
    case Glyph::line:
      p.line({{4, 14}, {14, 4}}, 1.6);
      // The end dots are centred on the line's ends by starting half their diameter earlier: 4 -
      // 1.8 = 2.2 and 14 - 1.8 = 12.2.
      p.fill(P::ellipse({2.2, 12.2, 3.6, 3.6}));
      p.fill(P::ellipse({12.2, 2.2, 3.6, 3.6}));
      break;
    case Glyph::rectangle:
      p.stroke(P::roundedRect({2.5, 4.5, 13, 9}, 2.2), 1.6);
      break;
    case Glyph::ellipse:
      p.stroke(P::ellipse({2, 4.5, 14, 9}), 1.6);
      break;
    case Glyph::text:
      p.letterT(8, 9, 5);
      p.line({{15, 9}, {15, 15}}, 1.3);
      break;
    case Glyph::highlighter:
      p.fill(P::roundedRect({1.5, 6.5, 15, 6}, 1), 0.4);
      p.line({{4, 9.5}, {14, 9.5}}, 1.4);
      break;
    case Glyph::pen:
      drawPen(p);
      break;
    case Glyph::smartPen:
      drawPen(p);
      // These two dots are all that tells smartPen from pen, since both draw the same curve.
      p.fill(P::ellipse({13.4, 12.4, 2.2, 2.2}));
      p.fill(P::ellipse({11.1, 14.6, 1.4, 1.4}), 0.7);
      break;
    case Glyph::counter:
      p.stroke(P::ellipse({2.5, 2.5, 13, 13}), 1.6);
      p.line({{7.4, 7}, {9.2, 5.6}, {9.2, 12.4}}, 1.5);
      break;
    case Glyph::blur:
      // Three discs 7.2 wide, 4 apart, overlap by 3.2 and fade from left to right.
      p.fill(P::ellipse({1.4, 5.4, 7.2, 7.2}));
      p.fill(P::ellipse({5.4, 5.4, 7.2, 7.2}), 0.55);
      p.fill(P::ellipse({9.4, 5.4, 7.2, 7.2}), 0.3);
      break;
    case Glyph::pixelate: {
      // Tiles 4 wide start every 4.5, leaving gaps of 0.5 and equal margins of 2.5 on both sides.
      const qreal at[] = {2.5, 7, 11.5};
      for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
          // An even sum gives a checkerboard: the corners and the centre are strong, the four
          // tiles between them weak.
          const bool strong = (row + column) % 2 == 0;
          p.fill(P::roundedRect({at[column], at[row], 4, 4}, 0.8), strong ? 1 : 0.4);
        }
      }
      break;
    }
    case Glyph::magnifier:
      p.stroke(P::ellipse({2.5, 2.5, 13, 13}), 1.6);
      p.line({{9, 6}, {9, 12}}, 1.5);
      p.line({{6, 9}, {12, 9}}, 1.5);
      break;
    case Glyph::spotlight: {
      QPainterPath frame = P::roundedRect({1.5, 1.5, 15, 15}, 3);
      frame.addEllipse(QRectF(5, 5, 8, 8));
      // A point in the circle lies inside both outlines, so the odd-even rule leaves it unpainted
      // as a hole. The winding rule would fill it if both outlines ran the same way.
      frame.setFillRule(Qt::OddEvenFill);
      p.fill(frame, 0.5);
      p.stroke(P::ellipse({5, 5, 8, 8}), 1.2);
      break;
    }
    case Glyph::crop: {
      p.corners(2, 4, 1.6);
      QPainterPath square;
      square.addRect(6, 6, 6, 6);
      p.strokeDashed(square, 1.1);
      break;
    }
    case Glyph::area:
      p.corners(2, 4.2, 1.6);
      p.fill(P::ellipse({7.4, 7.4, 3.2, 3.2}));
      break;
    case Glyph::window:
      p.stroke(P::roundedRect({2, 3.5, 14, 11}, 2.2), 1.6);
      p.line({{2.4, 7}, {15.6, 7}}, 1.3);
      // The two dots sit in the title strip, between the frame's top at 3.5 and the divider at 7.
      p.fill(P::ellipse({3.8, 4.55, 1.5, 1.5}));
      p.fill(P::ellipse({6.05, 4.55, 1.5, 1.5}));
      break;
    case Glyph::screen:
      p.stroke(P::roundedRect({2, 3, 14, 9.5}, 1.8), 1.6);
      p.line({{9, 12.5}, {9, 15}}, 1.6);
      p.line({{6, 15.2}, {12, 15.2}}, 1.6);
      break;
    case Glyph::previous: {
      p.corners(2, 4.2, 1.6);
      // From 200° to 470° with the angle rising in the y-down box; Qt's angles turn the
      // other way, hence the negated start and sweep.
      QPainterPath arc;
      const QRectF circle(9 - 3.4, 9 - 3.4, 6.8, 6.8);
      // Moves to the arc's start, about (5.8, 7.8), first; arcTo alone would join it to the path's
      // origin with a straight line.
      arc.arcMoveTo(circle, -200);
      arc.arcTo(circle, -200, -270);
      p.stroke(arc, 1.4);
      // The arrowhead sits at the start of the arc, not at its end, so the turn reads as going
      // back.
      p.line({{4.9, 6.9}, {5.8, 9.4}, {8, 8.6}}, 1.3);
      break;
    }
    case Glyph::allInOne:
      // Squares of 5.5 at 2.5 and 10 leave a gap of 2 and end at 15.5, the same margin as at the
      // start.
      for (const QPointF& at : {QPointF(2.5, 2.5), QPointF(10, 2.5), QPointF(2.5, 10), QPointF(10, 10)}) {
        p.stroke(P::roundedRect({at, QSizeF(5.5, 5.5)}, 1.4), 1.4);
      }
      break;
    case Glyph::scrolling:
      p.stroke(P::roundedRect({4.5, 1.5, 9, 15}, 2.2), 1.6);
      p.line({{6.8, 6.5}, {9, 8.7}, {11.2, 6.5}}, 1.4);
      p.line({{6.8, 10.3}, {9, 12.5}, {11.2, 10.3}}, 1.4);
      break;
    case Glyph::captureText:
      p.corners(2, 4.2, 1.6);
      p.letterT(9, 9.3, 3.2);
      break;
    case Glyph::timer:
      p.stroke(P::ellipse({3, 4, 12, 12}), 1.6);
      // Both hands start at the dial's centre, (9, 10), which is one unit below the box's centre
      // to make room for the knob on top.
      p.line({{9, 10}, {9, 7}}, 1.5);
      p.line({{9, 10}, {11.2, 11.2}}, 1.5);
      p.line({{7.5, 2}, {10.5, 2}}, 1.5);
      break;
    case Glyph::record:
      p.corners(2, 4.2, 1.6);
      // Differs from area mainly by its dot, 6.4 wide against 3.2.
      p.fill(P::ellipse({5.8, 5.8, 6.4, 6.4}));
      break;
    case Glyph::gif:
      p.stroke(P::roundedRect({2, 4, 14, 10}, 2), 1.6);
      for (qreal x : {4.5, 7.5, 10.5, 13.5}) {
        // x is the hole's centre, hence the 0.7 taken off, but y is its top: both rows stay 1.6
        // away from the frame's edges at 4 and 14.
        for (qreal y : {5.6, 11.0}) p.fill(P::roundedRect({x - 0.7, y, 1.4, 1.4}, 0.3));
      }
      break;
    case Glyph::history:
      p.stroke(P::roundedRect({2, 7, 14, 9}, 2), 1.6);
      p.line({{3.8, 4.4}, {14.2, 4.4}}, 1.4);
      p.line({{5.6, 1.9}, {12.4, 1.9}}, 1.3, 0.5);
      break;
    case Glyph::pin:
      p.fill(P::ellipse({5.4, 2.4, 7.2, 7.2}));
      // Starts at 9.5, just inside the head that ends at 9.6, so no gap shows between them.
      p.line({{9, 9.5}, {9, 16}}, 1.7);
      break;
    case Glyph::copy:
      // The back sheet goes first; neither sheet is filled, so both outlines show where they
      // cross.
      p.stroke(P::roundedRect({6, 2, 10, 10}, 2.2), 1.4, 0.55);
      p.stroke(P::roundedRect({2, 6, 10, 10}, 2.2), 1.6);
      break;
    case Glyph::save:
      p.line({{9, 2.5}, {9, 11}}, 1.6);
      p.line({{5.8, 8}, {9, 11.2}, {12.2, 8}}, 1.6);
      p.line({{3, 11.5}, {3, 15}, {15, 15}, {15, 11.5}}, 1.6);
      break;
    case Glyph::close:
      p.line({{5, 5}, {13, 13}}, 1.8);
      p.line({{13, 5}, {5, 13}}, 1.8);
      break;
    case Glyph::more:
      // Dots 3 wide every 4.5 span 3 to 15, centred in the box.
      for (qreal x : {3.0, 7.5, 12.0}) p.fill(P::ellipse({x, 7.5, 3, 3}));
      break;
    case Glyph::trim:
      p.line({{5.5, 3}, {3, 3}, {3, 15}, {5.5, 15}}, 1.6);
      p.line({{12.5, 3}, {15, 3}, {15, 15}, {12.5, 15}}, 1.6);
      p.line({{7, 9}, {11, 9}}, 1.3);
      break;
    case Glyph::redact:
      // A radius of 4.5, half the height of 9, rounds the ends into half circles.
      p.stroke(P::roundedRect({1.5, 4.5, 15, 9}, 4.5), 1.6);
      p.fill(P::roundedRect({3.6, 7.4, 3.2, 3.2}, 0), 0.45);
      p.fill(P::roundedRect({7.4, 7.4, 3.2, 3.2}, 0));
      p.fill(P::roundedRect({11.2, 7.4, 3.2, 3.2}, 0), 0.45);
      break;
    case Glyph::share:
      p.line({{9, 2.5}, {9, 10.5}}, 1.6);
      p.line({{6, 5.5}, {9, 2.5}, {12, 5.5}}, 1.6);
      p.stroke(P::roundedRect({3.5, 8, 11, 8}, 2), 1.4);
      break;
    case Glyph::backdrop:
      p.fill(P::roundedRect({1.5, 2.5, 15, 13}, 3), 0.35);
      // The inner frame shares the backdrop's centre, (9, 9), so the border is even on opposite
      // sides.
      p.stroke(P::roundedRect({5, 5.5, 8, 7}, 1.5), 1.4);
      break;
  }
}

}  // namespace tovi
