#pragma once

#include "Support/ModelPrinters.h"
#include "Tovi/Capture/SelectionOutcome.h"

#include <QEvent>
#include <QPointF>

#include <ostream>
#include <vector>

class QWidget;

namespace tovi {

class SelectionView;

// Events sent straight to a view, as the platform would deliver them.
void key(QWidget& view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void mouse(QWidget& view, QEvent::Type type, QPointF at, Qt::MouseButtons buttons);
// Press, one move and release of the first button.
void dragOut(QWidget& view, QPointF from, QPointF to);

// The outcomes a view reports, in order.
struct OutcomeLog {
  explicit OutcomeLog(SelectionView& view);
  std::vector<SelectionOutcome> outcomes;
};

// Readable selection values in test failure messages.

void PrintTo(const SelectionAction& action, std::ostream* os);
void PrintTo(const SelectionOutcome& outcome, std::ostream* os);

}  // namespace tovi
