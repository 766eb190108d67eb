#include "ToviKit/Imaging/DropShadow.h"

#include "ToviKit/Imaging/ImageOps.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tovi {

void DropShadow::paint(QPainter& painter, const QRectF& bounds,
                       const std::function<void(QPainter&)>& draw) const {
  const QTransform transform = painter.combinedTransform();
  // The blur is a Gaussian of sigma blur/2; three sigmas hold all but a trace of it.
  const double sigma = std::max(blur, 0.0) / 2;
  const int margin = int(std::ceil(3 * sigma)) + 1;
  QRect device = transform.mapRect(bounds).toAlignedRect().adjusted(-margin, -margin, margin, margin);
  // Only what can reach the painted surface matters: a zoomed view of a large drawing,
  // or one far outside the surface, would otherwise ask for a silhouette of any size.
  // The engine's device is the real surface even when painting is redirected (a widget
  // rendered into an image).
  const QPaintEngine* engine = painter.paintEngine();
  if (const QPaintDevice* target = engine ? engine->paintDevice() : painter.device()) {
    const int reach = margin + int(std::ceil(std::abs(offset.x) + std::abs(offset.y)));
    // A device's size is in device-independent pixels; the silhouette is in device pixels.
    const qreal ratio = target->devicePixelRatioF();
    const QRect surface(0, 0, int(std::ceil(target->width() * ratio)), int(std::ceil(target->height() * ratio)));
    device &= surface.adjusted(-reach, -reach, reach, reach);
  }
  // A shadow has no detail finer than its blur: wide ones are computed on a smaller
  // silhouette (a quarter sigma per pixel) and stretched back when drawn.
  const double step = std::clamp(std::floor(sigma / 4), 1.0, 8.0);

  auto silhouette = device.isEmpty() ? std::nullopt
                                     : ImageOps::makeContext(int(std::ceil(device.width() / step)),
                                                             int(std::ceil(device.height() / step)));
  if (silhouette) {
    {
      QPainter layer(&*silhouette);
      layer.setRenderHints(painter.renderHints());
      layer.setTransform(transform * QTransform::fromTranslate(-device.x(), -device.y()) *
                         QTransform::fromScale(1 / step, 1 / step));
      draw(layer);
      // Keep the drawing's coverage, in the shadow's colour.
      layer.resetTransform();
      layer.setCompositionMode(QPainter::CompositionMode_SourceIn);
      layer.fillRect(silhouette->rect(), color.qColor());
    }
    const auto shadow = sigma > 0 ? ImageOps::blurred(*silhouette, sigma / step) : silhouette;
    if (shadow) {
      painter.save();
      // A high-density device's own factor stays under any transform the painter is given
      // (and is part of the combined transform above): undo it, so the shadow is drawn on
      // the device pixels it was computed for.
      painter.resetTransform();
      painter.setTransform(painter.combinedTransform().inverted());
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(QRectF(device.x() + offset.x, device.y() + offset.y, shadow->width() * step,
                               shadow->height() * step),
                        *shadow);
      painter.restore();
    }
  }
  // Source-over is associative, so drawing straight onto the painter composites the
  // same as a separate layer would.
  draw(painter);
}

}  // namespace tovi
