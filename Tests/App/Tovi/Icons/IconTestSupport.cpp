/*
 * Judges drawn icons by the alpha of their pixels alone, so a tint does not change the answer.
 */
#include "IconTestSupport.h"

#include "Tovi/Icons/IconPainter.h"

#include <QPainter>

namespace tovi::test {

int alphaAt(const QImage& icon, qreal x, qreal y) {
  // Image pixels per design unit, so the same design point can be checked at whatever size the
  // icon was rendered.
  const qreal unit = icon.width() / IconPainter::designSize;
  return qAlpha(icon.pixel(int(x * unit), int(y * unit)));
}

int coveredPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
  }
  return count;
}

bool drawsOutsideBox(const IconDrawing& drawing) {
  constexpr int scale = 3;
  constexpr int box = int(IconPainter::designSize) * scale;
  QImage canvas(3 * box, 3 * box, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    // Moved before scaled, so the offset counts in canvas pixels and the design origin lands on
    // the middle box's corner.
    painter.translate(box, box);
    painter.scale(scale, scale);
    drawing(painter);
  }
  const QRect inside(box, box, box, box);
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      if (!inside.contains(x, y) && qAlpha(canvas.pixel(x, y)) > 0) return true;
    }
  }
  return false;
}

}  // namespace tovi::test
