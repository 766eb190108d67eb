#pragma once

#include "Tovi/Common/CommandKeys.h"

#include <QAction>
#include <QWidget>

namespace tovi::test {

// A window that answers save and undo with actions of its own on the menu's keys, as the
// editor does, and disables undo while it has nothing to undo.
class FakeEditor : public QWidget {
 public:
  FakeEditor() {
    save->setShortcut(CommandKeys::save());
    connect(save, &QAction::triggered, this, [this] { ++saves; });
    undo->setShortcut(CommandKeys::undo());
    connect(undo, &QAction::triggered, this, [this] { ++undos; });
    addActions({save, undo});
  }

  void setCanUndo(bool can) { undo->setEnabled(can); }

  QAction* save = new QAction(this);
  QAction* undo = new QAction(this);
  int saves = 0;
  int undos = 0;
};

}  // namespace tovi::test
