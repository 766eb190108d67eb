#pragma once

#include <QWidget>

namespace tovi::test {

// A window that answers save and undo, as the editor does.
class FakeEditor : public QWidget {
  Q_OBJECT
 public slots:
  void saveDocument() { ++saves; }
  void undo() { ++undos; }

 public:
  int saves = 0;
  int undos = 0;
};

}  // namespace tovi::test
