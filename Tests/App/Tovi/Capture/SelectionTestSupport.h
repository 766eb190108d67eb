#pragma once

#include "Tovi/Capture/SelectionOutcome.h"
#include "ToviKit/Model/Rect.h"

#include <memory>
#include <ostream>

namespace tovi {

class DefaultsStore;
class Preferences;

// Preferences over a scratch suite of their own, removed afterwards.
class TestPreferences {
 public:
  TestPreferences();
  ~TestPreferences();
  Preferences& operator*() const { return *prefs_; }
  Preferences* operator->() const { return prefs_.get(); }

 private:
  std::shared_ptr<DefaultsStore> store_;
  std::unique_ptr<Preferences> prefs_;
};

// Readable selection values in test failure messages.

void PrintTo(const Rect& r, std::ostream* os);
void PrintTo(const SelectionAction& action, std::ostream* os);
void PrintTo(const SelectionOutcome& outcome, std::ostream* os);

}  // namespace tovi
