#pragma once

#include "Tovi/Onboarding/OnboardingModel.h"

#include <QStringList>

#include <functional>

// The desktop as onboarding sees it, answering from plain fields and noting, in order, what
// was changed or opened on it: "apply on"/"apply off", "login item on"/"login item off",
// "open settings" and "relaunch".
namespace tovi::test {

class FakeOnboardingDesktop : public OnboardingModel::Desktop {
 public:
  bool granted = true;
  bool loginItem = false;
  bool permissionSettings = true;
  QStringList calls;
  // Runs inside applyStandardKeys, to see what was stored by then.
  std::function<void()> duringApply;

  bool screenCaptureGranted() override { return granted; }
  void applyStandardKeys(bool on) override {
    calls << (on ? QStringLiteral("apply on") : QStringLiteral("apply off"));
    if (duringApply) duringApply();
  }
  bool loginItemEnabled() override { return loginItem; }
  void setLoginItem(bool on) override {
    calls << (on ? QStringLiteral("login item on") : QStringLiteral("login item off"));
    loginItem = on;
  }
  bool hasPermissionSettings() override { return permissionSettings; }
  void openPermissionSettings() override { calls << QStringLiteral("open settings"); }
  void relaunch() override { calls << QStringLiteral("relaunch"); }
};

}  // namespace tovi::test
