/*
 * Records the requests of a launch as strings in one list, so that a test can compare which steps
 * ran and in what order. Questions that count as steps, such as the screen capture check, are
 * noted first and then answered from their field. Preferences, visible windows and the version are
 * answered without a note. A test sets the answer fields before running the sequence and reads the
 * list afterwards.
 */
#pragma once

#include "Tovi/AppServices.h"

#include <QStringList>

#include <utility>

// Services for the launch sequence that only note, in order, what was asked of
// them ("showOnboarding welcome"), answering from plain fields.
namespace tovi::test {

class FakeAppServices : public AppServices {
 public:
  // Kept by reference, so the preferences must outlive this object.
  explicit FakeAppServices(Preferences& preferences) : preferences_(preferences) {}

  QStringList calls;
  // By default the instance is claimed, screen capture is granted and there is no news to show; a
  // test changes just the answers its case needs.
  InstanceClaim instance = InstanceClaim::claimed;
  bool screenCapture = true;
  bool whatsNew = false;
  bool visibleWindows = false;
  QString version = QStringLiteral("2.0");
  // What becomeSingleInstance was handed.
  std::function<void()> reopen;

  Preferences& preferences() override { return preferences_; }
  void installMainMenu() override { calls << QStringLiteral("installMainMenu"); }
  void registerFonts() override { calls << QStringLiteral("registerFonts"); }
  // The paths are joined by single spaces: folder "/a" and report "/b" give "runSaveCheck /a /b".
  void runSaveCheck(const QString& folder, const QString& report) override {
    calls << QStringLiteral("runSaveCheck ") + folder + QLatin1Char(' ') + report;
  }
  void runSystemKeysCheck(const QString& report) override {
    calls << QStringLiteral("runSystemKeysCheck ") + report;
  }
  void runSnapshots(const QString& folder) override { calls << QStringLiteral("runSnapshots ") + folder; }
  // The callback is kept whatever `instance` answers, and a second call replaces it. Until the
  // first call `reopen` is empty and must not be invoked.
  InstanceClaim becomeSingleInstance(std::function<void()> onReopen) override {
    calls << QStringLiteral("becomeSingleInstance");
    reopen = std::move(onReopen);
    return instance;
  }
  void announceSettingsReset() override { calls << QStringLiteral("announceSettingsReset"); }
  void createStatusItem() override { calls << QStringLiteral("createStatusItem"); }
  void installHotkeyHandler() override { calls << QStringLiteral("installHotkeyHandler"); }
  void takeStandardKeysIfNeeded() override { calls << QStringLiteral("takeStandardKeysIfNeeded"); }
  void registerHotkeys() override { calls << QStringLiteral("registerHotkeys"); }
  void startUpdater() override { calls << QStringLiteral("startUpdater"); }
  void prewarmSmartTitles() override { calls << QStringLiteral("prewarmSmartTitles"); }
  void purgeHistory() override { calls << QStringLiteral("purgeHistory"); }
  void recoverRecordings() override { calls << QStringLiteral("recoverRecordings"); }
  void updateDock() override { calls << QStringLiteral("updateDock"); }
  bool screenCaptureGranted() override {
    calls << QStringLiteral("screenCaptureGranted");
    return screenCapture;
  }
  bool showWhatsNewIfUpdated() override {
    calls << QStringLiteral("showWhatsNewIfUpdated");
    return whatsNew;
  }
  // Any step other than welcome is noted as permission.
  void showOnboarding(OnboardingStep step) override {
    calls << (step == OnboardingStep::welcome ? QStringLiteral("showOnboarding welcome")
                                              : QStringLiteral("showOnboarding permission"));
  }
  // An empty query still leaves the trailing space: "showHistory ".
  void showHistory(const QString& query) override { calls << QStringLiteral("showHistory ") + query; }
  bool hasVisibleWindows() override { return visibleWindows; }
  QString appVersion() override { return version; }

 private:
  Preferences& preferences_;
};

}  // namespace tovi::test
