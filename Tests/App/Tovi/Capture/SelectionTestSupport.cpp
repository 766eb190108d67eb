/*
 * Builds key and pointer events and hands them to a widget synchronously, so a test can check the
 * effect on its next line. A log gathers what a selection view reports through its signal, and the
 * printers turn those values into text for failed expectations, the outcome printer calling the
 * action printer for the nested part.
 */
#include "SelectionTestSupport.h"

#include "Tovi/Capture/SelectionView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tovi {

void key(QWidget& view, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(&view, &event);
}

void mouse(QWidget& view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  // A move is caused by no button, so the changed button is empty even while `buttons` says the
  // left one is held.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &event);
}

void dragOut(QWidget& view, QPointF from, QPointF to) {
  mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
  mouse(view, QEvent::MouseMove, to, Qt::LeftButton);
  mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

OutcomeLog::OutcomeLog(SelectionView& view) {
  // The lambda keeps this log's address, so the log must stay where it is while the view can still
  // report.
  QObject::connect(&view, &SelectionView::finished, &view,
                   [this](const SelectionOutcome& o) { outcomes.push_back(o); });
}

void PrintTo(const SelectionAction& action, std::ostream* os) {
  // Indexed by the kind's numeric value, so the names must stand in the order of the enumerators.
  static const char* const names[] = {"timer",  "capture",     "text",     "pin",
                                      "scroll", "recordVideo", "recordGIF"};
  *os << names[int(action.kind)];
  if (action.kind == SelectionAction::Kind::timer) *os << '(' << action.seconds << ')';
}

void PrintTo(const SelectionOutcome& outcome, std::ostream* os) {
  if (const auto* a = std::get_if<SelectionOutcome::Area>(&outcome.value)) {
    *os << "area(display " << a->displayID << ", ";
    PrintTo(a->rect, os);
    *os << ", ";
    PrintTo(a->action, os);
    *os << ')';
  } else if (const auto* w = std::get_if<SelectionOutcome::Window>(&outcome.value)) {
    *os << "window(" << w->windowID << ", display " << w->displayID << ", ";
    PrintTo(w->rect, os);
    *os << ", ";
    PrintTo(w->action, os);
    *os << ')';
  } else if (const auto* f = std::get_if<SelectionOutcome::FullScreen>(&outcome.value)) {
    *os << "fullScreen(display " << f->displayID << ", ";
    PrintTo(f->action, os);
    *os << ')';
  } else {
    *os << "cancelled";
  }
}

}  // namespace tovi
