#include "Tovi/Onboarding/OnboardingModel.h"

#include "Tovi/Onboarding/OnboardingSettings.h"

namespace tovi {

OnboardingModel::OnboardingModel(Step step, OnboardingSettings& settings, Desktop& desktop, QObject* parent)
    : QObject(parent),
      settings_(settings),
      desktop_(desktop),
      step_(step),
      granted_(desktop_.screenCaptureGranted()),
      standardKeys_(settings.useStandardKeys()) {
  // The timer is the model's own: it cannot fire into a model that is gone.
  poll_.setInterval(pollInterval);
  connect(&poll_, &QTimer::timeout, this, [this] { setGranted(desktop_.screenCaptureGranted()); });
  poll_.start();
}

const ShortcutSettings& OnboardingModel::shortcuts() const { return settings_.shortcuts(); }

void OnboardingModel::setStep(Step step) {
  if (step == step_) return;
  step_ = step;
  emit stepChanged();
}

void OnboardingModel::setGranted(bool granted) {
  if (granted == granted_) return;
  granted_ = granted;
  emit grantedChanged();
}

void OnboardingModel::setLaunchAtLogin(bool on) {
  if (on == launchAtLogin_) return;
  launchAtLogin_ = on;
  emit launchAtLoginChanged();
}

void OnboardingModel::setStandardKeys(bool on) {
  if (on == standardKeys_) return;
  standardKeys_ = on;
  emit standardKeysChanged();
}

void OnboardingModel::next() {
  switch (step_) {
    case Step::welcome: setStep(Step::permission); break;
    // Going on does not wait for the permission.
    case Step::permission: setStep(Step::shortcuts); break;
    case Step::shortcuts: finish(); break;
  }
}

void OnboardingModel::back() {
  switch (step_) {
    case Step::welcome: break;
    case Step::permission: setStep(Step::welcome); break;
    case Step::shortcuts: setStep(Step::permission); break;
  }
}

void OnboardingModel::finish() {
  settings_.storeFinished(standardKeys_);
  desktop_.applyStandardKeys(standardKeys_);
  // Switched off, an existing login item stays: onboarding only ever adds one.
  if (launchAtLogin_ && !desktop_.loginItemEnabled()) desktop_.setLoginItem(true);
  emit finished();
}

void OnboardingModel::requestPermission() {
  // The desktop has no prompt to show: asking is looking, and a no leads to the settings.
  if (!desktop_.screenCaptureGranted()) openPermissionSettings();
}

void OnboardingModel::openPermissionSettings() {
  if (desktop_.hasPermissionSettings()) desktop_.openPermissionSettings();
}

void OnboardingModel::relaunch() { desktop_.relaunch(); }

}  // namespace tovi
