/*
 * Finds a command's receiver through Qt's meta-object system, walking from the focused widget up
 * to its window and then to the application. The other two functions look the target up afresh on
 * each call, so a change of focus between them can change who answers.
 */
#include "Tovi/MenuBar/ResponderChain.h"

#include <QApplication>
#include <QByteArray>
#include <QMetaMethod>
#include <QMetaObject>
#include <QWidget>

namespace tovi::ResponderChain {

namespace {

// "undo" is looked up as "undo()", inherited methods included. Signals are left out, since
// invoking one would only emit it.
bool answers(const QObject* object, const char* selector) {
  const QByteArray signature = QByteArray(selector) + "()";
  const QMetaObject* meta = object->metaObject();
  const int index = meta->indexOfMethod(signature.constData());
  return index >= 0 && meta->method(index).methodType() != QMetaMethod::Signal;
}

}  // namespace

QObject* target(const char* selector, QObject* application) {
  QWidget* widget = QApplication::focusWidget();
  if (!widget) widget = QApplication::activeWindow();
  // The walk ends at the first window, so a dialog's parent window is not asked.
  for (; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
    if (answers(widget, selector)) return widget;
  }
  return application && answers(application, selector) ? application : nullptr;
}

bool isEnabled(const char* selector, QObject* application) {
  QObject* object = target(selector, application);
  // Stays true without a target or a validateCommand.
  bool enabled = true;
  if (object && object->metaObject()->indexOfMethod("validateCommand(QByteArray)") >= 0)
    QMetaObject::invokeMethod(object, "validateCommand", Q_RETURN_ARG(bool, enabled),
                              Q_ARG(QByteArray, QByteArray(selector)));
  return enabled;
}

bool send(const char* selector, QObject* application) {
  QObject* object = target(selector, application);
  return object && QMetaObject::invokeMethod(object, selector);
}

}  // namespace tovi::ResponderChain
