#pragma once

#include "Tovi/AppServices.h"

#include <memory>

class QMenuBar;

namespace tovi {

class SingleInstance;
class StatusItemController;

// The real parts the delegate starts. Those not built yet stand in with the least they
// must do: the history's retention does nothing; the save check and the snapshot mode
// report that this build has none and end the process; onboarding, what's new and
// the history show plain windows.
class ApplicationServices final : public AppServices {
 public:
  ApplicationServices();
  ~ApplicationServices() override;

  Preferences& preferences() override;
  void installMainMenu() override;
  void registerFonts() override;
  void runSaveCheck(const QString& folder, const QString& report) override;
  void runSystemKeysCheck(const QString& report) override;
  void runSnapshots(const QString& folder) override;
  bool becomeSingleInstance(std::function<void()> reopen) override;
  void createStatusItem() override;
  void installHotkeyHandler() override;
  void takeStandardKeysIfNeeded() override;
  void registerHotkeys() override;
  void startUpdater() override;
  void prewarmSmartTitles() override;
  void purgeHistory() override {}
  void updateDock() override;
  bool screenCaptureGranted() override;
  bool showWhatsNewIfUpdated() override;
  void showOnboarding(OnboardingStep step) override;
  void showHistory(const QString& query) override;
  bool hasVisibleWindows() override;
  QString appVersion() override;

  // The menu bar item (its icon shows only where the desktop has a tray); null until made.
  StatusItemController* statusItem() const { return statusItem_.get(); }

 private:
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<QMenuBar> mainMenu_;
  std::unique_ptr<StatusItemController> statusItem_;
};

}  // namespace tovi
