#pragma once

#include "Tovi/AppServices.h"
#include "Tovi/Capture/CaptureCoordinator.h"
#include "Tovi/Capture/SaveSettings.h"
#include "Tovi/Capture/TextCapture.h"
#include "Tovi/CommandTable.h"
#include "Tovi/History/HistoryWindowController.h"
#include "Tovi/MenuBar/StatusItemController.h"
#include "Tovi/Recording/RecordingResultServices.h"
#include "Tovi/Settings/HistoryPane.h"
#include "Tovi/Settings/SettingsView.h"
#include "Tovi/Settings/ShortcutRecorder.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tovi {

class CaptureItem;
class Preferences;

// The composition root: the one place that builds the application's shared controllers
// (their shared() instances are made here) over the real parts, or over stand-ins until a
// part exists, and binds the seams between features. Features never wire each other: a
// feature gets what it needs as services, and the services are bound here. Main thread only.
namespace Wiring {

// The editor: opens a capture for marking up.
void openEditor(const std::shared_ptr<CaptureItem>& item);
// A recording's result window: plays, trims and converts a recorded capture.
void openRecording(const std::shared_ptr<CaptureItem>& item);
// The history: files a capture, adds a smart title to its searchable text, applies the
// retention setting, and shows the history window searching for `query`.
QCoro::Task<> addToHistory(const std::shared_ptr<CaptureItem>& item);
void addHistoryTitle(const std::shared_ptr<CaptureItem>& item, const QString& title);
void purgeHistory();
// The settings captures are saved under now, smart titles going to addHistoryTitle().
SaveSettings saveSettings();
void showHistory(const QString& query);
// The history window's services: the shared history, its row actions and the defaults
// its frame is kept in.
HistoryWindowController::Services historyWindowServices();
// Settings, about, what's new and onboarding windows. The settings window opens on the
// page last shown, the about window is its About page.
void showSettings();
void showAbout();
void showWhatsNew();
void showOnboarding(OnboardingStep step);

// At launch: delivers the recordings that an earlier run left in the temporary folder, and
// removes what is stale there.
void recoverRecordings();
// Before the process ends: finishes a running recording as Stop does, and waits until the
// history has stored what it was given.
QCoro::Task<> finishWork();

// The command-line self-checks and the snapshot mode; each ends the process.
void runSaveCheck(const QString& folder, const QString& report);
void runSnapshots(const QString& folder);

// What follows a setting beyond the settings themselves: the Dock icon follows showInDock
// on every set, and smart titles are readied when smartNames is switched on. The shared
// preferences follow from the start.
void followSettings(Preferences& prefs);

// The settings window's services over the shared preferences, and its pages.
SettingsView::Services settingsServices();
QWidget* settingsPage(SettingsTab tab);
// The shortcut recorders' hold on the application's hot keys: the shared hot-key center,
// registering again through the application delegate.
ShortcutRecorder::Services shortcutRecorderServices();
// The History page's actions on the shared history.
HistoryPane::Services historyPaneServices();

// The twelve global commands: the capture commands over the capture coordinator, "Open
// History" to showHistory().
CommandTable::Actions commands();
// The desktop's screenshot shortcuts and the application's toast, for the launch's take-over.
CommandTable::Shortcuts shortcuts();
// What the menu bar item's rows do.
StatusItemController::Services statusItem();
// The application's own services of the capture coordinator and of text capture.
CaptureCoordinator::Services captureCoordinatorServices();
TextCapture::Services textCaptureServices();
// The result window's, over the video library, the exporter, the history and the thumbnails.
RecordingResultServices recordingResultServices();

}  // namespace Wiring

}  // namespace tovi
