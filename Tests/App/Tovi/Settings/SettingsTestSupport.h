#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>

class QWidget;

namespace tovi::test {

// The widget laid out at its size and drawn; the picture is also written as
// "settings-<name>.png" beside the test executable, to be looked at.
QImage rendered(QWidget& widget, const QString& name);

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
