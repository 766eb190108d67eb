#pragma once

#include <memory>

namespace tovi {

class OnboardingSettings;
class Preferences;
class ShortcutSettings;

// Each feature's narrow view of the one Preferences: exactly the settings it reads and
// writes, and the change signal where it follows one. The views read and write the
// preferences they are made over, which must outlive them. Main thread only.
//
//   auto shortcuts = PreferenceViews::shortcuts(preferences);
//   WhatsNew::show(*shortcuts);
namespace PreferenceViews {

// combo() of the preferences; changed with hotkeyOverrides and useStandardKeysStored.
std::unique_ptr<ShortcutSettings> shortcuts(const Preferences& preferences);
// useStandardKeys(); storeFinished sets onboardingDone, then useStandardKeysStored.
std::unique_ptr<OnboardingSettings> onboarding(Preferences& preferences);

}  // namespace PreferenceViews

}  // namespace tovi
