#pragma once

#include "Tovi/Onboarding/OnboardingStep.h"

#include <QString>

#include <functional>

namespace tovi {

class Preferences;

// What a launch found when it looked for a running instance.
enum class InstanceClaim {
  // None runs: this process is the one.
  claimed,
  // One runs and has been asked to reopen: this launch goes no further.
  reopened,
  // One runs but did not answer; the user has been told, and this launch fails.
  notResponding,
};

// Everything the launch sequence starts and asks at launch and afterwards, behind
// one interface, so that the launch can be followed step by step (tests). The real one
// is ApplicationServices.
class AppServices {
 public:
  virtual ~AppServices() = default;

  // The settings the launch reads and the store of its own keys.
  virtual Preferences& preferences() = 0;

  virtual void installMainMenu() = 0;
  virtual void registerFonts() = 0;

  // The command-line modes; each ends the process itself.
  virtual void runSaveCheck(const QString& folder, const QString& report) = 0;
  virtual void runSystemKeysCheck(const QString& report) = 0;
  virtual void runSnapshots(const QString& folder) = 0;

  // Makes this process the one running instance; `reopen` then runs whenever a later
  // launch asks it to reopen. Otherwise says why it is not.
  virtual InstanceClaim becomeSingleInstance(std::function<void()> reopen) = 0;

  // Tells the user, once, when the settings could not be read at launch and started over
  // from their defaults (the damaged file was kept beside them); and from now on, once,
  // when a change of them cannot be written.
  virtual void announceSettingsReset() = 0;

  // The menu bar (tray) item, made anew.
  virtual void createStatusItem() = 0;
  virtual void installHotkeyHandler() = 0;
  // Takes over the system's screenshot shortcuts at launch when the user's choice says so.
  virtual void takeStandardKeysIfNeeded() = 0;
  // Replaces every global hot key of the application with the current ones.
  virtual void registerHotkeys() = 0;
  virtual void startUpdater() = 0;
  virtual void prewarmSmartTitles() = 0;
  // Applies the history's retention setting.
  virtual void purgeHistory() = 0;
  // Delivers the recordings an earlier run left unfinished (it was killed, or lost its X
  // server).
  virtual void recoverRecordings() = 0;
  // Settles the Dock icon (activation policy).
  virtual void updateDock() = 0;
  virtual bool screenCaptureGranted() = 0;

  // Shows what is new when this version was not seen before (remembering it either way).
  virtual bool showWhatsNewIfUpdated() = 0;
  virtual void showOnboarding(OnboardingStep step) = 0;
  virtual void showHistory(const QString& query) = 0;
  // Whether a window of the application is on the screen.
  virtual bool hasVisibleWindows() = 0;

  // The application's short version.
  virtual QString appVersion() = 0;
};

}  // namespace tovi
