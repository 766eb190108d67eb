#pragma once

#include <QKeySequence>
#include <QList>

// The keys of the main menu's commands that a window answers with actions of its own (save,
// undo, zoom…): the menu lists them, and such a window gives its actions the same keys.
namespace tovi::CommandKeys {

// Ctrl with `key`: every command's key, the menu's own commands' too.
QKeySequence command(Qt::Key key);

QKeySequence save();
QKeySequence saveAs();
QKeySequence undo();
QKeySequence redo();
QKeySequence cut();
QKeySequence copy();
QKeySequence paste();
QKeySequence selectAll();
// "+" needs Shift on most layouts; Ctrl+= is the same key without it.
QList<QKeySequence> zoomIn();
QKeySequence zoomOut();
QKeySequence actualSize();
QKeySequence zoomToFit();

}  // namespace tovi::CommandKeys
