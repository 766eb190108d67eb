/*
 * Gives a drawn mark its geometry, hit testing, JSON form and hash, with the kind deciding which
 * of the shared fields matter. Shapes work from rect() or the start–end segment, freehand strokes
 * from points, and counters and text from start. bounds() pads that geometry by kind, and
 * hitTest() falls back on it where no finer test applies. toJson() and fromJson() share their keys
 * and must change together; a malformed part makes fromJson() refuse the whole mark.
 */
#include "ToviKit/Annotation/Annotation.h"

#include "ToviKit/Imaging/TextLayout.h"
#include "ToviKit/Model/GeometryJson.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace tovi {

namespace {

Rect grown(const Rect& r, double d) { return r.insetBy(-d, -d); }

// The smallest rectangle holding every point.
Rect hull(const std::vector<Point>& points) {
  Rect r = Rect::null();
  // Each point joins as a zero-size rectangle, so united() must count empty rectangles and ignore
  // just the null one; otherwise the hull would lose points or take in the origin.
  for (Point p : points) r = r.united(Rect(p, Size{0, 0}));
  return r;
}

bool nearPolyline(const std::vector<Point>& path, Point p, double reach) {
  // A single point has no segment, so the loop would never run; a dot is tested by plain distance.
  if (path.size() == 1) return p.distance(path.front()) <= reach;
  for (size_t i = 1; i < path.size(); ++i) {
    if (p.distanceToSegment(path[i - 1], path[i]) <= reach) return true;
  }
  return false;
}

// A UUID string; the nil UUID is a UUID too.
std::optional<QUuid> uuid(const QJsonValue& value) {
  const QUuid id = QUuid::fromString(value.toString());
  // fromString() gives the nil UUID on failure too, so the text tells them apart: the unbraced nil
  // spelling passes, while a non-string value reads as empty and is refused.
  if (id.isNull() && value.toString() != QUuid().toString(QUuid::WithoutBraces)) return std::nullopt;
  return id;
}

// A whole number that fits in 64 bits. JSON numbers beyond 2^53 keep their digits
// when Qt parses them as integers; anything fractional or out of range is refused.
std::optional<qint64> integer(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const qint64 n = value.toInteger();
  // toInteger() falls back to 0 when it cannot convert, so 2.5 gives n = 0 and the mismatch
  // refuses it, while a real 0 still matches.
  if (value.toDouble() != double(n)) return std::nullopt;
  return n;
}

}  // namespace

// Without an end, the mark collapses onto start and has no extent.
Annotation::Annotation(QUuid id, Kind kind, Point start, std::optional<Point> end, std::vector<Point> points,
                       RGBA color, double lineWidth, bool filled, QString text, double fontSize,
                       qint64 number, std::optional<QString> sensitiveLabel,
                       std::optional<TextStyle> textStyle, std::optional<bool> smart)
    : id(id),
      kind(kind),
      start(start),
      end(end.value_or(start)),
      points(std::move(points)),
      color(color),
      lineWidth(lineWidth),
      filled(filled),
      text(std::move(text)),
      fontSize(fontSize),
      number(number),
      sensitiveLabel(std::move(sensitiveLabel)),
      textStyle(textStyle),
      smart(smart) {}

bool Annotation::isBoxed(Kind kind) {
  switch (kind) {
    case Kind::rectangle:
    case Kind::ellipse:
    case Kind::blur:
    case Kind::pixelate:
    case Kind::magnifier:
    case Kind::spotlight:
      return true;
    default:
      return false;
  }
}

bool Annotation::isRedaction(Kind kind) { return kind == Kind::blur || kind == Kind::pixelate; }

// Font size 24 gives 30; below 16 the floor of 20 takes over.
double Annotation::counterDiameter() const { return std::max(fontSize * 1.25, 20.0); }

// Line width 5 gives 20; below 3.5 the floor of 14 takes over.
double Annotation::highlighterWidth() const { return std::max(lineWidth * 4, 14.0); }

// The lens is the largest centred square: a 100 × 60 rectangle gives a side of 60, leaving 20 free
// at left and right.
Rect Annotation::magnifierCircle() const {
  const Rect r = rect();
  const double side = std::min(r.width(), r.height());
  return Rect(r.midX() - side / 2, r.midY() - side / 2, side, side);
}

// A mark with no stored style derives its background from `filled`, and keeps TextStyle's defaults
// for the rest.
TextStyle Annotation::style() const {
  if (textStyle) return *textStyle;
  TextStyle look;
  look.background = filled ? TextStyle::Background::solid : TextStyle::Background::glow;
  return look;
}

Rect Annotation::bounds() const {
  switch (kind) {
    case Kind::arrow:
    case Kind::line:
      // Line width 4 pads each side by 22; the constant 10 leaves room around even a hairline.
      return grown(rect(), 3 * lineWidth + 10);
    case Kind::rectangle:
    case Kind::ellipse:
    case Kind::blur:
    case Kind::pixelate:
    case Kind::spotlight:
      return grown(rect(), lineWidth);
    case Kind::magnifier:
      return grown(magnifierCircle(), 2 * lineWidth);
    case Kind::counter: {
      const double d = counterDiameter();
      return Rect(start.x - d / 2, start.y - d / 2, d, d);
    }
    case Kind::pen:
    case Kind::highlighter: {
      // Without points the stroke spans start to end, the same fallback hitTest() uses, so both
      // agree on where it lies.
      const Rect covered = points.empty() ? Rect::fromCorners(start, end) : hull(points);
      return grown(covered, kind == Kind::pen ? lineWidth : highlighterWidth());
    }
    case Kind::text: {
      const TextStyle look = style();
      // Empty text is measured as one space, so the mark keeps a box that can be hit.
      const Size size = TextLayout::size(text.isEmpty() ? QStringLiteral(" ") : text, fontSize, look);
      Size pad{2, 2};
      if (look.background == TextStyle::Background::solid ||
          look.background == TextStyle::Background::translucent) {
        pad = TextLayout::highlightPadding(fontSize);
      } else if (look.background == TextStyle::Background::glow) {
        pad = {0.15 * fontSize, 0.15 * fontSize};
      }
      return Rect(start, size).insetBy(-pad.width, -pad.height);
    }
  }
  return rect();
}

bool Annotation::hitTest(Point p, double tolerance) const {
  switch (kind) {
    case Kind::arrow:
    case Kind::line:
      // The larger of the two counts, not their sum: width 2 with tolerance 6 reaches 6 from the
      // segment.
      return p.distanceToSegment(start, end) <= std::max(lineWidth, tolerance);
    case Kind::rectangle:
      // Filled shapes leave the switch for the bounds test at the end; unfilled ones are hit on
      // their border alone.
      if (filled) break;
      {
        const Rect outer = grown(rect(), tolerance);
        const Rect inner = rect().insetBy(tolerance + lineWidth, tolerance + lineWidth);
        if (!outer.contains(p)) return false;
        // With tolerance 5 and line width 2 the hollow starts 7 inside the edge. A rectangle too
        // small to have a hollow is hit anywhere.
        return inner.isEmpty() || !inner.contains(p);
      }
    case Kind::ellipse:
      if (filled) break;
      {
        const Rect r = rect();
        // Returning here keeps the divisions by a and b below from dividing by zero.
        if (r.width() <= 0 || r.height() <= 0) return false;
        const double a = r.width() / 2;
        const double b = r.height() / 2;
        // Scaled by the radii, d is 0 at the centre and 1 on the outline, whatever the
        // proportions.
        const double d = std::hypot((p.x - r.midX()) / a, (p.y - r.midY()) / b);
        // The reach becomes a fraction of the smaller radius: for a 100 × 60 ellipse, tolerance 6
        // and line width 3 give 9 / 30 = 0.3, so d from 0.7 to 1.3 hits. The floor of 1 limits the
        // band on tiny ellipses.
        const double band = (tolerance + lineWidth) / std::max(std::min(r.width(), r.height()) / 2, 1.0);
        return std::abs(d - 1) <= band;
      }
    case Kind::pen:
    case Kind::highlighter: {
      const std::vector<Point> path = points.empty() ? std::vector<Point>{start, end} : points;
      const double width = kind == Kind::pen ? lineWidth : highlighterWidth();
      return nearPolyline(path, p, tolerance + width / 2);
    }
    case Kind::magnifier: {
      const Rect lens = magnifierCircle();
      return p.distance(lens.center()) <= tolerance + lens.width() / 2;
    }
    default:
      break;
  }
  return grown(bounds(), tolerance).contains(p);
}

// Start, end and points move together, since different kinds read different ones; the copy keeps
// its id.
Annotation Annotation::offset(Point v) const {
  Annotation moved = *this;
  moved.start = start + v;
  moved.end = end + v;
  for (Point& p : moved.points) p = p + v;
  return moved;
}

QJsonObject Annotation::toJson() const {
  QJsonArray path;
  for (Point p : points) path.append(GeometryJson::toJson(p));
  QJsonObject json{{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
                   {QStringLiteral("kind"), rawValue(kind)},
                   {QStringLiteral("start"), GeometryJson::toJson(start)},
                   {QStringLiteral("end"), GeometryJson::toJson(end)},
                   {QStringLiteral("points"), path},
                   {QStringLiteral("color"), color.toJson()},
                   {QStringLiteral("lineWidth"), lineWidth},
                   {QStringLiteral("filled"), filled},
                   {QStringLiteral("text"), text},
                   {QStringLiteral("fontSize"), fontSize},
                   {QStringLiteral("number"), number}};
  // Unset optionals are left out, and fromJson() reads a missing key as unset.
  if (sensitiveLabel) json.insert(QStringLiteral("sensitiveLabel"), *sensitiveLabel);
  if (textStyle) json.insert(QStringLiteral("textStyle"), textStyle->toJson());
  if (smart) json.insert(QStringLiteral("smart"), *smart);
  return json;
}

std::optional<Annotation> Annotation::fromJson(const QJsonObject& json) {
  const auto value = [&](const char* key) { return json.value(QLatin1String(key)); };
  // Optional keys may be missing or null.
  const auto present = [&](const char* key) { return !value(key).isUndefined() && !value(key).isNull(); };
  const auto id = uuid(value("id"));
  const auto kind = fromRawValue<Kind>(value("kind").toString());
  const auto start = GeometryJson::point(value("start"));
  const auto end = GeometryJson::point(value("end"));
  const auto color = RGBA::fromJson(value("color").toObject());
  const QJsonValue lineWidth = value("lineWidth");
  const QJsonValue filled = value("filled");
  const QJsonValue text = value("text");
  const QJsonValue fontSize = value("fontSize");
  const auto count = integer(value("number"));
  // Qt's conversions turn a wrong type into an empty value instead of failing, so types are
  // checked explicitly. An empty points array is accepted.
  if (!id || !kind || !start || !end || !value("points").isArray() || !value("color").isObject() || !color ||
      !lineWidth.isDouble() || !filled.isBool() || !text.isString() || !fontSize.isDouble() || !count) {
    return std::nullopt;
  }
  std::vector<Point> points;
  for (const QJsonValue& element : value("points").toArray()) {
    const auto p = GeometryJson::point(element);
    if (!p) return std::nullopt;
    points.push_back(*p);
  }

  Annotation mark(*id, *kind, *start, *end, std::move(points), *color, lineWidth.toDouble(), filled.toBool(),
                  text.toString(), fontSize.toDouble(), *count);
  if (present("sensitiveLabel")) {
    if (!value("sensitiveLabel").isString()) return std::nullopt;
    mark.sensitiveLabel = value("sensitiveLabel").toString();
  }
  if (present("textStyle")) {
    mark.textStyle = TextStyle::fromJson(value("textStyle").toObject());
    // A non-object converts to an empty object, so the type is checked too, lest that pass for a
    // style.
    if (!value("textStyle").isObject() || !mark.textStyle) return std::nullopt;
  }
  if (present("smart")) {
    if (!value("smart").isBool()) return std::nullopt;
    mark.smart = value("smart").toBool();
  }
  return mark;
}

size_t qHash(const Annotation& mark, size_t seed) {
  const RGBA& c = mark.color;
  size_t h = qHashMulti(seed, mark.id, int(mark.kind), mark.start.x, mark.start.y, mark.end.x, mark.end.y,
                        c.red, c.green, c.blue, c.alpha, mark.lineWidth, mark.filled, mark.text,
                        mark.fontSize, mark.number);
  // Each point's hash seeds the next, so the order of points counts.
  for (Point p : mark.points) h = qHashMulti(h, p.x, p.y);
  // Hashing has_value() beside the fallback keeps an unset label distinct from an empty one, and
  // an unset `smart` from false.
  return qHashMulti(h, mark.sensitiveLabel.has_value(), mark.sensitiveLabel.value_or(QString()),
                    mark.textStyle.has_value(), mark.textStyle ? qHash(*mark.textStyle) : 0,
                    mark.smart.has_value(), mark.smart.value_or(false));
}

}  // namespace tovi
