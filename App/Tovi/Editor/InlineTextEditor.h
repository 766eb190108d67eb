#pragma once

#include <QTextEdit>

#include <functional>

namespace tovi {

// The plain text field laid over a text mark while it is typed: no wrapping, no margin, no
// frame and no scroll bars, so the canvas sizes it to its text. Its own undo serves the
// typing while it is open.
class InlineTextEditor : public QTextEdit {
  Q_OBJECT

 public:
  // `onEscape` runs for the Escape key, which keeps the text instead of discarding it.
  InlineTextEditor(std::function<void()> onEscape, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> onEscape_;
};

}  // namespace tovi
