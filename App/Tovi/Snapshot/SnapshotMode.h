#pragma once

#include "Tovi/Onboarding/OnboardingStep.h"
#include "Tovi/Settings/SettingsTab.h"
#include "ToviKit/Annotation/Annotation.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tovi {

class ApplicationWindows;
class CaptureItem;
class EditorController;
class HistoryController;
class Notifier;
class PinController;
class DefaultsStore;
class RecordingController;
class RecordingResults;
class RecordingWindows;
class SnapshotSettings;
class QuickAccessController;
class ScrollingCaptureController;
class StatusItemController;

// "--snapshot-windows <folder>": a scripted run that stages the application's windows one
// after another over made-up content, pictures each as a PNG in the folder, writes
// "report.txt" there and ends the application. The user's settings and history are never
// touched: the run keeps both in scratch places that are gone when it ends. Main thread only.
//
//   SnapshotMode::run(folder, subject, windows, notifier);   // returns at once; the script goes on
namespace SnapshotMode {

// The application's controllers the scenes stage their windows with.
struct Controllers {
  HistoryController& history;
  PinController& pins;
  QuickAccessController& thumbnails;
  EditorController& editors;
  ScrollingCaptureController& scrolling;
  RecordingController& recorder;
  RecordingWindows& recordingWindows;
  RecordingResults& recordingResults;
};

// What the script needs of the application beyond its own windows (ApplicationWindows).
class Subject {
 public:
  virtual ~Subject() = default;
  // Opens the onboarding window at a step, or moves the open one there; its permission
  // probe answers false, so the permission page shows its requests.
  virtual void showOnboarding(OnboardingStep step) = 0;
  // Opens the settings window on a page, or switches the open one there: the scenes picture
  // every page, where the menus only ever open the last one shown or About.
  virtual void showSettings(SettingsTab tab) = 0;
  // A menu bar item of its own, for its menu's rows.
  virtual std::unique_ptr<StatusItemController> makeStatusItem() = 0;
  // The application's settings, kept from now on in `scratch` rather than in the user's
  // suite; asked for before anything else of the application is.
  virtual SnapshotSettings& settings(std::shared_ptr<DefaultsStore> scratch) = 0;
  // The controllers, over the scratch settings and history by the time the script asks.
  virtual Controllers controllers() = 0;
  // The title of a recording's result window.
  virtual QString recordingTitle(const CaptureItem& item) = 0;
};

// The scratch settings suite: the application's own name followed by ".snapshots".
QString suiteName();

// The folder after the first "--snapshot-windows", a relative one taken from
// `workingFolder`; none when the flag is absent or last.
std::optional<QString> folder(const QStringList& arguments, const QString& workingFolder);

// The report's first line: "screen W×H pt, scale S, <product>", S in its shortest exact
// form with ".0" kept for whole numbers (1 -> "1.0", 1.25 -> "1.25").
QString screenLine(QSize points, double scale, const QString& product);

// The ten demo marks laid on the demo mail picture, one or more of each common kind:
// positions and most widths are design points times `k` (the screen's scale); the size of
// the picture, in pixels, does not change them.
std::vector<Annotation> sampleMarks(Size size, double k);

// Makes the folder (failing quietly: the pictures and the report then fail the same way),
// moves settings and history to scratch places and starts the script, which ends the
// application through `windows` when it is done; the history and what's new are opened
// there too. Its toast is shown through `notifier`; `subject` and `windows` last until the
// application ends.
void run(const QString& folder, Subject& subject, ApplicationWindows& windows, Notifier& notifier);

}  // namespace SnapshotMode

}  // namespace tovi
