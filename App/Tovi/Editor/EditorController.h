#pragma once

#include "Tovi/Editor/EditorWindowController.h"

#include <qcoro/qcorotask.h>

#include <QUuid>

#include <map>
#include <memory>

namespace tovi {

class CaptureActions;
class CaptureItem;
class EditorModel;
class HistorySink;
class Notifier;
class ThumbnailSink;

// The open editors, at most one per capture: the only way into the editor, used after a
// capture and by the thumbnails, pins and history. It owns each window until the window
// closes. Main thread only.
//
//   editors.open(item);
class EditorController {
 public:
  using Item = std::shared_ptr<CaptureItem>;

  // `services`, `actions`, `history` and `thumbnails` serve every editor window, whose toasts
  // go to `notifier`.
  EditorController(EditorWindowController::Services services, CaptureActions& actions, HistorySink& history,
                   ThumbnailSink& thumbnails, Notifier& notifier);
  // Takes the open windows with it, without their close sequence.
  ~EditorController();
  EditorController(const EditorController&) = delete;
  EditorController& operator=(const EditorController&) = delete;

  // Presents the item's editor: the open one as it is (its tool, selection and undo
  // history kept), else a new one on the item's current document.
  void open(const Item& item);

  // The model of the capture's open editor, none when it has none: item-wide edits such as
  // hiding sensitive text go through it, or the editor's next change would overwrite them.
  EditorModel* model(const QUuid& captureID) const;

  // Hides the sensitive text on the capture, through its open editor when it has one, and
  // announces what was hidden. Gives the number of marks added.
  QCoro::Task<int> hideSensitive(Item item);

  // The open editors by capture id; an editor leaves as its window closes.
  const std::map<QUuid, EditorWindowController*>& controllers() const { return controllers_; }

 private:
  EditorWindowController::Services services_;
  CaptureActions& actions_;
  HistorySink& history_;
  ThumbnailSink& thumbnails_;
  Notifier& notifier_;
  std::map<QUuid, EditorWindowController*> controllers_;
};

}  // namespace tovi
