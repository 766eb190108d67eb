#pragma once

#include "Tovi/Onboarding/OnboardingStep.h"

#include <QObject>
#include <QTimer>

#include <chrono>

namespace tovi {

class OnboardingSettings;
class ShortcutSettings;

// What the onboarding window shows and the user chose on it: the page, whether the screen
// may be captured (polled every second while the model lives), and the two choices of the
// shortcuts page, which take effect only when onboarding is finished. Each change signal
// fires only on a real change. Main thread only.
class OnboardingModel : public QObject {
  Q_OBJECT

 public:
  using Step = OnboardingStep;

  static constexpr std::chrono::milliseconds pollInterval{1000};

  // What onboarding may ask of the desktop and change on it.
  class Desktop {
   public:
    virtual ~Desktop() = default;
    // Whether the screen may be captured now; polled.
    virtual bool screenCaptureGranted() = 0;
    // Takes the desktop's screenshot keys over (true) or gives them back, then registers
    // the hot keys again; tells the user itself when it cannot.
    virtual void applyStandardKeys(bool on) = 0;
    // Whether the application is opened at login; registers it there (true) or not.
    virtual bool loginItemEnabled() = 0;
    virtual void setLoginItem(bool on) = 0;
    // Whether the desktop has settings of the screen-capture permission to open, and opens
    // them; X11 asks no such permission, so a desktop may have none.
    virtual bool hasPermissionSettings() = 0;
    virtual void openPermissionSettings() = 0;
    // Starts the application again and ends this instance.
    virtual void relaunch() = 0;
  };

  // At `step`, asking for the permission at once; the choices start with login on and the
  // stored standard-keys choice (on when never made). `settings` and `desktop` must outlive
  // the model.
  OnboardingModel(Step step, OnboardingSettings& settings, Desktop& desktop, QObject* parent = nullptr);

  Step step() const { return step_; }
  void setStep(Step step);
  bool granted() const { return granted_; }
  bool launchAtLogin() const { return launchAtLogin_; }
  void setLaunchAtLogin(bool on);
  bool standardKeys() const { return standardKeys_; }
  void setStandardKeys(bool on);

  const ShortcutSettings& shortcuts() const;
  bool isPolling() const { return poll_.isActive(); }
  // Stops the permission poll for good (the window is closing).
  void stopPolling() { poll_.stop(); }

  // The primary button: on to the next page, finishing on the last.
  void next();
  // One page back; nothing on the first.
  void back();
  // Stores that onboarding is done and the standard-keys choice, applies it, registers the
  // login item when asked and not there yet, and announces finished().
  void finish();

  // The permission page's buttons. None changes the model: the poll sees the outcome.
  // Asks for the permission; when it is not there, opens its settings where there are any.
  void requestPermission();
  // Whether there are settings of the permission to open.
  bool hasPermissionSettings() const { return desktop_.hasPermissionSettings(); }
  void openPermissionSettings();
  void relaunch();

 signals:
  void stepChanged();
  void grantedChanged();
  void launchAtLoginChanged();
  void standardKeysChanged();
  // finish() stored the choices: the window closes.
  void finished();

 private:
  void setGranted(bool granted);

  OnboardingSettings& settings_;
  Desktop& desktop_;
  Step step_;
  bool granted_;
  bool launchAtLogin_ = true;
  bool standardKeys_;
  QTimer poll_;
};

}  // namespace tovi
