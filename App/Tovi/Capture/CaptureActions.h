#pragma once

#include "Tovi/Capture/Exporter.h"
#include "ToviKit/Model/Result.h"

#include <QString>

#include <memory>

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
  // Pins it above the other windows.
  virtual void pin(const Item& item) = 0;
  // Opens it in the editor, or brings its open editor forward.
  virtual void openEditor(const Item& item) = 0;
};

}  // namespace tovi
