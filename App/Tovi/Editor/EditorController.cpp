/*
 * Maps capture ids to editor windows, so opening a capture twice presents the same window. A new
 * window goes into the table before it is presented, and its close callback takes it out again.
 * Edits to a capture go to the model of its open window, or straight to the item when there is
 * none.
 */
#include "Tovi/Editor/EditorController.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/Redactor.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Common/WindowRegistry.h"

namespace tovi {

EditorController::EditorController(EditorWindowController::Services services, CaptureActions& actions,
                                   HistorySink& history, ThumbnailSink& thumbnails, Notifier& notifier)
    : services_(std::move(services)),
      actions_(actions),
      history_(history),
      thumbnails_(thumbnails),
      notifier_(notifier) {}

EditorController::~EditorController() {
  // Deleting a window directly skips its close callback, which would erase the entry this loop
  // stands on.
  for (const auto& [id, controller] : controllers_) delete controller;
}

void EditorController::open(const Item& item) {
  if (const auto open = controllers_.find(item->id); open != controllers_.end()) {
    WindowRegistry::present(open->second);
    return;
  }
  auto* controller = new EditorWindowController(item, services_, actions_, history_, thumbnails_, notifier_);
  // The window goes once closed, after its close sequence has dropped it from the table.
  controller->setAttribute(Qt::WA_DeleteOnClose);
  // The id is captured by value, so the callback does not hold the item.
  controller->setOnClose([this, id = item->id] { controllers_.erase(id); });
  controllers_.emplace(item->id, controller);
  WindowRegistry::present(controller);
}

EditorModel* EditorController::model(const QUuid& captureID) const {
  const auto open = controllers_.find(captureID);
  return open == controllers_.end() ? nullptr : &open->second->model();
}

QCoro::Task<int> EditorController::hideSensitive(Item item) {
  if (EditorModel* open = model(item->id)) return open->hideSensitive();
  return Redactor::apply(std::move(item), &notifier_);
}

}  // namespace tovi
