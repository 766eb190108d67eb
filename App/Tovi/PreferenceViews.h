#pragma once

#include "Tovi/Capture/CaptureItems.h"
#include "Tovi/Capture/SaveSettings.h"

#include <memory>

namespace tovi {

class CaptureSettings;
class DeliverySettings;
class EditorSettings;
class OnboardingSettings;
class Preferences;
class QuickAccessSettings;
class RecordingSettings;
class SaveCheckSettings;
class SelectionSettings;
class ShortcutSettings;
class SnapshotSettings;

// Each feature's narrow view of the one Preferences: exactly the settings it reads and
// writes, and the change signal where it follows one. The views read and write the
// preferences they are made over, which must outlive them. Main thread only.
//
//   auto shortcuts = PreferenceViews::shortcuts(preferences);
//   WhatsNew::show(*shortcuts);
namespace PreferenceViews {

// saveFolder, imageFormat, fileNamer, nextFileCounter and smartNames as they are; a save's
// counter is recorded in fileCounter. Titles reach no history.
SaveSettings save(Preferences& preferences);
// downscaleRetina, windowBackground, windowBackgroundPreset and windowShadow as they are.
CaptureItems::Settings captureItems(const Preferences& preferences);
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
// recordShowClicks, recordShowKeys, recordSystemAudio and recordMicrophone as the switches,
// and recordFormat, read and written, recordingChanged with any of them; downscaleRetina
// and showMagnifier.
std::unique_ptr<SelectionSettings> selection(Preferences& preferences);
// afterCopy and historyDays, written; the selection's own view.
std::unique_ptr<SnapshotSettings> snapshot(Preferences& preferences);
// playSound, autoRedact, afterCopy, afterSave, afterQuickAccess and afterEditor.
std::unique_ptr<DeliverySettings> delivery(const Preferences& preferences);
// freezeScreen, hideDesktopIcons and hideNotifications; recordFormat, written; lastArea,
// read and written.
std::unique_ptr<CaptureSettings> capture(Preferences& preferences);
// recordCountdown, recordFPS, recordShowCursor, recordShowClicks, recordShowKeys,
// recordSystemAudio, recordMicrophone, recordMicrophoneID, hideNotifications and playSound.
std::unique_ptr<RecordingSettings> recording(const Preferences& preferences);

}  // namespace PreferenceViews

}  // namespace tovi
