#pragma once

#include "Tovi/Capture/ExportError.h"
#include "Tovi/Capture/Exporter.h"
#include "ToviKit/Model/Result.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tovi {

class CaptureItem;

// What a capture can become, wherever it is shown (after the capture, in a thumbnail, a
// pin, the editor, the history): the application has one, features are handed it. Main
// thread only.
//
//   if (!actions.copy(*item)) CaptureClipboard::toastNotCopied(notifier);
//   actions.pin(item);
class CaptureActions {
 public:
  using Item = std::shared_ptr<CaptureItem>;

  virtual ~CaptureActions() = default;

  // Puts the capture on the clipboard; false when the clipboard did not take it.
  virtual bool copy(const CaptureItem& item) = 0;
  // Saves into the save folder in the preferred format; with `announce` says "Saved".
  virtual Result<QString, Exporter::SaveError> save(const Item& item, bool announce) = 0;
  // The same save with a recording's copy made off the GUI thread; the task ends once the
  // file is in place (or could not be).
  virtual QCoro::Task<Result<QString, Exporter::SaveError>> saveOffThread(Item item, bool announce) = 0;
  // Asks where to save a copy, over `window` (over no window when none), and writes it
  // there; `saved`, when given, is told the new file once it is written.
  virtual void saveAs(const Item& item, QWidget* window, std::function<void(const QString& path)> saved) = 0;
  // After an edit: writes the capture over the file it was saved to last and gives that
  // file; none when there is no such file to write.
  virtual Result<std::optional<QString>, ExportError> resave(const CaptureItem& item) = 0;
  // A temporary file of the rendered capture in the preferred format, for dragging it out
  // or sharing it.
  virtual Result<QString, ExportError> exportFile(const CaptureItem& item) = 0;
  // Pins it above the other windows.
  virtual void pin(const Item& item) = 0;
  // Opens it in the editor, or brings its open editor forward.
  virtual void openEditor(const Item& item) = 0;
};

}  // namespace tovi
