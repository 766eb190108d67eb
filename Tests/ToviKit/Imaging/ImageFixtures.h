#pragma once

#include "Support/ModelPrinters.h"

#include <QImage>

#include <functional>

namespace tovi::test {

// An ARGB32 premultiplied image whose pixel (x, y) is pixel(x, y).
QImage imageOf(int width, int height, const std::function<QRgb(int x, int y)>& pixel);
// A premultiplied image of one colour.
QImage uniformImage(int width, int height, QRgb premultiplied);
// Every pixel different: red is x, green is y (so sides up to 256), opaque.
QImage coordinateImage(int width, int height);

}  // namespace tovi::test
