#pragma once

#include "Platform/ScreenGrabber.h"
#include "Tovi/AppServices.h"
#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureCoordinator.h"
#include "Tovi/Capture/SaveSettings.h"
#include "Tovi/Capture/TextCapture.h"
#include "Tovi/Capture/ThumbnailSink.h"
#include "Tovi/CommandTable.h"
#include "Tovi/Common/ApplicationWindows.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/Common/StandardKeys.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Common/X11ShortcutsDesktop.h"
#include "Tovi/History/HistoryWindowController.h"
#include "Tovi/MenuBar/StatusItemController.h"
#include "Tovi/Recording/RecordingResultServices.h"
#include "Tovi/Settings/HistoryPane.h"
#include "Tovi/Settings/SettingsView.h"
#include "Tovi/Settings/ShortcutRecorder.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>

namespace tovi {

class CaptureItem;
class HistoryController;
class PinController;
class Preferences;
class QuickAccessController;
class RecordingController;

// The composition root: owns the application's controllers and shared windows over the
// real parts, and binds the seams between features. Features never wire each other: a
// feature gets what it needs handed to its constructor, bound here.
//
// The parts are made at their first need, all together and in dependency order, so that a
// command-line mode can point the settings and the history at scratch places first
// (Preferences::setDefaultsOverride, HistoryController::setFolderOverride). They go in the
// reverse order when the application object goes, which must be before QApplication.
// It is the application's one notifier, the one place that says what a capture can become,
// the capture coordinator's screen and follow-up, the parts' way to the thumbnails, which
// are made after some of the parts that show them, and the menus' way to its own windows
// and its end. Main thread only.
//
//   Application application;           // after the QApplication
//   application.showHistory(QString());
class Application final : public Notifier,
                          public CaptureActions,
                          public CaptureCoordinator::Screen,
                          public CaptureCoordinator::FollowUp,
                          public ThumbnailSink,
                          public ApplicationWindows {
 public:
  using Item = std::shared_ptr<CaptureItem>;

  Application();
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Preferences& preferences();
  HotkeyCenter& hotkeys() { return hotkeys_; }
  Updater& updater() { return updater_; }
  HistoryController& history();
  PinController& pins();
  QuickAccessController& thumbnails();
  RecordingController& recorder();
  CaptureCoordinator& coordinator();

  // Toasts, and failures as the capture coordinator reports them.
  void toast(const QString& title, const std::optional<QString>& detail, const QString& symbol,
             double seconds) override;
  void dismiss(const QString& title) override;
  void report(const CaptureError& error) override;

  // The clipboard, the save folder and the Save As dialog with saveSettings(), the pins
  // and the editor.
  bool copy(const CaptureItem& item) override;
  Result<QString, Exporter::SaveError> save(const Item& item, bool announce) override;
  QCoro::Task<Result<QString, Exporter::SaveError>> saveOffThread(Item item, bool announce) override;
  void saveAs(const Item& item, QWidget* window, std::function<void(const QString& path)> saved) override;
  Result<std::optional<QString>, ExportError> resave(const CaptureItem& item) override;
  Result<QString, ExportError> exportFile(const CaptureItem& item) override;
  void pin(const Item& item) override;
  void openEditor(const Item& item) override;
  // The thumbnails.
  void showThumbnail(const Item& item) override;
  void refreshThumbnail(const Item& item) override;
  // A recording's result window: plays, trims and converts a recorded capture.
  void openRecording(const std::shared_ptr<CaptureItem>& item);
  // Applies the history's retention setting, and shows the history window searching for
  // `query`.
  void purgeHistory();
  void showHistory(const QString& query) override;
  // The settings captures are saved under now, smart titles going to the history.
  SaveSettings saveSettings();
  // Settings, about, what's new and onboarding windows. The settings window opens on the
  // page last shown, the about window is its About page.
  void showSettings() override;
  void showAbout() override;
  void showWhatsNew() override;
  void showOnboarding(OnboardingStep step);
  // Ends the application through its normal quit.
  void quit() override;
  // Replaces every global hot key of the application with the current ones.
  void registerHotkeys();

  // At launch: delivers the recordings that an earlier run left in the temporary folder, and
  // removes what is stale there.
  void recoverRecordings();
  // Before the process ends: finishes a running recording as Stop does, and waits until the
  // history has stored what it was given. Nothing to do when the parts were never made.
  QCoro::Task<> finishWork();

  // The command-line self-checks and the snapshot mode; each ends the process.
  void runSaveCheck(const QString& folder, const QString& report);
  void runSnapshots(const QString& folder);

  // What follows a setting beyond the settings themselves: the Dock icon follows showInDock
  // on every set, and smart titles are readied when smartNames is switched on. The
  // application's preferences follow from the start.
  static void followSettings(Preferences& prefs);

  // The history window's services: the history, its row actions and the defaults its frame
  // is kept in.
  HistoryWindowController::Services historyWindowServices();
  // The settings window's services, and its pages.
  SettingsView::Services settingsServices();
  QWidget* settingsPage(SettingsTab tab);
  // The shortcut recorders' hold on the application's hot keys.
  ShortcutRecorder::Services shortcutRecorderServices();
  // The History page's actions on the history.
  HistoryPane::Services historyPaneServices();
  // The twelve global commands: the capture commands over the capture coordinator, "Open
  // History" to showHistory().
  HotkeyCommands commands();
  // The desktop's screenshot shortcuts under the standard keys' switch: for the launch's
  // take-over, onboarding and the Shortcuts settings. Made with the preferences' store at
  // its first need.
  StandardKeys& standardKeys();
  // What the menu bar item's capture and recording rows do; its other rows open this
  // application's windows.
  StatusItemController::Services statusItem();
  // The capture coordinator's overlay and countdown, and text capture's services.
  CaptureCoordinator::Services captureCoordinatorServices();
  TextCapture::Services textCaptureServices();
  // The result window's, over the clipboard and the media player.
  RecordingResultServices recordingResultServices();

  // The screen as the capture coordinator reads it: the grabber, the permission and the
  // displays Qt shows.
  bool screenAccessGranted() override;
  void showPermissionOnboarding() override;
  QCoro::Task<Result<ShareableContent, CaptureError>> content() override;
  QCoro::Task<Result<QImage, CaptureError>> grab(Display display, std::optional<Rect> rect,
                                                 ScreenGrabber::Options options,
                                                   const ShareableContent* listed) override;
  std::uint32_t displayUnderMouse() override;
  double pixelScale(std::uint32_t displayID) override;
  bool liveScreenShowsThrough() override;
  std::optional<QString> frontAppName() override;
  // Captures made with the capture settings, delivered, read for text or scrolled.
  Item makeItem(CaptureKind kind, const QImage& image, double scale,
                const std::optional<QString>& app) override;
  QCoro::Task<Result<Item, CaptureError>> windowItem(ShareableWindow window,
                                                     std::optional<QString> app) override;
  QCoro::Task<> recognizeText(QImage image) override;
  void deliver(const Item& item, bool playSound, bool clipboardOnly) override;
  void startScrolling(const Display& display, const Rect& rect, const ShareableContent& content,
                      const std::optional<QString>& app) override;

 private:
  struct Parts;
  Parts& parts();
  // The features' views of the preferences.
  struct Views;
  Views& views();
  // The desktop as onboarding sees it.
  class OnboardingDesktop;
  // The application as the snapshot mode stages it.
  class SnapshotSubject;

  // Made before the other parts, which read them while they are made, and the features'
  // views of them with them.
  std::unique_ptr<Preferences> preferences_;
  std::unique_ptr<Views> views_;
  // The application's one hold on global hot keys, its grabber of stills, and its updater,
  // which has no configuration on this platform.
  HotkeyCenter hotkeys_;
  X11ShortcutsDesktop shortcutsDesktop_{hotkeys_};
  ScreenGrabber grabber_;
  Updater updater_;
  std::unique_ptr<StandardKeys> standardKeys_;
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<OnboardingDesktop> onboardingDesktop_;
  std::unique_ptr<SnapshotSubject> snapshots_;
};

}  // namespace tovi
