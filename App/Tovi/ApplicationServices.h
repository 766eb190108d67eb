#pragma once

#include "Tovi/AppServices.h"

#include <QSystemTrayIcon>

#include <memory>

namespace tovi {

class SingleInstance;

// The real parts the delegate starts. Those not built yet stand in with the least they
// must do: the main menu and the history's retention do nothing; the save check and the snapshot
// mode report that this build has none and end the process; onboarding, what's new and
// the history show plain windows.
class ApplicationServices final : public AppServices {
 public:
  ApplicationServices();
  ~ApplicationServices() override;

  Preferences& preferences() override;
  void installMainMenu() override {}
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

  // The menu bar item; null without a tray.
  const QSystemTrayIcon* statusItem() const { return statusItem_.get(); }

 private:
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<QSystemTrayIcon> statusItem_;
};

}  // namespace tovi
