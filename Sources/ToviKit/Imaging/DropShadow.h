#pragma once

#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/RGBA.h"

#include <QRectF>

#include <functional>

class QPainter;

namespace tovi {

// A soft drop shadow under whatever a drawing puts down, the way marks and framed
// captures cast them. `blur` and `offset` are device pixels (y downward) and ignore the
// painter's transform.
struct DropShadow {
  RGBA color;
  double blur = 0;
  Point offset;

  friend bool operator==(const DropShadow&, const DropShadow&) = default;

  // Paints the blurred, tinted silhouette of what `draw` puts down inside `bounds` (in
  // the painter's coordinates) at the offset, then runs `draw` over it. The painter's
  // clip and transform apply to both; `draw` runs twice.
  void paint(QPainter& painter, const QRectF& bounds, const std::function<void(QPainter&)>& draw) const;
};

}  // namespace tovi
