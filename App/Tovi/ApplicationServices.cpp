#include "Tovi/ApplicationServices.h"

#include "Platform/SingleInstance.h"
#include "Tovi/Common/AppInfo.h"
#include "Tovi/Common/Fonts.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/Permissions.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/Quit.h"
#include "Tovi/Common/SystemShortcuts.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/MenuBar/MainMenu.h"
#include "Tovi/MenuBar/StatusItemController.h"
#include "Tovi/WhatsNew/WhatsNew.h"
#include "Tovi/Wiring.h"
#include "ToviKit/Naming/SmartTitle.h"

#include <QApplication>
#include <QMenuBar>
#include <QWidget>

namespace tovi {

ApplicationServices::ApplicationServices() = default;

ApplicationServices::~ApplicationServices() = default;

Preferences& ApplicationServices::preferences() { return Preferences::shared(); }

void ApplicationServices::installMainMenu() {
  mainMenu_ = MainMenu::make(
      qApp, {Wiring::showAbout, Wiring::showSettings, [] { Wiring::showHistory(QString()); }, Quit::request});
  MainMenu::installInTrackedWindows(*mainMenu_);
}

void ApplicationServices::registerFonts() { Fonts::registerFonts(); }

void ApplicationServices::runSaveCheck(const QString& folder, const QString& report) {
  Wiring::runSaveCheck(folder, report);
}

void ApplicationServices::runSystemKeysCheck(const QString& report) { SystemShortcuts::runCheck(report); }

void ApplicationServices::runSnapshots(const QString& folder) { Wiring::runSnapshots(folder); }

bool ApplicationServices::becomeSingleInstance(std::function<void()> reopen) {
  instance_ = SingleInstance::claim();
  if (!instance_) return false;
  QObject::connect(instance_.get(), &SingleInstance::reopenRequested, instance_.get(), std::move(reopen));
  return true;
}

void ApplicationServices::createStatusItem() {
  statusItem_.reset();
  statusItem_ = std::make_unique<StatusItemController>(Wiring::statusItem());
}

void ApplicationServices::installHotkeyHandler() { HotkeyCenter::shared().install(); }

void ApplicationServices::takeStandardKeysIfNeeded() {
  CommandTable::takeStandardKeysIfNeeded(preferences(), Wiring::shortcuts());
}

void ApplicationServices::registerHotkeys() {
  CommandTable::registerHotkeys(HotkeyCenter::shared(), preferences(), Wiring::commands());
}

void ApplicationServices::purgeHistory() { Wiring::purgeHistory(); }

void ApplicationServices::startUpdater() { Updater::shared().start(); }

void ApplicationServices::prewarmSmartTitles() { SmartTitle::prewarm(); }

void ApplicationServices::updateDock() { WindowRegistry::update(); }

bool ApplicationServices::screenCaptureGranted() {
  return Permissions::granted(Permissions::Pane::screenCapture);
}

bool ApplicationServices::showWhatsNewIfUpdated() {
  return WhatsNew::showIfUpdated(preferences().defaults(), appVersion(), Wiring::showWhatsNew);
}

void ApplicationServices::showOnboarding(OnboardingStep step) { Wiring::showOnboarding(step); }

void ApplicationServices::showHistory(const QString& query) { Wiring::showHistory(query); }

bool ApplicationServices::hasVisibleWindows() {
  for (const QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && WindowRegistry::isTracked(window)) return true;
  }
  return false;
}

QString ApplicationServices::appVersion() { return AppInfo::version(); }

}  // namespace tovi
