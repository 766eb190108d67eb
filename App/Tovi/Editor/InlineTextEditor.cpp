/*
 * Sets up a bare plain-text field and passes Escape to a callback, leaving other keys to
 * QTextEdit.
 */
#include "Tovi/Editor/InlineTextEditor.h"

#include <QKeyEvent>
#include <QTextDocument>

namespace tovi {

InlineTextEditor::InlineTextEditor(std::function<void()> onEscape, QWidget* parent)
    : QTextEdit(parent), onEscape_(std::move(onEscape)) {
  setAcceptRichText(false);
  setLineWrapMode(QTextEdit::NoWrap);
  document()->setDocumentMargin(0);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setUndoRedoEnabled(true);
}

void InlineTextEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) return QTextEdit::keyPressEvent(event);
  // Accepted so that Escape stops here instead of propagating to the parent widgets; the callback
  // must not be empty.
  event->accept();
  onEscape_();
}

}  // namespace tovi
