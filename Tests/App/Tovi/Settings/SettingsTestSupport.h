#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include "Support/ReferencePicture.h"

#include <functional>

class QWidget;

namespace tovi::test {

// The widget laid out at its size and drawn.
QImage rendered(QWidget& widget);
// Whether `widget`, laid out and drawn, matches the reference picture "settings-<name>";
// a whole page (over 600 points either way) at half its size.
::testing::AssertionResult looksAsItsPicture(QWidget& widget, const QString& name,
                                             PictureTolerance tolerance = {});

// The pointer coming onto (true) or leaving (false) a widget.
void hover(QWidget& widget, bool inside);

// A left click in the middle of a widget, pressed and released.
void click(QWidget& widget);
// A key pressed and released while `widget` has the focus.
void typeKey(QWidget& widget, int key);

// How many pixels of `image` pass `test`.
int countPixels(const QImage& image, const std::function<bool(QColor)>& test);

// Whether `colour` is within `tolerance` of `expected` in every channel.
bool near(QColor colour, QColor expected, int tolerance = 24);

}  // namespace tovi::test
