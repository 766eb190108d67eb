#include "ToviKit/Imaging/DropShadow.h"

#include "ToviKit/Imaging/ImageOps.h"

#include <QPainter>

#include <cmath>

namespace tovi {

void DropShadow::paint(QPainter& painter, const QRectF& bounds,
                       const std::function<void(QPainter&)>& draw) const {
  const QTransform transform = painter.combinedTransform();
  // The blur is a Gaussian of sigma blur/2; three sigmas hold all but a trace of it.
  const double sigma = std::max(blur, 0.0) / 2;
  const int margin = int(std::ceil(3 * sigma)) + 1;
  const QRect device =
      transform.mapRect(bounds).toAlignedRect().adjusted(-margin, -margin, margin, margin);
  auto layer = ImageOps::makeContext(device.width(), device.height());
  if (!layer) {
    draw(painter);
    return;
  }
  {
    QPainter layerPainter(&*layer);
    layerPainter.setRenderHints(painter.renderHints());
    layerPainter.setTransform(transform * QTransform::fromTranslate(-device.x(), -device.y()));
    draw(layerPainter);
  }

  // The silhouette: the shadow colour wherever the layer is opaque.
  QImage silhouette(layer->size(), QImage::Format_ARGB32_Premultiplied);
  silhouette.fill(color.qColor());
  {
    QPainter tint(&silhouette);
    tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    tint.drawImage(0, 0, *layer);
  }
  const auto shadow = sigma > 0 ? ImageOps::blurred(silhouette, sigma) : std::optional<QImage>(silhouette);

  painter.save();
  painter.resetTransform();
  if (shadow) painter.drawImage(QPointF(device.x() + offset.x, device.y() + offset.y), *shadow);
  painter.drawImage(device.topLeft(), *layer);
  painter.restore();
}

}  // namespace tovi
