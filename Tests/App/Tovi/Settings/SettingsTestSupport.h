#pragma once

#include <QString>

#include "Support/ReferencePicture.h"
#include "Support/WidgetPictures.h"

class QWidget;

namespace tovi::test {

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

}  // namespace tovi::test
