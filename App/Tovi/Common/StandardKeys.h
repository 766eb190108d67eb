#pragma once

#include <functional>

namespace tovi {

class DefaultsStore;
class Notifier;

namespace SystemShortcuts {
class Desktop;
}

// The desktop's own screenshot shortcuts as the user's "use the standard keys" choice
// sees them: taken over for that choice or given back, over one desktop and the
// preferences' store that keeps their backup. The launch, onboarding and the Shortcuts
// settings share the application's one. Main thread only.
class StandardKeys {
 public:
  // `desktop`, `store` and `notifier` must outlive this; `registerHotkeys` registers the
  // application's hot keys again.
  StandardKeys(SystemShortcuts::Desktop& desktop, DefaultsStore& store, Notifier& notifier,
               std::function<void()> registerHotkeys);

  // Whether the desktop's shortcuts are taken over (SystemShortcuts::isTakenOver).
  bool isTakenOver() const;
  // Takes them over; whether they are all off now (SystemShortcuts::takeOver).
  bool takeOver();
  // The user's choice: takes the shortcuts over (on a failure telling the user how to
  // switch them off by hand) or gives them back, then registers the hot keys again.
  void apply(bool on);
  // At launch: while `useStandardKeys` and taken over, switches off live what came back
  // on (SystemShortcuts::reapplyIfNeeded).
  void reapplyIfNeeded(bool useStandardKeys);

 private:
  SystemShortcuts::Desktop& desktop_;
  DefaultsStore& store_;
  Notifier& notifier_;
  std::function<void()> registerHotkeys_;
};

}  // namespace tovi
