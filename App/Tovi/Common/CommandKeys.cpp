/*
 * Builds each key sequence from one key with Ctrl, or with Ctrl and Shift, so the choice of
 * modifiers sits in two helpers.
 */
#include "Tovi/Common/CommandKeys.h"

namespace tovi::CommandKeys {

QKeySequence command(Qt::Key key) { return QKeySequence(QKeyCombination(Qt::ControlModifier, key)); }

namespace {

QKeySequence shiftCommand(Qt::Key key) {
  // One QKeyCombination makes a single chord; separate QKeySequence arguments would mean chords
  // pressed one after another.
  return QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key));
}

}  // namespace

QKeySequence save() { return command(Qt::Key_S); }
QKeySequence saveAs() { return shiftCommand(Qt::Key_S); }
QKeySequence undo() { return command(Qt::Key_Z); }
QKeySequence redo() { return shiftCommand(Qt::Key_Z); }
QKeySequence cut() { return command(Qt::Key_X); }
QKeySequence copy() { return command(Qt::Key_C); }
QKeySequence paste() { return command(Qt::Key_V); }
QKeySequence selectAll() { return command(Qt::Key_A); }
// Order matters to QAction::setShortcuts, which takes the first entry as the primary shortcut.
QList<QKeySequence> zoomIn() { return {command(Qt::Key_Plus), command(Qt::Key_Equal)}; }
QKeySequence zoomOut() { return command(Qt::Key_Minus); }
QKeySequence actualSize() { return command(Qt::Key_0); }
QKeySequence zoomToFit() { return command(Qt::Key_9); }

}  // namespace tovi::CommandKeys
