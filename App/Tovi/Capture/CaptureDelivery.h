#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tovi {

class CaptureActions;
class CaptureItem;
class Notifier;
class Preferences;

// What happens to every finished capture: the shutter sound, then, in a task of its own,
// the automatic hiding of sensitive text, and the copy, save, history entry and the one
// follow-up (editor, thumbnail or a "copied" toast) the preferences ask for. A capture
// asked for "to the clipboard" is only copied and recorded in the history. Preferences
// are read when the step that needs them runs. Main thread only.
//
//   CaptureDelivery delivery(services, actions, notifier);
//   delivery.deliver(item, true, false);
class CaptureDelivery {
 public:
  using Item = std::shared_ptr<CaptureItem>;

  // What delivery uses beyond itself; the composition root binds the application's own.
  struct Services {
    Preferences* preferences = nullptr;
    std::function<void()> playShutter;
    // Adds redaction marks over the sensitive text found on the item, silently.
    std::function<QCoro::Task<>(Item item)> redact;
    std::function<void(const Item& item)> addToHistory;
    std::function<void(const Item& item)> showThumbnail;
    std::function<void(const QString& line)> log;
  };

  // Copies, saves and opens the editor through `actions` and says how it went through
  // `notifier`; both outlive the delivery.
  CaptureDelivery(Services services, CaptureActions& actions, Notifier& notifier);

  // Plays the shutter (when `playSound` and the sound preference say so) and starts the
  // rest, which runs on without being awaited.
  void deliver(const Item& item, bool playSound, bool clipboardOnly);

 private:
  QCoro::Task<> clipboardOnlyTask(Item item);
  QCoro::Task<> normalTask(Item item);
  // Hides sensitive text when the preference is on and the item is a still.
  QCoro::Task<> redactIfAsked(const Item& item);
  // Files the item in the history; copies it again when that moved the file the clipboard
  // holds (`copied`).
  void fileInHistory(const Item& item, bool copied);
  // Says the capture was copied, and why a recording cut short is short.
  void toastCopied(const CaptureItem& item);

  Services services_;
  CaptureActions& actions_;
  Notifier& notifier_;
  Preferences& prefs_;
  // Expires with the object: a task that resumes after it went ends there.
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace tovi
