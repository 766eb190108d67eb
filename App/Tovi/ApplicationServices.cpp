#include "Tovi/ApplicationServices.h"

#include "Platform/SingleInstance.h"
#include "Tovi/AppDelegate.h"
#include "Tovi/Capture/CaptureCoordinator.h"
#include "Tovi/Common/CommandTable.h"
#include "Tovi/Common/Fonts.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/Permissions.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/Quit.h"
#include "Tovi/Common/SystemShortcuts.h"
#include "Tovi/Common/Toast.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/MenuBar/MainMenu.h"
#include "Tovi/MenuBar/StatusItemController.h"
#include "Tovi/Recording/RecordingController.h"
#include "Tovi/StandInWindows.h"
#include "ToviKit/Naming/SmartTitle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QMenuBar>
#include <QWidget>

namespace tovi {

namespace {

// A mode this build has no part for: said so, and the process ends without a report, as
// a failed check (a caller must not take the missing report for a pass).
void unavailableMode(const char* flag) {
  qWarning().noquote() << "Pictavo:" << flag << "is not available in this build";
  QCoreApplication::exit(1);
}

// The settings, about and what's-new windows, until they are built.
void showSettings() { StandInWindows::show(QCoreApplication::translate("Settings", "Pictavo Settings")); }
void showAbout() { StandInWindows::show(QCoreApplication::translate("Settings", "About Pictavo")); }
void showWhatsNew() {
  StandInWindows::show(QCoreApplication::translate("WhatsNew", "What's New in Pictavo"));
}
void quit() { Quit::request(); }

}  // namespace

ApplicationServices::ApplicationServices() = default;

ApplicationServices::~ApplicationServices() = default;

Preferences& ApplicationServices::preferences() { return Preferences::shared(); }

void ApplicationServices::installMainMenu() {
  mainMenu_ = MainMenu::make(qApp, {showAbout, showSettings, [this] { showHistory(QString()); }, quit});
  MainMenu::installInTrackedWindows(*mainMenu_);
}

void ApplicationServices::registerFonts() { Fonts::registerFonts(); }

void ApplicationServices::runSaveCheck(const QString&, const QString&) { unavailableMode("--check-save"); }

void ApplicationServices::runSystemKeysCheck(const QString& report) { SystemShortcuts::runCheck(report); }

void ApplicationServices::runSnapshots(const QString&) { unavailableMode("--snapshot-windows"); }

bool ApplicationServices::becomeSingleInstance(std::function<void()> reopen) {
  instance_ = SingleInstance::claim();
  if (!instance_) return false;
  QObject::connect(instance_.get(), &SingleInstance::reopenRequested, instance_.get(), std::move(reopen));
  return true;
}

void ApplicationServices::createStatusItem() {
  statusItem_.reset();
  statusItem_ = std::make_unique<StatusItemController>(StatusItemController::Services{
      &preferences(), &Updater::shared(),
      CommandTable::actions(CaptureCoordinator::shared(), [this] { showHistory(QString()); }),
      [](int seconds) { CaptureCoordinator::shared().captureScreen(seconds, false); },
      [] { RecordingController::shared().stop(); }, showSettings, showAbout, showWhatsNew, quit});
}

void ApplicationServices::installHotkeyHandler() { HotkeyCenter::shared().install(); }

void ApplicationServices::takeStandardKeysIfNeeded() {
  CommandTable::takeStandardKeysIfNeeded(preferences(), CommandTable::Shortcuts::standard());
}

void ApplicationServices::registerHotkeys() {
  CommandTable::registerHotkeys(
      HotkeyCenter::shared(), preferences(),
      CommandTable::actions(CaptureCoordinator::shared(), [this] { showHistory({}); }));
}

void ApplicationServices::startUpdater() { Updater::shared().start(); }

void ApplicationServices::prewarmSmartTitles() { SmartTitle::prewarm(); }

void ApplicationServices::updateDock() { WindowRegistry::update(); }

bool ApplicationServices::screenCaptureGranted() {
  return Permissions::granted(Permissions::Pane::screenCapture);
}

bool ApplicationServices::showWhatsNewIfUpdated() {
  DefaultsStore& store = preferences().defaults();
  const std::optional<QString> seen = store.get<QString>(AppDelegate::lastSeenVersionKey);
  store.set(AppDelegate::lastSeenVersionKey, appVersion());
  if (seen == appVersion()) return false;
  showWhatsNew();
  return true;
}

void ApplicationServices::showOnboarding(OnboardingStep step) { StandInWindows::showOnboarding(step); }

void ApplicationServices::showHistory(const QString&) {
  StandInWindows::show(QCoreApplication::translate("History", "Pictavo History"));
}

bool ApplicationServices::hasVisibleWindows() {
  for (const QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && WindowRegistry::isTracked(window)) return true;
  }
  return false;
}

QString ApplicationServices::appVersion() {
  const QString version = QCoreApplication::applicationVersion();
  return version.isEmpty() ? QStringLiteral("1.0") : version;
}

}  // namespace tovi
