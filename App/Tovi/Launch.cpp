#include "Tovi/Launch.h"

#include "Tovi/AppServices.h"
#include "Tovi/Common/LaunchArguments.h"
#include "Tovi/Common/Preferences.h"

#include <QCoreApplication>

#include <variant>

namespace tovi {

Launch::Launch(AppServices& services, QObject* parent) : QObject(parent), services_(services) {
  pruneTimer_.setInterval(prunePeriod);
  connect(&pruneTimer_, &QTimer::timeout, this, [this] { services_.purgeHistory(); });
}

Launch::~Launch() = default;

void Launch::run(const QStringList& arguments) {
  services_.installMainMenu();
  services_.registerFonts();

  // A command-line mode owns the rest of the process.
  const LaunchArguments::Mode mode = LaunchArguments::mode(arguments);
  if (const auto* check = std::get_if<LaunchArguments::SaveCheck>(&mode)) {
    services_.runSaveCheck(check->folder, check->report);
    return;
  }
  if (const auto* check = std::get_if<LaunchArguments::SystemKeysCheck>(&mode)) {
    services_.runSystemKeysCheck(check->report);
    return;
  }
  if (const auto* snapshots = std::get_if<LaunchArguments::Snapshots>(&mode)) {
    services_.runSnapshots(snapshots->folder);
    return;
  }
  switch (services_.becomeSingleInstance([this] { reopen(services_.hasVisibleWindows()); })) {
    case InstanceClaim::claimed:
      break;
    case InstanceClaim::reopened:
      QCoreApplication::quit();
      return;
    case InstanceClaim::notResponding:
      QCoreApplication::exit(1);
      return;
  }

  runMigration();
  // Damaged settings start over, but the user's first run does not: onboarding comes back
  // only when its own flag is missing from settings that could be read.
  Preferences& preferences = services_.preferences();
  if (preferences.defaults().setAsideFile() && !preferences.onboardingDone())
    preferences.setOnboardingDone(true);
  services_.createStatusItem();
  services_.installHotkeyHandler();
  services_.takeStandardKeysIfNeeded();
  // After the take-over: the registration reads the choice it may have recorded.
  services_.registerHotkeys();
  // Last of the launch's messages, so none of them replaces it.
  services_.announceSettingsReset();
  services_.startUpdater();
  if (preferences.smartNames()) services_.prewarmSmartTitles();
  services_.purgeHistory();
  services_.recoverRecordings();
  services_.updateDock();
  showFirstWindow(LaunchArguments::launchedAtLogin(arguments));
  // A first run records its version, so the next launch of it shows nothing new.
  if (!preferences.onboardingDone()) preferences.defaults().set(lastSeenVersionKey, services_.appVersion());
  pruneTimer_.start();
}

void Launch::reopen(bool hasVisibleWindows) {
  if (!hasVisibleWindows) services_.showHistory(QString());
}

void Launch::runMigration() {
  Preferences& preferences = services_.preferences();
  if (preferences.defaults().boolValue(migrationKey)) return;
  // Saving after each capture is switched on once; a later choice of the user stands.
  preferences.setAfterSave(true);
  preferences.defaults().set(migrationKey, true);
}

void Launch::showFirstWindow(bool loginItemLaunch) {
  const bool onboardingDone = services_.preferences().onboardingDone();
  if (!onboardingDone || !services_.screenCaptureGranted()) {
    services_.showOnboarding(onboardingDone ? OnboardingStep::permission : OnboardingStep::welcome);
    return;
  }
  if (!services_.showWhatsNewIfUpdated() && !loginItemLaunch) services_.showHistory(QString());
}

}  // namespace tovi
