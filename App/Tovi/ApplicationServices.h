#pragma once

#include "Tovi/AppServices.h"

#include <memory>

class QMenuBar;
class QObject;

namespace tovi {

class Application;
class SingleInstance;
class StatusItemController;

// The real parts the launch starts; the windows, the history and the command-line modes
// are the application's.
class ApplicationServices final : public AppServices {
 public:
  // `application` must outlive the services.
  explicit ApplicationServices(Application& application);
  ~ApplicationServices() override;

  Preferences& preferences() override;
  void installMainMenu() override;
  void registerFonts() override;
  void runSaveCheck(const QString& folder, const QString& report) override;
  void runSystemKeysCheck(const QString& report) override;
  void runSnapshots(const QString& folder) override;
  InstanceClaim becomeSingleInstance(std::function<void()> reopen) override;
  void announceSettingsReset() override;
  void createStatusItem() override;
  void installHotkeyHandler() override;
  void takeStandardKeysIfNeeded() override;
  void registerHotkeys() override;
  void startUpdater() override;
  void prewarmSmartTitles() override;
  void purgeHistory() override;
  void recoverRecordings() override;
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
  Application& app_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<QMenuBar> mainMenu_;
  std::unique_ptr<StatusItemController> statusItem_;
  // Holds the watch on settings that cannot be written, from the launch's announcement on.
  std::unique_ptr<QObject> settingsWatch_;
};

}  // namespace tovi
