#pragma once

#include "ToviKit/Model/Rect.h"

#include <QJsonArray>
#include <QJsonValue>

#include <optional>

// Points as [x, y] and rectangles as [[x, y], [width, height]] in JSON.
namespace tovi::GeometryJson {

QJsonArray toJson(Point p);
QJsonArray toJson(const Rect& r);
std::optional<Point> point(const QJsonValue& value);
std::optional<Rect> rect(const QJsonValue& value);

}  // namespace tovi::GeometryJson
