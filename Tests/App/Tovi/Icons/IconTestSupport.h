#pragma once

#include "Tovi/Icons/DrawnIconEngine.h"

#include <QImage>
#include <QRect>

// Helpers for looking at drawn icons in tests.
namespace tovi::test {

// Alpha (0–255) of the pixel under the design-box point (x, y) of an icon image.
int alphaAt(const QImage& icon, qreal x, qreal y);

// Pixels with any coverage.
int coveredPixels(const QImage& image);

// The drawing scaled 3 times into the middle of a 3-box-wide canvas, and whether
// anything landed outside the middle box.
bool drawsOutsideBox(const IconDrawing& drawing);

}  // namespace tovi::test
