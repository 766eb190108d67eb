/*
 * Forwards each toolbar command to the editor window, testing the weak pointer on every call
 * because the window can be destroyed between two clicks.
 */
#include "Tovi/Editor/EditorActions.h"

#include "Tovi/Editor/EditorWindowController.h"

namespace tovi {

void EditorActions::share() const {
  if (controller) controller->share(shareAnchor->view);
}

void EditorActions::pin() const {
  if (controller) controller->pin();
}

void EditorActions::save() const {
  if (controller) controller->saveDocument();
}

void EditorActions::saveAs() const {
  if (controller) controller->saveDocumentAs();
}

void EditorActions::copy() const {
  if (controller) controller->copy();
}

void EditorActions::done() const {
  if (controller) controller->done();
}

}  // namespace tovi
