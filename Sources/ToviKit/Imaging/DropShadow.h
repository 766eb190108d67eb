#pragma once

#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/RGBA.h"

#include <QImage>
#include <QRect>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

namespace tovi {

// A soft drop shadow under whatever a drawing puts down, the way marks and framed
// captures cast them. `blur` and `offset` are device pixels (y downward) and ignore the
// painter's transform.
struct DropShadow {
  RGBA color;
  double blur = 0;
  Point offset;

  // A shadow made and not yet put down: the blurred, tinted silhouette of a drawing and
  // the device pixels it was made over (before the offset). A drawer that puts the same
  // drawing down again, unchanged under the same transform, can put this down again.
  struct Cast {
    QImage image;
    QRect area;
  };

  friend bool operator==(const DropShadow&, const DropShadow&) = default;

  // Paints the blurred, tinted silhouette of what `draw` puts down inside `bounds` (in
  // the painter's coordinates) at the offset, then runs `draw` over it. The painter's
  // clip and transform apply to both; `draw` runs twice.
  void paint(QPainter& painter, const QRectF& bounds, const std::function<void(QPainter&)>& draw) const;

  // The steps of paint(), for a drawer that keeps its shadows. The device pixels the
  // silhouette of a drawing inside `bounds` covers, blur included, as far as they can
  // reach the painted surface; empty when none can.
  QRect area(const QPainter& painter, const QRectF& bounds) const;
  // The shadow of what `draw` puts down over `area`; nothing when it cannot be made.
  std::optional<Cast> cast(const QPainter& painter, const QRect& area,
                           const std::function<void(QPainter&)>& draw) const;
  // Puts a shadow down at the offset, on the device pixels it was made for.
  void put(QPainter& painter, const Cast& shadow) const;

 private:
  double sigma() const;
  // Device pixels per pixel of the silhouette.
  double step() const;
};

}  // namespace tovi
