#pragma once

#include <QWidget>

namespace tovi::test {

// A window that answers save and undo, as the editor does, and refuses undo while it has
// nothing to undo.
class FakeEditor : public QWidget {
  Q_OBJECT
 public slots:
  void saveDocument() { ++saves; }
  void undo() { ++undos; }

 public:
  Q_INVOKABLE bool validateCommand(const QByteArray& selector) const { return selector != "undo" || canUndo; }

  int saves = 0;
  int undos = 0;
  bool canUndo = true;
};

}  // namespace tovi::test
