#pragma once

#include <QColor>
#include <QImage>

#include <functional>

class QWidget;

// What a widget draws, and the pixels of it that tests count.
namespace tovi::test {

// The widget laid out at its size and drawn.
QImage rendered(QWidget& widget);

// How many pixels of `image` pass `test`.
int countPixels(const QImage& image, const std::function<bool(QColor)>& test);

// Whether `colour` is within `tolerance` of `expected` in every channel.
bool near(QColor colour, QColor expected, int tolerance = 24);

}  // namespace tovi::test
