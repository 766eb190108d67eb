/*
 * Writes points and rectangles as JSON arrays and reads them back strictly. Both readers rely on
 * one helper that takes exactly two numbers, so a value of another shape gives nothing instead of
 * a partly filled result.
 */
#include "ToviKit/Model/GeometryJson.h"

namespace tovi::GeometryJson {

namespace {

// Two numbers in an array of two.
std::optional<std::pair<double, double>> pair(const QJsonValue& value) {
  const QJsonArray array = value.toArray();
  if (!value.isArray() || array.size() != 2 || !array[0].isDouble() || !array[1].isDouble()) {
    return std::nullopt;
  }
  return std::pair{array[0].toDouble(), array[1].toDouble()};
}

}  // namespace

QJsonArray toJson(Point p) { return {p.x, p.y}; }

// Origin and size are written as stored, without standardizing, so a negative width stays
// negative.
QJsonArray toJson(const Rect& r) {
  return {QJsonArray{r.origin.x, r.origin.y}, QJsonArray{r.size.width, r.size.height}};
}

std::optional<Point> point(const QJsonValue& value) {
  const auto xy = pair(value);
  if (!xy) return std::nullopt;
  return Point{xy->first, xy->second};
}

std::optional<Rect> rect(const QJsonValue& value) {
  const QJsonArray array = value.toArray();
  if (!value.isArray() || array.size() != 2) return std::nullopt;
  const auto origin = pair(array[0]);
  const auto size = pair(array[1]);
  if (!origin || !size) return std::nullopt;
  return Rect(origin->first, origin->second, size->first, size->second);
}

}  // namespace tovi::GeometryJson
