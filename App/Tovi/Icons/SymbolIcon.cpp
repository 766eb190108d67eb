/*
 * Draws a fixed set of named symbols as vectors and serves them as drawings, icons or images. A
 * static table pairs each name with a function that paints through an IconPainter in its 18 x 18
 * box; the helpers before the table build shapes that several symbols share. A request goes
 * through find() to the table entry, drawing() wraps the entry's function for a QPainter, and
 * image() and render() pass that to DrawnIconEngine. Filled symbols are mostly painted solid first
 * and then have details erased, so the order of calls inside an entry matters. An unknown name
 * gives an empty result at every public entry point.
 */
#include "Tovi/Icons/SymbolIcon.h"

#include "Tovi/Icons/IconPainter.h"

#include <QHash>
#include <QLocale>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace tovi::SymbolIcon {

namespace {

using P = IconPainter;

// Radians in one degree: multiply to get radians, divide to get degrees back, as arcArrow() does.
constexpr qreal degrees = std::numbers::pi / 180;

QPainterPath circle(qreal cx, qreal cy, qreal r) { return P::ellipse({cx - r, cy - r, 2 * r, 2 * r}); }

// Angles as Qt counts them: degrees counter-clockwise on screen from three o'clock.
QPointF onCircle(qreal cx, qreal cy, qreal r, qreal angle) {
  // The sine is subtracted because y grows downwards: angle 90 gives (cx, cy - r), the top of the
  // circle.
  return {cx + r * std::cos(angle * degrees), cy - r * std::sin(angle * degrees)};
}

QPainterPath arc(qreal cx, qreal cy, qreal r, qreal start, qreal sweep) {
  const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
  QPainterPath path;
  // Starting the path on the arc itself keeps arcTo() from first drawing a line from the origin to
  // it. A positive sweep runs counter-clockwise, a negative one clockwise.
  path.arcMoveTo(box, start);
  path.arcTo(box, start, sweep);
  return path;
}

// An open arrow head whose tip is at `tip`, pointing along `direction` (degrees on
// screen, y down: 0 right, 90 down).
void arrowHead(IconPainter& p, QPointF tip, qreal direction, qreal length, qreal width) {
  // Adding 180 turns back from the tip, and the turn of 42 either way opens the head. For
  // direction 0 the legs lie at 138 and 222 degrees, both to the left of the tip.
  const auto leg = [&](qreal turn) {
    const qreal a = (direction + 180 + turn) * degrees;
    return tip + QPointF(length * std::cos(a), length * std::sin(a));
  };
  p.line({leg(-42), tip, leg(42)}, width);
}

// An arc with an arrow head where it ends.
void arcArrow(IconPainter& p, qreal cx, qreal cy, qreal r, qreal start, qreal sweep, qreal width) {
  p.stroke(arc(cx, cy, r, start, sweep), width);
  const qreal end = (start + sweep) * degrees;
  // The direction is the circle's tangent at the end point. With y down, a point moving
  // counter-clockwise heads along (-sin, -cos), and clockwise along (sin, cos). A sweep from 160
  // by -125 ends at 35, where atan2(cos 35, sin 35) gives 55 degrees: right and down.
  const qreal direction =
      sweep > 0 ? std::atan2(-std::cos(end), -std::sin(end)) : std::atan2(std::cos(end), std::sin(end));
  arrowHead(p, onCircle(cx, cy, r, start + sweep), direction / degrees, 3.2, width);
}

// Maps x to 18 - x and leaves y alone, so 4.5 becomes 13.5.
QPainterPath mirrored(const QPainterPath& path) {
  return QTransform(-1, 0, 0, 1, P::designSize, 0).map(path);
}

// A linear transform applied about the point (cx, cy).
QTransform about(qreal cx, qreal cy, const QTransform& linear) {
  // Qt applies the left factor of a product first: the point moves to the origin, the linear part
  // acts there, and the last translation moves it back. Another order would shift the shape as
  // well.
  return QTransform::fromTranslate(-cx, -cy) * linear * QTransform::fromTranslate(cx, cy);
}

// Scales about the centre of the box so the shape stays centred: with 0.62, (4.5, 5.5) goes to
// (6.21, 6.83).
QTransform shrink(qreal factor) { return about(9, 9, QTransform::fromScale(factor, factor)); }

// A rounded filled shape: its fill plus a stroke with round joins.
void fillRounded(IconPainter& p, const QPainterPath& path, qreal rounding) {
  // The stroke runs along the edge, so the shape also grows by half of `rounding` on each side.
  // Callers' coordinates must leave room for that: 1.6 adds 0.8.
  p.fill(path);
  p.stroke(path, rounding);
}

const QPainterPath& slash() {
  static const QPainterPath path = P::polyline({{3, 2.5}, {15.5, 15.5}});
  return path;
}

// The slashed form of a symbol: the slash with a clear margin cut round it.
void slashed(IconPainter& p) {
  // Call this after the symbol's other parts, since it cuts through what is already there. The cut
  // comes before the slash, or it would remove the slash too. The widths leave (3.6 - 1.6) / 2 = 1
  // unit clear on each side.
  p.eraseStroke(slash(), 3.6);
  p.stroke(slash(), 1.6);
}

// The path begins at the arrow's tip. The arc's circle has its centre at (11, 9.5) and radius 4,
// so it starts exactly where the line ends, at (11, 5.5), and runs clockwise down the right side
// to (11, 13.5).
QPainterPath uturnBackward() {
  QPainterPath path({4.5, 5.5});
  path.lineTo(11, 5.5);
  path.arcTo(QRectF(7, 5.5, 8, 8), 90, -180);
  path.lineTo(7, 13.5);
  return path;
}

// The factor scales the path and the head's length but not the pen: `width` is the final stroke
// width, so a small arrow can keep a readable line.
void drawUturnBackward(IconPainter& p, qreal factor, qreal width) {
  const QTransform t = shrink(factor);
  p.stroke(t.map(uturnBackward()), width);
  arrowHead(p, t.map(QPointF(4.5, 5.5)), 180, 3.6 * factor, width);
}

QPainterPath photoFrame(const QRectF& rect) { return P::roundedRect(rect, 2); }

// The offset moves the ridge to suit a frame placed elsewhere; its base lies at 13.2 + dy.
QPainterPath mountains(qreal dx, qreal dy) {
  return P::polyline({{2.6 + dx, 13.2 + dy},
                      {6.2 + dx, 9.3 + dy},
                      {8.8 + dx, 11.8 + dy},
                      {10.6 + dx, 10.1 + dy},
                      {13.4 + dx, 13.2 + dy}});
}

// Only the ridge and the disc follow dx and dy. The frame is placed by its own rectangle, so a
// caller that moves one has to adjust the other.
void drawPhoto(IconPainter& p, const QRectF& frame, qreal dx, qreal dy) {
  p.stroke(photoFrame(frame), 1.5);
  p.stroke(mountains(dx, dy), 1.3);
  p.fill(circle(10.4 + dx, 6.6 + dy, 1.3));
}

void drawPhotoStack(IconPainter& p, bool filled) {
  // The back card goes first, at reduced opacity, so that the front card can then be cut out of
  // it.
  p.stroke(P::roundedRect({4.5, 1.5, 12, 10}, 2), 1.3, 0.55);
  const QRectF front(1.5, 5, 12, 11);
  if (filled) {
    // Clearing 1.2 units beyond the front card leaves a gap between the two cards. The outline
    // form needs no such margin and clears only the card's own area, so the back card does not
    // show through.
    p.erase(photoFrame(front.adjusted(-1.2, -1.2, 1.2, 1.2)));
    p.fill(photoFrame(front));
    p.eraseStroke(mountains(-1, 2.3), 1.3);
    // The same disc position drawPhoto() gets from the offset (-1, 2.3): 10.4 - 1 = 9.4 and 6.6 +
    // 2.3 = 8.9.
    p.erase(circle(9.4, 8.9, 1.3));
  } else {
    p.erase(photoFrame(front));
    drawPhoto(p, front, -1, 2.3);
  }
}

QPainterPath clipboardBoard() { return P::roundedRect({3, 3, 12, 13.5}, 2); }
QPainterPath clipboardClip() { return P::roundedRect({6, 1.5, 6, 3.2}, 1); }
QPainterPath clipboardLines() {
  QPainterPath path = P::polyline({{6, 8.5}, {12, 8.5}});
  path.addPath(P::polyline({{6, 11.8}, {10.5, 11.8}}));
  return path;
}

void drawClipboard(IconPainter& p, bool filled) {
  if (filled) {
    p.fill(clipboardBoard());
    p.eraseStroke(clipboardLines(), 1.4);
    // One unit larger than the clip on each side, which leaves a clear band between clip and
    // board.
    p.erase(P::roundedRect({5, 0.5, 8, 5.2}, 1.6));
  } else {
    p.stroke(clipboardBoard(), 1.4);
    p.stroke(clipboardLines(), 1.3);
    p.erase(clipboardClip());
  }
  // The clip comes last in both forms because the erasing before it covers its area.
  p.fill(clipboardClip());
}

// Shaft and head are two subpaths of one path, so a caller can stroke, move or erase the whole
// arrow at once. The head's arms run back at 45 degrees: with bottom 12.6 and spread 3.2 they end
// at (5.8, 9.4) and (12.2, 9.4).
QPainterPath downArrow(qreal top, qreal bottom, qreal spread) {
  QPainterPath path = P::polyline({{9, top}, {9, bottom}});
  path.addPath(P::polyline({{9 - spread, bottom - spread}, {9, bottom}, {9 + spread, bottom - spread}}));
  return path;
}

QPainterPath checkmark(QPointF a, QPointF b, QPointF c) { return P::polyline({a, b, c}); }

QPainterPath keyboardBody() { return P::roundedRect({1.5, 4.5, 15, 9}, 2); }

QPainterPath keyboardKeys() {
  QPainterPath keys;
  // The loop values are key centres, and each key is a 1.5 unit square around one. Keys must not
  // overlap: a QPainterPath fills by the odd-even rule by default, which would leave a shared part
  // empty.
  for (qreal y : {6.6, 9.0}) {
    for (qreal x : {4.5, 7.5, 10.5, 13.5}) keys.addRoundedRect(x - 0.75, y - 0.75, 1.5, 1.5, 0.3, 0.3);
  }
  keys.addRoundedRect(6, 11, 6, 1.4, 0.6, 0.6);
  return keys;
}

// The radius is half the width of 6, which makes both ends full half circles.
QPainterPath micCapsule() { return P::roundedRect({6, 1.5, 6, 9.5}, 3); }

void drawMicStand(IconPainter& p) {
  // The arc's circle has its centre at (9, 8) and radius 5.5. From the left end at (3.5, 8) it
  // runs through the bottom at (9, 13.5), where the upright line takes over, to the right end at
  // (14.5, 8).
  QPainterPath holder({3.5, 8});
  holder.arcTo(QRectF(3.5, 2.5, 11, 11), 180, 180);
  p.stroke(holder, 1.5);
  p.line({{9, 13.5}, {9, 16.2}}, 1.5);
  p.line({{6, 16.2}, {12, 16.2}}, 1.5);
}

QPainterPath speakerBody() {
  return P::polyline({{1.5, 6.5}, {4.5, 6.5}, {8, 3.5}, {8, 14.5}, {4.5, 11.5}, {1.5, 11.5}}, true);
}

// The tip is the outline's (0, 0). Scaling happens before the move, so (x, y) is where the tip
// lands whatever the factor is.
QPainterPath cursor(qreal x, qreal y, qreal factor) {
  return (QTransform::fromScale(factor, factor) * QTransform::fromTranslate(x, y))
      .map(P::polyline({{0, 0}, {0, 13}, {3.3, 9.8}, {5.6, 14.5}, {7.6, 13.6}, {5.4, 9}, {9.8, 9}}, true));
}

QPainterPath folderShape() {
  QPainterPath path({1.5, 14.5});
  path.lineTo(1.5, 4.5);
  // Each rounded corner is a quadratic curve whose control point is the square corner itself, here
  // (1.5, 3), starting and ending 1.5 units away from it.
  path.quadTo(1.5, 3, 3, 3);
  path.lineTo(6.8, 3);
  path.lineTo(8.5, 5);
  path.lineTo(15, 5);
  path.quadTo(16.5, 5, 16.5, 6.5);
  path.lineTo(16.5, 14.5);
  path.quadTo(16.5, 16, 15, 16);
  path.lineTo(3, 16);
  path.quadTo(1.5, 16, 1.5, 14.5);
  path.closeSubpath();
  return path;
}

// The last point, (8.3, 10.2), is the inner notch; both paperplane symbols start their fold line
// there.
QPainterPath paperplaneShape() { return P::polyline({{1.5, 8.5}, {16.5, 2}, {11, 16}, {8.3, 10.2}}, true); }

void drawTextLines(IconPainter& p, qreal align /* 0 left, 0.5 centre, 1 right */) {
  const qreal lengths[] = {13, 8.5, 13, 6.5};
  qreal y = 4;
  for (qreal length : lengths) {
    // The text block spans x from 2.5 to 15.5, and `align` is the share of a line's spare width
    // put on its left. The 8.5 unit line has 4.5 to spare, so it starts at 2.5, 4.75 or 7 for 0,
    // 0.5 and 1.
    const qreal x = 2.5 + (13 - length) * align;
    p.line({{x, y}, {x + length, y}}, 1.5);
    y += 3.3;
  }
}

// The name is a view, so it must refer to text that outlives the table, as string literals do. A
// plain function pointer accepts only lambdas without captures, so an entry can hold no state of
// its own.
struct Entry {
  std::string_view name;
  void (*draw)(IconPainter&);
};

// Sorted by name.
const std::vector<Entry>& table() {
  // Built on the first call and constant from then on, so pointers to entries stay valid for later
  // callers.
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> e{
        {"arrow.counterclockwise",
         [](IconPainter& p) {
           // The arc starts at the top, (9, 3.7), and runs clockwise for 300 degrees, leaving a
           // gap of 60 at the upper left. The head sits at the arc's start and points left into
           // that gap, so the arrow reads counter-clockwise.
           p.stroke(arc(9, 9.5, 5.8, 90, -300), 1.6);
           arrowHead(p, {8.6, 3.7}, 180, 3, 1.6);
         }},
        {"arrow.down.circle",
         [](IconPainter& p) {
           p.stroke(circle(9, 9, 7), 1.6);
           p.stroke(downArrow(5, 12.6, 3.2), 1.6);
         }},
        {"arrow.down.circle.fill",
         [](IconPainter& p) {
           p.fill(circle(9, 9, 7.6));
           // The arrow is cut out of the disc, so the background shows through it; the fill has to
           // come first.
           p.eraseStroke(downArrow(5, 12.6, 3.2), 1.8);
         }},
        {"arrow.down.doc",
         [](IconPainter& p) {
           p.stroke(P::polyline({{4, 1.5}, {10.5, 1.5}, {14.5, 5.5}, {14.5, 16.5}, {4, 16.5}}, true), 1.4);
           p.line({{10.5, 1.5}, {10.5, 5.5}, {14.5, 5.5}}, 1.2);
           QPainterPath arrow = downArrow(7, 13.6, 2.4);
           // The shared arrow is centred on x = 9, while the sheet spans 4 to 14.5 with its middle
           // at 9.25, hence the small shift.
           p.stroke(QTransform::fromTranslate(0.2, 0).map(arrow), 1.5);
         }},
        {"arrow.down.right.and.arrow.up.left",
         [](IconPainter& p) {
           p.line({{2.5, 2.5}, {7.5, 7.5}}, 1.6);
           p.line({{7.5, 3.9}, {7.5, 7.5}, {3.9, 7.5}}, 1.6);
           p.line({{15.5, 15.5}, {10.5, 10.5}}, 1.6);
           p.line({{10.5, 14.1}, {10.5, 10.5}, {14.1, 10.5}}, 1.6);
         }},
        {"arrow.triangle.2.circlepath",
         [](IconPainter& p) {
           // The two arcs start half a turn apart, at 160 and -20 degrees, and each covers 125
           // degrees clockwise. That leaves gaps of 55 degrees for the heads.
           arcArrow(p, 9, 9, 5.8, 160, -125, 1.6);
           arcArrow(p, 9, 9, 5.8, -20, -125, 1.6);
         }},
        {"arrow.uturn.backward", [](IconPainter& p) { drawUturnBackward(p, 1, 1.6); }},
        {"arrow.uturn.backward.circle",
         [](IconPainter& p) {
           p.stroke(circle(9, 9, 7.3), 1.5);
           drawUturnBackward(p, 0.62, 1.4);
         }},
        {"arrow.uturn.forward",
         [](IconPainter& p) {
           p.stroke(mirrored(uturnBackward()), 1.6);
           // The mirrored path has its tip at 18 - 4.5 = 13.5. The head is not part of that path,
           // so it is placed and pointed right separately.
           arrowHead(p, {13.5, 5.5}, 0, 3.6, 1.6);
         }},
        {"bell.badge",
         [](IconPainter& p) {
           QPainterPath bell({3.5, 13});
           bell.cubicTo(4.8, 11.5, 4.8, 10, 4.8, 8.2);
           bell.cubicTo(4.8, 5, 6.5, 3.2, 9, 3.2);
           bell.cubicTo(11.5, 3.2, 13.2, 5, 13.2, 8.2);
           bell.cubicTo(13.2, 10, 13.2, 11.5, 14.5, 13);
           // Closing the path draws the straight lower rim from (14.5, 13) back to (3.5, 13).
           bell.closeSubpath();
           p.stroke(bell, 1.5);
           p.line({{7.5, 15.3}, {10.5, 15.3}}, 1.6);
           // Removes the part of the bell around the badge. With radius 4 cleared and 2.6 filled,
           // a ring of 1.4 units stays clear.
           p.erase(circle(14, 4, 4));
           p.fill(circle(14, 4, 2.6));
         }},
        {"bold",
         [](IconPainter& p) {
           QPainterPath b({5, 15});
           b.lineTo(5, 3);
           b.lineTo(9.3, 3);
           b.arcTo(QRectF(6.3, 3, 6, 6), 90, -180);
           b.lineTo(5, 9);
           // The upper bowl has already drawn the middle bar back to the stem, so the path jumps
           // to the bar's right end and starts the lower bowl from there, 0.5 further right than
           // the upper one.
           b.moveTo(9.3, 9);
           b.lineTo(9.8, 9);
           b.arcTo(QRectF(6.8, 9, 6, 6), 90, -180);
           b.lineTo(5, 15);
           p.stroke(b, 2.2);
         }},
        {"checkmark",
         [](IconPainter& p) {
           p.line({{3.5, 9.5}, {7.2, 13.2}, {14.5, 4.5}}, 2);
         }},
        {"checkmark.circle.fill",
         [](IconPainter& p) {
           p.fill(circle(9, 9, 7.6));
           p.eraseStroke(checkmark({5.3, 9.3}, {7.9, 11.9}, {12.8, 6.2}), 1.8);
         }},
        {"checkmark.seal.fill",
         [](IconPainter& p) {
           QPainterPath seal;
           for (int i = 0; i < 24; ++i) {
             // Points every 15 degrees alternate between radius 8.1 and 6.9, giving twelve tips
             // round the full turn. The number of points must stay even, or two outer points would
             // meet where the outline closes.
             const QPointF point = onCircle(9, 9, i % 2 == 0 ? 8.1 : 6.9, i * 15);
             if (i == 0)
               seal.moveTo(point);
             else
               seal.lineTo(point);
           }
           seal.closeSubpath();
           fillRounded(p, seal, 0.8);
           p.eraseStroke(checkmark({5.6, 9.2}, {8, 11.6}, {12.5, 6.6}), 1.8);
         }},
        {"checkmark.shield.fill",
         [](IconPainter& p) {
           QPainterPath shield({9, 1.5});
           shield.lineTo(15.5, 4);
           shield.lineTo(15.5, 8.5);
           shield.cubicTo(15.5, 12.5, 12.5, 15.2, 9, 16.5);
           shield.cubicTo(5.5, 15.2, 2.5, 12.5, 2.5, 8.5);
           shield.lineTo(2.5, 4);
           shield.closeSubpath();
           fillRounded(p, shield, 1);
           p.eraseStroke(checkmark({5.8, 8.8}, {8.2, 11.2}, {12.4, 6.4}), 1.7);
         }},
        {"command",
         [](IconPainter& p) {
           p.line({{6.5, 4.5}, {6.5, 13.5}}, 1.4);
           p.line({{11.5, 4.5}, {11.5, 13.5}}, 1.4);
           p.line({{4.5, 6.5}, {13.5, 6.5}}, 1.4);
           p.line({{4.5, 11.5}, {13.5, 11.5}}, 1.4);
           // Each circle of radius 2 touches the bars at their ends: the one at (4.5, 4.5) reaches
           // x = 6.5 and y = 6.5, exactly where a vertical and a horizontal bar begin.
           for (qreal x : {4.5, 13.5}) {
             for (qreal y : {4.5, 13.5}) p.stroke(circle(x, y, 2), 1.4);
           }
         }},
        {"cursorarrow", [](IconPainter& p) { p.stroke(cursor(4, 2, 1), 1.3); }},
        {"cursorarrow.click.2",
         [](IconPainter& p) {
           p.stroke(cursor(7, 5, 0.8), 1.3);
           // Five short strokes spread around the pointer's tip at (7, 5), leaving free the lower
           // right side where its body lies.
           p.line({{7, 3}, {7, 1.2}}, 1.3);
           p.line({{5.2, 3.4}, {3.9, 2.1}}, 1.3);
           p.line({{4.8, 5.2}, {2.9, 5.2}}, 1.3);
           p.line({{5.2, 7}, {3.9, 8.3}}, 1.3);
           p.line({{8.8, 3.4}, {10.1, 2.1}}, 1.3);
         }},
        {"doc.on.clipboard", [](IconPainter& p) { drawClipboard(p, false); }},
        {"doc.on.clipboard.fill", [](IconPainter& p) { drawClipboard(p, true); }},
        {"dock.rectangle",
         [](IconPainter& p) {
           p.stroke(P::roundedRect({1.5, 3, 15, 12}, 2), 1.5);
           p.fill(P::roundedRect({4.5, 11, 9, 2}, 1));
         }},
        {"exclamationmark.triangle.fill",
         [](IconPainter& p) {
           fillRounded(p, P::polyline({{9, 2}, {16.3, 15.3}, {1.7, 15.3}}, true), 1.6);
           // The round end of this cut reaches 10.4 + 0.9 = 11.3 and the dot begins at 13 - 1.05 =
           // 11.95, so a solid bridge of 0.65 keeps them apart.
           p.eraseStroke(P::polyline({{9, 6.6}, {9, 10.4}}), 1.8);
           p.erase(circle(9, 13, 1.05));
         }},
        {"eye.slash.fill",
         [](IconPainter& p) {
           QPainterPath eye({1, 9});
           eye.cubicTo(5, 2.4, 13, 2.4, 17, 9);
           eye.cubicTo(13, 15.6, 5, 15.6, 1, 9);
           p.fill(eye);
           // Clearing radius 2.9 and filling 1.7 again leaves a clear ring of 1.2 units around the
           // pupil. The slash follows last, so it cuts across all of this.
           p.erase(circle(9, 9, 2.9));
           p.fill(circle(9, 9, 1.7));
           slashed(p);
         }},
        {"eyedropper",
         [](IconPainter& p) {
           // The tube and the thick bulb both lie on the diagonal x + y = 18, and the third line
           // crosses that diagonal at a right angle.
           p.line({{3, 15}, {10, 8}}, 1.6);
           p.line({{11.2, 6.8}, {14, 4}}, 3.8);
           p.line({{8.4, 5.6}, {12.4, 9.6}}, 1.6);
         }},
        {"film",
         [](IconPainter& p) {
           p.stroke(P::roundedRect({3, 1.5, 12, 15}, 1.8), 1.5);
           p.line({{6, 1.5}, {6, 16.5}}, 1.2);
           p.line({{12, 1.5}, {12, 16.5}}, 1.2);
           p.line({{6, 9}, {12, 9}}, 1.2);
           for (qreal y : {4.2, 7.4, 10.6, 13.8}) {
             // The holes are 1.2 unit squares centred in the side strips, at x = 4.5 and x = 13.5.
             p.fill(P::roundedRect({3.9, y - 0.6, 1.2, 1.2}, 0.3));
             p.fill(P::roundedRect({12.9, y - 0.6, 1.2, 1.2}, 0.3));
           }
         }},
        {"folder",
         [](IconPainter& p) {
           p.stroke(folderShape(), 1.5);
           p.line({{1.5, 7.5}, {16.5, 7.5}}, 1.3);
         }},
        {"folder.fill",
         [](IconPainter& p) {
           p.fill(folderShape());
           p.eraseStroke(P::polyline({{1.5, 7}, {16.5, 7}}), 1.1);
         }},
        {"gearshape.fill",
         [](IconPainter& p) {
           QPainterPath gear = circle(9, 9, 5.8);
           for (int i = 0; i < 8; ++i) {
             QPainterPath tooth = P::roundedRect({7.4, 1.4, 3.2, 3.6}, 0.8);
             QTransform turn;
             turn.rotate(45 * i);
             // Each tooth is the top one turned about the centre by a multiple of 45 degrees. It
             // reaches inside the disc, so the union is one solid shape; merely adding the paths
             // would leave the overlaps empty under the odd-even rule.
             gear = gear.united(about(9, 9, turn).map(tooth));
           }
           // The hole is taken out of the path before painting, so nothing has to be erased
           // afterwards.
           p.fill(gear.subtracted(circle(9, 9, 2.4)));
         }},
        {"hand.raised.fill",
         [](IconPainter& p) {
           p.line({{4.9, 10}, {4.9, 5.2}}, 2.5);
           p.line({{7.7, 10}, {7.7, 3.2}}, 2.5);
           p.line({{10.5, 10}, {10.5, 3.6}}, 2.5);
           p.line({{13.3, 10.5}, {13.3, 5.6}}, 2.4);
           p.line({{3.8, 13}, {2, 9.6}}, 2.5);
           // Covers the lower ends of the five strokes. Everything is opaque black, so the
           // overlaps do not show.
           p.fill(P::roundedRect({3.6, 8.5, 11, 8}, 3.5));
         }},
        {"info",
         [](IconPainter& p) {
           p.fill(circle(9, 3.8, 1.4));
           p.line({{7, 7.5}, {9, 7.5}, {9, 15}}, 1.8);
           p.line({{6.5, 15}, {11.5, 15}}, 1.6);
         }},
        {"info.circle.fill",
         [](IconPainter& p) {
           p.fill(circle(9, 9, 7.6));
           p.eraseStroke(P::polyline({{9, 8.2}, {9, 13}}), 1.9);
           p.erase(circle(9, 5.3, 1.2));
         }},
        {"italic",
         [](IconPainter& p) {
           p.line({{10.5, 3}, {7.5, 15}}, 1.6);
           p.line({{8, 3}, {13, 3}}, 1.5);
           p.line({{5, 15}, {10, 15}}, 1.5);
         }},
        {"keyboard",
         [](IconPainter& p) {
           p.stroke(keyboardBody(), 1.4);
           p.fill(keyboardKeys());
         }},
        {"keyboard.fill",
         [](IconPainter& p) {
           // The larger rectangle contains the body, so it sets the result's outline. Its edge at
           // 0.8 is the outer edge of the outlined form: 1.5 less half the 1.4 stroke.
           p.fill(keyboardBody().united(P::roundedRect({0.8, 3.8, 16.4, 10.4}, 2.4)));
           p.erase(keyboardKeys());
         }},
        {"lock.fill",
         [](IconPainter& p) {
           QPainterPath shackle({6, 8.5});
           shackle.lineTo(6, 5.5);
           // Runs clockwise over the top from (6, 5.5) to (12, 5.5). The legs go down to 8.5, past
           // the body's top edge at 8, so no gap opens between them.
           shackle.arcTo(QRectF(6, 2.5, 6, 6), 180, -180);
           shackle.lineTo(12, 8.5);
           p.stroke(shackle, 1.6);
           p.fill(P::roundedRect({3.5, 8, 11, 8.5}, 2));
         }},
        {"magnifyingglass",
         [](IconPainter& p) {
           p.stroke(circle(7.6, 7.6, 5), 1.6);
           // The handle begins just past the ring's centre line, which crosses the diagonal near
           // 11.14, and so joins the ring without entering the lens.
           p.line({{11.3, 11.3}, {15.6, 15.6}}, 2);
         }},
        {"menubar.dock.rectangle",
         [](IconPainter& p) {
           p.stroke(P::roundedRect({1.5, 3, 15, 12}, 2), 1.5);
           p.line({{1.5, 6}, {16.5, 6}}, 1.3);
           p.fill(P::roundedRect({4.5, 11, 9, 2}, 1));
         }},
        {"mic.fill",
         [](IconPainter& p) {
           p.fill(micCapsule());
           drawMicStand(p);
         }},
        {"mic.slash",
         [](IconPainter& p) {
           p.stroke(micCapsule(), 1.5);
           drawMicStand(p);
           slashed(p);
         }},
        {"mic.slash.fill",
         [](IconPainter& p) {
           p.fill(micCapsule());
           drawMicStand(p);
           slashed(p);
         }},
        {"paperplane",
         [](IconPainter& p) {
           p.stroke(paperplaneShape(), 1.4);
           p.line({{8.3, 10.2}, {16.5, 2}}, 1.2);
         }},
        {"paperplane.fill",
         [](IconPainter& p) {
           fillRounded(p, paperplaneShape(), 1.4);
           // The cut stops at (14.5, 4), short of the nose at (16.5, 2), so the nose stays in one
           // piece.
           p.eraseStroke(P::polyline({{8.3, 10.2}, {14.5, 4}}), 1.1);
         }},
        {"pause.fill",
         [](IconPainter& p) {
           p.fill(P::roundedRect({4, 3, 3.6, 12}, 1));
           p.fill(P::roundedRect({10.4, 3, 3.6, 12}, 1));
         }},
        {"photo",
         [](IconPainter& p) {
           drawPhoto(p, {1.5, 3, 15, 12}, 0, 0);
         }},
        {"photo.on.rectangle.angled",
         [](IconPainter& p) {
           QTransform turn;
           turn.rotate(-9);
           // The rotation centre (10.2, 7.2) is the card's own centre, so the card tilts in place.
           // A negative angle turns counter-clockwise on screen.
           p.stroke(about(10.2, 7.2, turn).map(P::roundedRect({4.2, 2.6, 12, 9.2}, 2)), 1.3, 0.55);
           const QRectF front(1.5, 5.5, 12.5, 10.5);
           p.erase(photoFrame(front));
           drawPhoto(p, front, -1, 2.6);
         }},
        {"photo.stack", [](IconPainter& p) { drawPhotoStack(p, false); }},
        {"photo.stack.fill", [](IconPainter& p) { drawPhotoStack(p, true); }},
        {"power",
         [](IconPainter& p) {
           // Starting at 120 and sweeping 300 degrees counter-clockwise ends at 60, which leaves a
           // gap of 60 degrees centred on the top, where the upright line passes.
           p.stroke(arc(9, 9.8, 6.2, 120, 300), 1.6);
           p.line({{9, 2}, {9, 8.8}}, 1.6);
         }},
        {"rectangle.dashed.badge.record",
         [](IconPainter& p) {
           p.strokeDashed(P::roundedRect({1.5, 3, 13, 10}, 2), 1.3);
           // Cuts the dashed frame away around the dot: radius 4.6 cleared and 3.4 filled leave a
           // ring of 1.2 units clear.
           p.erase(circle(13.5, 12.5, 4.6));
           p.fill(circle(13.5, 12.5, 3.4));
         }},
        {"scissors",
         [](IconPainter& p) {
           p.stroke(circle(4.8, 13.2, 2.3), 1.4);
           p.stroke(circle(13.2, 13.2, 2.3), 1.4);
           p.line({{6.4, 11.5}, {13, 2.5}}, 1.5);
           p.line({{11.6, 11.5}, {5, 2.5}}, 1.5);
         }},
        {"slider.horizontal.3",
         [](IconPainter& p) {
           const qreal knobs[] = {11, 6, 12.5};
           qreal y = 4.5;
           // Each value is one knob's x position. The rows lie 4.5 units apart, at y = 4.5, 9 and
           // 13.5.
           for (qreal x : knobs) {
             p.line({{2, y}, {16, y}}, 1.4);
             p.fill(circle(x, y, 2));
             y += 4.5;
           }
         }},
        {"speaker.slash",
         [](IconPainter& p) {
           p.stroke(speakerBody(), 1.4);
           slashed(p);
         }},
        {"speaker.wave.2.fill",
         [](IconPainter& p) {
           fillRounded(p, speakerBody(), 1.2);
           // Both waves are centred on the speaker's front edge at x = 8 and span 42 degrees above
           // and below the horizontal.
           p.stroke(arc(8, 9, 3.8, -42, 84), 1.5);
           p.stroke(arc(8, 9, 7, -42, 84), 1.5);
         }},
        {"speedometer",
         [](IconPainter& p) {
           // Sweeping 240 degrees clockwise from 210 ends at -30, so the dial is open for 120
           // degrees at the bottom.
           p.stroke(arc(9, 10, 6.8, 210, -240), 1.5);
           p.line({{9, 10}, {12.4, 6.2}}, 1.6);
           p.fill(circle(9, 10, 1.4));
         }},
        {"square",
         [](IconPainter& p) {
           p.stroke(P::roundedRect({2.5, 2.5, 13, 13}, 2.5), 1.6);
         }},
        {"square.fill",
         [](IconPainter& p) {
           // Matches the outer edge of the outlined square: 2.5 less half the 1.6 stroke is 1.7,
           // and 13 + 1.6 is 14.6.
           p.fill(P::roundedRect({1.7, 1.7, 14.6, 14.6}, 3));
         }},
        {"square.resize",
         [](IconPainter& p) {
           p.stroke(P::roundedRect({2, 2, 14, 14}, 2.5), 1.4);
           p.line({{5.5, 12.5}, {12.5, 5.5}}, 1.5);
           p.line({{5.5, 9}, {5.5, 12.5}, {9, 12.5}}, 1.5);
           p.line({{9, 5.5}, {12.5, 5.5}, {12.5, 9}}, 1.5);
         }},
        {"stop.fill",
         [](IconPainter& p) {
           p.fill(P::roundedRect({3.5, 3.5, 11, 11}, 2));
         }},
        {"strikethrough",
         [](IconPainter& p) {
           QPainterPath s({12.5, 4.8});
           s.cubicTo(11.2, 2.6, 5.6, 2.6, 5.6, 5.6);
           s.cubicTo(5.6, 8.6, 12.6, 8.4, 12.6, 12);
           s.cubicTo(12.6, 15.6, 6.4, 15.6, 5.2, 13.4);
           p.stroke(s, 1.6);
           p.line({{2.5, 9}, {15.5, 9}}, 1.5);
         }},
        {"text.aligncenter", [](IconPainter& p) { drawTextLines(p, 0.5); }},
        {"text.alignleft", [](IconPainter& p) { drawTextLines(p, 0); }},
        {"text.alignright", [](IconPainter& p) { drawTextLines(p, 1); }},
        {"text.magnifyingglass",
         [](IconPainter& p) {
           p.line({{2, 4}, {12.5, 4}}, 1.4);
           // The lower two lines are shorter to leave room for the lens on the right.
           p.line({{2, 7.5}, {7.5, 7.5}}, 1.4);
           p.line({{2, 11}, {5.5, 11}}, 1.4);
           p.stroke(circle(11.8, 11, 3.3), 1.5);
           p.line({{14.2, 13.4}, {16.3, 15.5}}, 1.8);
         }},
        {"text.viewfinder",
         [](IconPainter& p) {
           p.corners(2, 4.2, 1.6);
           p.line({{5.5, 6.5}, {12.5, 6.5}}, 1.3);
           p.line({{5.5, 9}, {12.5, 9}}, 1.3);
           p.line({{5.5, 11.5}, {10, 11.5}}, 1.3);
         }},
        {"textformat.size.smaller",
         [](IconPainter& p) {
           p.line({{5.5, 14}, {9, 5}, {12.5, 14}}, 1.5);
           p.line({{6.8, 11}, {11.2, 11}}, 1.3);
         }},
        {"trash",
         [](IconPainter& p) {
           p.line({{2.5, 4.5}, {15.5, 4.5}}, 1.5);
           p.line({{7, 4.5}, {7, 2.5}, {11, 2.5}, {11, 4.5}}, 1.4);
           p.line({{4, 4.5}, {5, 15.5}, {13, 15.5}, {14, 4.5}}, 1.5);
           p.line({{7.3, 7.5}, {7.5, 13}}, 1.2);
           p.line({{10.7, 7.5}, {10.5, 13}}, 1.2);
         }},
        {"underline",
         [](IconPainter& p) {
           QPainterPath u({5, 2.5});
           u.lineTo(5, 9);
           // The lower half of a circle with centre (9, 9) and radius 4, from (5, 9) through the
           // bottom to (13, 9).
           u.arcTo(QRectF(5, 5, 8, 8), 180, 180);
           u.lineTo(13, 2.5);
           p.stroke(u, 1.6);
           p.line({{3.5, 15.5}, {14.5, 15.5}}, 1.5);
         }},
        {"video.fill",
         [](IconPainter& p) {
           p.fill(P::roundedRect({1.5, 5, 10.5, 8}, 2));
           // The rounding moves the left edge from 13 to 12.4, so a gap of 0.4 remains beside the
           // body, which ends at 12.
           fillRounded(p, P::polyline({{13, 8.3}, {16.3, 5.8}, {16.3, 12.2}, {13, 9.7}}, true), 1.2);
         }},
        {"xmark.circle.fill",
         [](IconPainter& p) {
           p.fill(circle(9, 9, 7.6));
           p.eraseStroke(P::polyline({{6.2, 6.2}, {11.8, 11.8}}), 1.7);
           p.eraseStroke(P::polyline({{11.8, 6.2}, {6.2, 11.8}}), 1.7);
         }},
    };
    return e;
  }();
  return entries;
}

const Entry* find(QStringView name) {
  const auto& entries = table();
  // A linear search, so it does not depend on the table's order; of two entries with the same name
  // the first would win. The comparison is exact, including case, and treats the stored names as
  // Latin-1.
  const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
    return name == QLatin1String(e.name.data(), qsizetype(e.name.size()));
  });
  return it == entries.end() ? nullptr : &*it;
}

}  // namespace

QStringList names() {
  QStringList list;
  for (const Entry& e : table()) list << QString::fromLatin1(e.name.data(), qsizetype(e.name.size()));
  // Sorts the copy, so callers get sorted names even if an entry is added to the table out of
  // place.
  list.sort();
  return list;
}

bool contains(QStringView name) { return find(name) != nullptr; }

std::optional<IconDrawing> drawing(QStringView name) {
  const Entry* entry = find(name);
  if (!entry) return std::nullopt;
  // Captures the function pointer by value, so the drawing does not depend on `name` after this
  // returns. Each call sets up its own IconPainter on the painter it is given.
  return [draw = entry->draw](QPainter& painter) {
    IconPainter p(painter);
    draw(p);
  };
}

QIcon image(QStringView name, qreal size) {
  // Shared by all calls without a lock, so calls must not run at the same time on different
  // threads.
  static QHash<QString, QIcon> cache;
  const auto symbol = drawing(name);
  // Returning before the cache is touched keeps unknown names out of it.
  if (!symbol) return {};
  const QString key = name.toString() + u'@' + QString::number(size, 'g', QLocale::FloatingPointShortest);
  auto found = cache.constFind(key);
  if (found != cache.constEnd()) return *found;
  // The engine gets the bare name here, without the size that the cache key carries.
  QIcon icon = DrawnIconEngine::icon(*symbol, size, name.toString());
  cache.insert(key, icon);
  return icon;
}

QImage render(QStringView name, qreal size, qreal scale, const QColor& colour) {
  const auto symbol = drawing(name);
  // An unknown name gives a null image, which callers can test with isNull().
  if (!symbol) return {};
  return DrawnIconEngine::render(*symbol, size, scale, colour);
}

}  // namespace tovi::SymbolIcon
