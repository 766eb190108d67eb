#pragma once

#include "ToviKit/Model/RGBA.h"
#include "ToviKit/Model/RawValue.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/TextStyle.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tovi {

// One mark on a capture. Every position and length is in the capture's pixels,
// top-left origin.
struct Annotation {
  enum class Kind {
    arrow,
    line,
    rectangle,
    ellipse,
    text,
    highlighter,
    pen,
    counter,
    blur,
    pixelate,
    magnifier,
    spotlight
  };

  QUuid id;
  Kind kind = Kind::arrow;
  // Box corner, arrow tail, text top-left or counter centre.
  Point start;
  // Opposite box corner or arrow tip.
  Point end;
  // The freehand path of pens and highlighters.
  std::vector<Point> points;
  RGBA color;
  double lineWidth = 0;
  bool filled = false;
  QString text;
  double fontSize = 0;
  qint64 number = 0;
  // Set on redactions the sensitive-data finder made.
  std::optional<QString> sensitiveLabel;
  std::optional<TextStyle> textStyle;
  // A pen stroke refitted by smart ink, drawn tapered.
  std::optional<bool> smart;

  Annotation() = default;
  // `end` defaults to `start`.
  Annotation(QUuid id, Kind kind, Point start, std::optional<Point> end, std::vector<Point> points,
             RGBA color, double lineWidth, bool filled, QString text, double fontSize, qint64 number,
             std::optional<QString> sensitiveLabel = std::nullopt,
             std::optional<TextStyle> textStyle = std::nullopt, std::optional<bool> smart = std::nullopt);

  friend bool operator==(const Annotation&, const Annotation&) = default;

  static bool isBoxed(Kind kind);
  static bool isRedaction(Kind kind);

  // The standardized rectangle spanned by start and end.
  Rect rect() const { return Rect::fromCorners(start, end); }
  double counterDiameter() const;
  double highlighterWidth() const;
  // The lens: the largest square centred in `rect`.
  Rect magnifierCircle() const;
  // `textStyle`, or the default look (solid backdrop when filled, else glow).
  TextStyle style() const;
  // The area the mark covers.
  Rect bounds() const;
  bool hitTest(Point p, double tolerance) const;
  // A copy moved by `v`, with the same id.
  Annotation offset(Point v) const;

  QJsonObject toJson() const;
  // Nothing when a required key is missing, of the wrong type, or names no kind.
  static std::optional<Annotation> fromJson(const QJsonObject& json);
};

size_t qHash(const Annotation& mark, size_t seed = 0);

template <>
struct RawValues<Annotation::Kind> {
  using K = Annotation::Kind;
  static constexpr std::array<std::pair<K, std::string_view>, 12> table{{
      {K::arrow, "arrow"},
      {K::line, "line"},
      {K::rectangle, "rectangle"},
      {K::ellipse, "ellipse"},
      {K::text, "text"},
      {K::highlighter, "highlighter"},
      {K::pen, "pen"},
      {K::counter, "counter"},
      {K::blur, "blur"},
      {K::pixelate, "pixelate"},
      {K::magnifier, "magnifier"},
      {K::spotlight, "spotlight"},
  }};
};

}  // namespace tovi
