#pragma once

#include <memory>

namespace tovi {

class EditorSettings;
class OnboardingSettings;
class Preferences;
class QuickAccessSettings;
class SaveCheckSettings;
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
// chooseFolder sets saveFolderChosen, afterSave, afterCopy (off), afterQuickAccess and
// smartNames; the folders are saveFolderChosen's.
std::unique_ptr<SaveCheckSettings> saveCheck(Preferences& preferences);
// quickAccessOnRight, quickAccessAutoClose and afterCopy.
std::unique_ptr<QuickAccessSettings> quickAccess(const Preferences& preferences);
// textStyle, textSize and smartPen, read and written; afterCopy.
std::unique_ptr<EditorSettings> editor(Preferences& preferences);

}  // namespace PreferenceViews

}  // namespace tovi
