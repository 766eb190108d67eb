#pragma once

#include <memory>

namespace tovi {
class DefaultsStore;
class Preferences;
}  // namespace tovi

namespace tovi::test {

// Preferences over the standard suite (in the test's own configuration folder), made at
// first use and kept for the process, with what follows a setting bound as the
// application binds it. For tests of code that is handed the user's preferences.
Preferences& standardPreferences();

// Preferences over a scratch suite of their own, empty at the start and removed
// afterwards, so that no test sees another's settings. The suite itself is there for
// tests that write it directly or read it back through preferences of their own.
class ScratchPreferences {
 public:
  ScratchPreferences();
  ~ScratchPreferences();
  ScratchPreferences(const ScratchPreferences&) = delete;
  ScratchPreferences& operator=(const ScratchPreferences&) = delete;

  Preferences& operator*() const { return *prefs_; }
  Preferences* operator->() const { return prefs_.get(); }
  const std::shared_ptr<DefaultsStore>& store() const { return store_; }

 private:
  std::shared_ptr<DefaultsStore> store_;
  std::unique_ptr<Preferences> prefs_;
};

}  // namespace tovi::test
