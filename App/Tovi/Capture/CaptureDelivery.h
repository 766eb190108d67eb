#pragma once

#include "Tovi/Capture/Exporter.h"
#include "ToviKit/Model/Result.h"

#include <qcoro/qcorotask.h>

#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tovi {

class CaptureActions;
class CaptureItem;
class DeliverySettings;
class HistorySink;
class Notifier;
class ThumbnailSink;

// What happens to every finished capture: the shutter sound, then, in a task of its own,
// the automatic hiding of sensitive text, and the copy, save, history entry and the one
// follow-up (editor, thumbnail or a "copied" toast) the preferences ask for. A capture
// asked for "to the clipboard" is only copied and recorded in the history. Settings
// are read when the step that needs them runs. Main thread only.
//
//   CaptureDelivery delivery(services, actions, history, thumbnails, notifier);
//   delivery.deliver(item, true, false);
class CaptureDelivery {
 public:
  using Item = std::shared_ptr<CaptureItem>;

  // What delivery uses beyond itself; the composition root binds the application's own.
  struct Services {
    // Read when the step that needs them runs; they outlive the delivery.
    const DeliverySettings* settings = nullptr;
    std::function<void()> playShutter;
    // Adds redaction marks over the sensitive text found on the item, silently.
    std::function<QCoro::Task<>(Item item)> redact;
    // Whether the clipboard still holds the file at `path` that this program put there.
    std::function<bool(const QString& path)> clipboardHolds;
    std::function<void(const QString& line)> log;
  };

  // Copies and opens the editor through `actions`, files captures in `history`, shows them
  // in `thumbnails` and says how it went through `notifier`; all outlive the delivery.
  CaptureDelivery(Services services, CaptureActions& actions, HistorySink& history, ThumbnailSink& thumbnails,
                  Notifier& notifier);

  // Plays the shutter (when `playSound` and the sound preference say so) and starts the
  // rest, which runs on without being awaited.
  void deliver(const Item& item, bool playSound, bool clipboardOnly);
  // Returns once every delivery started until now has saved its capture and handed it to
  // the history (whose own settling follows): at quit nothing is left half delivered.
  QCoro::Task<> settled();

 private:
  // Counts a delivery as running for its lifetime.
  class Running;

  QCoro::Task<> clipboardOnlyTask(Item item);
  QCoro::Task<> normalTask(Item item);
  // Hides sensitive text when the preference is on and the item is a still.
  QCoro::Task<> redactIfAsked(const Item& item);
  // Files the item in the history without waiting for it; once filed, copies it again
  // when that moved the file the clipboard took (`copied`) and still holds.
  QCoro::Task<> fileInHistory(Item item, bool copied);
  // Says the capture was copied, and why a recording cut short is short.
  void toastCopied(const CaptureItem& item);

  Services services_;
  CaptureActions& actions_;
  HistorySink& history_;
  ThumbnailSink& thumbnails_;
  Notifier& notifier_;
  const DeliverySettings& settings_;
  // Expires with the object: a task that resumes after it went ends there.
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  int running_ = 0;
  // Finished when the last running delivery ends; none while none runs.
  std::shared_ptr<QPromise<void>> idle_;
};

}  // namespace tovi
