/*
 * Draws widgets for comparison with reference pictures and feeds them made-up pointer and key
 * events. The events go straight to the widget through sendEvent, so they are handled before the
 * helper returns and the real pointer and focus play no part.
 */
#include "SettingsTestSupport.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tovi::test {

::testing::AssertionResult looksAsItsPicture(QWidget& widget, const QString& name,
                                             PictureTolerance tolerance) {
  const QImage picture = rendered(widget);
  // Whole pages at half size: still legible, and their references stay small.
  const bool page = picture.width() > 600 || picture.height() > 600;
  // The size is judged on the drawn picture: 640 by 320 is halved, 460 by 200 is not.
  return matchesReferencePicture(page ? halved(picture) : picture, QStringLiteral("settings-") + name,
                                 tolerance);
}

void hover(QWidget& widget, bool inside) {
  if (inside) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&widget, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &leave);
  }
}

void click(QWidget& widget) {
  const QPointF centre = QRectF(widget.rect()).center();
  const QPointF global = widget.mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
  // buttons() tells what is still held after the event, so the release carries none while the
  // press carries the left one.
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &release);
}

void typeKey(QWidget& widget, int key) {
  // The text is a space whatever `key` is, so only handlers that look at the key code can tell
  // keys apart.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(&widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(&widget, &release);
}

}  // namespace tovi::test
