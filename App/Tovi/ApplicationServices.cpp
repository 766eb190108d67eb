/*
 * Carries out the steps of a launch, mostly by handing each to the one Application it refers to or
 * to static helpers for menus, fonts, permissions and windows. What it keeps itself is the main
 * menu, the menu bar item, the hold on being the single instance and the watch for settings that
 * can't be written. Becoming the single instance has three outcomes, and its result tells the
 * caller which one applies. Problems the user should know of come up as toasts through the
 * application, or as a dialog when a running instance does not answer.
 */
#include "Tovi/ApplicationServices.h"

#include "Platform/SingleInstance.h"
#include "Platform/TemporaryFolder.h"
#include "Tovi/Application.h"
#include "Tovi/Common/AppInfo.h"
#include "Tovi/Common/Fonts.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/Permissions.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/SystemShortcuts.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/MenuBar/MainMenu.h"
#include "Tovi/MenuBar/StatusItemController.h"
#include "Tovi/WhatsNew/WhatsNew.h"
#include "ToviKit/Naming/SmartTitle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace tovi {

namespace {

// Text with no translation under this context comes back as it was passed in, so the English
// source strings double as the fallback.
QString tr(const char* text) { return QCoreApplication::translate("ApplicationServices", text); }

// Says on stderr, and in a dialog where windows show, that the running instance did not
// answer a later launch: quitting it (or ending its process) lets Pictavo start again.
void tellNotResponding() {
  const QString title = tr("Pictavo is already running but not responding");
  std::fprintf(stderr, "%s\n", title.toLocal8Bit().constData());
  const QString platform = QGuiApplication::platformName();
  // These platforms show nothing on a screen, so nobody could close the dialog and exec() would
  // block the process. The line on stderr has already been written by then.
  if (platform == u"offscreen" || platform == u"minimal") return;
  QMessageBox dialog(QMessageBox::Critical, AppInfo::name(), title, QMessageBox::Ok);
  dialog.setInformativeText(tr("End the Pictavo that is running, then open Pictavo again."));
  dialog.exec();
}

// A path under the home folder as "~/…", short enough for a toast's detail.
QString homeRelative(const QString& path) {
  const QString home = QDir::homePath();
  // The slash in the test keeps a sibling folder from matching: with home /home/ann, /home/anna/x
  // stays whole, while /home/ann/x becomes ~/x. The home folder itself, without a slash after it,
  // is returned unchanged.
  return path.startsWith(home + QLatin1Char('/')) ? QLatin1Char('~') + path.mid(home.size()) : path;
}

}  // namespace

// Only a reference is kept, so the application must outlive this object.
ApplicationServices::ApplicationServices(Application& application) : app_(application) {}

ApplicationServices::~ApplicationServices() = default;

Preferences& ApplicationServices::preferences() { return app_.preferences(); }

void ApplicationServices::installMainMenu() {
  // The callback holds `this` and may run well after this method returns, so this object has to be
  // alive when a window first needs the menu.
  MainMenu::whenFirstNeeded([this](QWidget* window) {
    mainMenu_ = MainMenu::make(app_);
    MainMenu::install(*mainMenu_, window);
    MainMenu::installInTrackedWindows(*mainMenu_);
  });
}

void ApplicationServices::registerFonts() { Fonts::registerFonts(); }

void ApplicationServices::runSaveCheck(const QString& folder, const QString& report) {
  app_.runSaveCheck(folder, report);
}

void ApplicationServices::runSystemKeysCheck(const QString& report) {
  // Asking for the hot keys does not make the preferences, which leaves the check free to put its
  // scratch store in place before they are first read.
  SystemShortcuts::runCheck(app_.hotkeys(), report, [](std::shared_ptr<DefaultsStore> scratch) {
    Preferences::setDefaultsOverride(std::move(scratch));
  });
}

void ApplicationServices::runSnapshots(const QString& folder) { app_.runSnapshots(folder); }

// `reopen` is kept only when the claim succeeds through SingleInstance. On the other paths it is
// dropped and never called.
InstanceClaim ApplicationServices::becomeSingleInstance(std::function<void()> reopen) {
  const Result<QString, std::error_code> path = SingleInstance::defaultPath();
  if (!path) {
    // Its place is another user's: whatever answers there could be anyone. This process
    // goes on as the only instance it can be sure of, and says so.
    const QString folder = TemporaryFolder::usualPath();
    qWarning().noquote() << QStringLiteral(
                                "Pictavo: %1 is not this user's own folder (%2); starting without looking for "
                                "a Pictavo already running")
                                .arg(folder, QString::fromLocal8Bit(path.error().message()));
    app_.toast(tr("Pictavo can't tell if it's already running"),
               tr("%1 belongs to someone else. Opening Pictavo again starts another copy.").arg(folder),
               QStringLiteral("exclamationmark.triangle.fill"), 7);
    return InstanceClaim::claimed;
  }
  Result<std::unique_ptr<SingleInstance>, SingleInstance::Elsewhere> claim =
      SingleInstance::claim(path.value());
  if (!claim) {
    // The running instance has taken over this launch, so there is nothing to tell the user.
    if (claim.error() == SingleInstance::Elsewhere::reopened) return InstanceClaim::reopened;
    tellNotResponding();
    return InstanceClaim::notResponding;
  }
  // The claim has to move into the member before the connection below, which uses instance_ as
  // both sender and context. The handler, and the `reopen` it holds, therefore go when instance_
  // does.
  instance_ = std::move(claim).value();
  // A desktop brings an application forward when it is opened again; then the launch
  // decides what more to open.
  QObject::connect(instance_.get(), &SingleInstance::reopenRequested, instance_.get(),
                   [reopen = std::move(reopen)] {
                     WindowRegistry::bringForward();
                     reopen();
                   });
  return InstanceClaim::claimed;
}

void ApplicationServices::announceSettingsReset() {
  // A read-only settings folder would otherwise drop every change silently: the first one
  // that is not written says so, once for this run.
  if (!settingsWatch_) {
    // This object marks that the watch is set up, so calling again does not connect twice, and it
    // is also the connection's context: destroying it ends the watch.
    settingsWatch_ = std::make_unique<QObject>();
    Preferences* prefs = &preferences();
    QObject::connect(
        prefs, &Preferences::notWritten, settingsWatch_.get(), [this, prefs, told = false]() mutable {
          // exchange() returns the old value: false on the first signal, which lets the toast
          // through, and true on each later one. The flag lives in the lambda, hence `mutable`.
          if (std::exchange(told, true)) return;
          // The toast names the folder rather than the file: /home/ann/conf/a.ini is shown as
          // ~/conf.
          app_.toast(tr("Pictavo can't keep its settings"),
                     tr("%1 can't be written: changes last until Pictavo quits.")
                         .arg(homeRelative(QFileInfo(prefs->defaults().filePath()).absolutePath())),
                     QStringLiteral("exclamationmark.triangle.fill"), 7);
        });
  }
  // Empty when no damaged file was set aside. Unlike the watch above, this is looked at on every
  // call, so a second call would show the toast again.
  const std::optional<QString> kept = preferences().defaults().setAsideFile();
  if (!kept) return;
  app_.toast(tr("Pictavo's settings were reset"),
             tr("They could not be read. The damaged file is kept as %1.").arg(homeRelative(*kept)),
             QStringLiteral("exclamationmark.triangle.fill"), 7);
}

void ApplicationServices::createStatusItem() {
  // The old item goes before the new one is built. Assignment alone would construct the new one
  // first, and both would exist for a moment.
  statusItem_.reset();
  statusItem_ = std::make_unique<StatusItemController>(app_.statusItem(), app_);
  statusItem_->show();
}

void ApplicationServices::installHotkeyHandler() { app_.hotkeys().install(); }

void ApplicationServices::takeStandardKeysIfNeeded() {
  CommandTable::takeStandardKeysIfNeeded(preferences(), app_.standardKeys(), app_);
}

void ApplicationServices::registerHotkeys() { app_.registerHotkeys(); }

void ApplicationServices::purgeHistory() { app_.purgeHistory(); }

void ApplicationServices::recoverRecordings() { app_.recoverRecordings(); }

void ApplicationServices::startUpdater() { app_.updater().start(); }

void ApplicationServices::prewarmSmartTitles() { SmartTitle::prewarm(); }

void ApplicationServices::updateDock() { WindowRegistry::update(); }

bool ApplicationServices::screenCaptureGranted() {
  return Permissions::granted(Permissions::Pane::screenCapture);
}

bool ApplicationServices::showWhatsNewIfUpdated() {
  return WhatsNew::showIfUpdated(preferences().defaults(), appVersion(), [this] { app_.showWhatsNew(); });
}

void ApplicationServices::showOnboarding(OnboardingStep step) { app_.showOnboarding(step); }

void ApplicationServices::showHistory(const QString& query) { app_.showHistory(query); }

bool ApplicationServices::hasVisibleWindows() {
  // Qt's list also holds hidden windows and parentless widgets such as menus and tooltips, so a
  // window must be both visible and tracked to count. A minimized window still counts, since
  // isVisible() stays true for it.
  for (const QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && WindowRegistry::isTracked(window)) return true;
  }
  return false;
}

QString ApplicationServices::appVersion() { return AppInfo::version(); }

}  // namespace tovi
