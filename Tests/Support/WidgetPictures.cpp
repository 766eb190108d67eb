/*
 * Draws widgets off into images of one pixel format and examines their pixels one by one.
 */
#include "Support/WidgetPictures.h"

#include <QWidget>

#include <cstdlib>

namespace tovi::test {

QImage rendered(QWidget& widget) {
  widget.ensurePolished();
  // Qt sets WA_Resized on an explicit resize, so a size the test chose is kept.
  if (!widget.testAttribute(Qt::WA_Resized)) widget.adjustSize();
  return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

int countPixels(const QImage& image, const std::function<bool(QColor)>& test) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (test(image.pixelColor(x, y))) ++count;
    }
  }
  return count;
}

// Alpha is ignored and the bound is inclusive: at 24, red 124 matches 100, 125 does not.
bool near(QColor colour, QColor expected, int tolerance) {
  return std::abs(colour.red() - expected.red()) <= tolerance &&
         std::abs(colour.green() - expected.green()) <= tolerance &&
         std::abs(colour.blue() - expected.blue()) <= tolerance;
}

}  // namespace tovi::test
