#include "ToviKit/Imaging/DropShadow.h"

#include "ToviKit/Imaging/ImageOps.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tovi {

// The blur is a Gaussian of sigma blur/2; three sigmas hold all but a trace of it.
double DropShadow::sigma() const { return std::max(blur, 0.0) / 2; }

// A shadow has no detail finer than its blur: wide ones are computed on a smaller
// silhouette (a quarter sigma per pixel) and stretched back when drawn.
double DropShadow::step() const { return std::clamp(std::floor(sigma() / 4), 1.0, 8.0); }

void DropShadow::paint(QPainter& painter, const QRectF& bounds,
                       const std::function<void(QPainter&)>& draw) const {
  if (const std::optional<Cast> shadow = cast(painter, area(painter, bounds), draw)) put(painter, *shadow);
  // Source-over is associative, so drawing straight onto the painter composites the
  // same as a separate layer would.
  draw(painter);
}

QRect DropShadow::area(const QPainter& painter, const QRectF& bounds) const {
  const int margin = int(std::ceil(3 * sigma())) + 1;
  QRect device =
      painter.combinedTransform().mapRect(bounds).toAlignedRect().adjusted(-margin, -margin, margin, margin);
  // Only what can reach the painted surface matters: a zoomed view of a large drawing,
  // or one far outside the surface, would otherwise ask for a silhouette of any size.
  // The engine's device is the real surface even when painting is redirected (a widget
  // rendered into an image).
  const QPaintEngine* engine = painter.paintEngine();
  if (const QPaintDevice* target = engine ? engine->paintDevice() : painter.device()) {
    const int reach = margin + int(std::ceil(std::abs(offset.x) + std::abs(offset.y)));
    // A device's size is in device-independent pixels; the silhouette is in device pixels.
    const qreal ratio = target->devicePixelRatioF();
    const QRect surface(0, 0, int(std::ceil(target->width() * ratio)),
                        int(std::ceil(target->height() * ratio)));
    device &= surface.adjusted(-reach, -reach, reach, reach);
  }
  return device;
}

std::optional<DropShadow::Cast> DropShadow::cast(const QPainter& painter, const QRect& area,
                                                 const std::function<void(QPainter&)>& draw) const {
  if (area.isEmpty()) return std::nullopt;
  const double s = step();
  std::optional<QImage> silhouette =
      ImageOps::makeContext(int(std::ceil(area.width() / s)), int(std::ceil(area.height() / s)));
  if (!silhouette) return std::nullopt;
  {
    QPainter layer(&*silhouette);
    layer.setRenderHints(painter.renderHints());
    layer.setTransform(painter.combinedTransform() * QTransform::fromTranslate(-area.x(), -area.y()) *
                       QTransform::fromScale(1 / s, 1 / s));
    draw(layer);
    // Keep the drawing's coverage, in the shadow's colour.
    layer.resetTransform();
    layer.setCompositionMode(QPainter::CompositionMode_SourceIn);
    layer.fillRect(silhouette->rect(), color.qColor());
  }
  if (sigma() <= 0) return Cast{*silhouette, area};
  std::optional<QImage> blurred = ImageOps::blurred(*silhouette, sigma() / s);
  if (!blurred) return std::nullopt;
  return Cast{*blurred, area};
}

void DropShadow::put(QPainter& painter, const Cast& shadow) const {
  const double s = step();
  painter.save();
  // A high-density device's own factor stays under any transform the painter is given
  // (and is part of the combined transform): undo it, so the shadow is drawn on the
  // device pixels it was computed for.
  painter.resetTransform();
  painter.setTransform(painter.combinedTransform().inverted());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(shadow.area.x() + offset.x, shadow.area.y() + offset.y, shadow.image.width() * s,
                           shadow.image.height() * s),
                    shadow.image);
  painter.restore();
}

}  // namespace tovi
