/*
 * Joins the program's parts: it fills their tables of services with functions that lead to one
 * another and makes shared instances from those tables. The lambdas look a controller up when they
 * run, so parts that call each other, such as the editor and the thumbnails, need no fixed order
 * of making. A capture goes from the coordinator to the one CaptureDelivery, which can copy, save,
 * file and show it; a thumbnail then leads on to the editor, a pin or the recording result.
 * Preferences feed these tables and so must not depend on them. At the end, finishWork waits for
 * work still under way.
 */
#include "Tovi/Wiring.h"

#include "Platform/DefaultsStore.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/FileViewer.h"
#include "Platform/FrontApplication.h"
#include "Platform/InputInjector.h"
#include "Platform/MediaPlayer.h"
#include "Platform/Microphones.h"
#include "Platform/Recording/X11ScreenStream.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/WindowList.h"
#include "Platform/X11Hotkeys.h"
#include "Tovi/AppDelegate.h"
#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/CaptureCoordinator.h"
#include "Tovi/Capture/CaptureDelivery.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/CaptureItems.h"
#include "Tovi/Capture/Countdown.h"
#include "Tovi/Capture/Exporter.h"
#include "Tovi/Capture/OverlaySelection.h"
#include "Tovi/Capture/OverlayWindows.h"
#include "Tovi/Capture/Redactor.h"
#include "Tovi/Capture/Resave.h"
#include "Tovi/Capture/SaveAs.h"
#include "Tovi/Capture/SaveFolderCheck.h"
#include "Tovi/Capture/SelectionSession.h"
#include "Tovi/Capture/TextCapture.h"
#include "Tovi/Common/AppInfo.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/LoginItem.h"
#include "Tovi/Common/Permissions.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/Quit.h"
#include "Tovi/Common/Sound.h"
#include "Tovi/Common/SystemShortcuts.h"
#include "Tovi/Common/Toast.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/Editor/EditorController.h"
#include "Tovi/Editor/SharePicker.h"
#include "Tovi/History/HistoryController.h"
#include "Tovi/History/HistoryWindowController.h"
#include "Tovi/Onboarding/OnboardingController.h"
#include "Tovi/Pin/PinController.h"
#include "Tovi/QuickAccess/QuickAccessController.h"
#include "Tovi/Recording/KeystrokeOverlay.h"
#include "Tovi/Recording/KeystrokeView.h"
#include "Tovi/Recording/RecordingController.h"
#include "Tovi/Recording/RecordingResultController.h"
#include "Tovi/Recording/RecordingWindows.h"
#include "Tovi/Scrolling/ScrollingCaptureController.h"
#include "Tovi/SelfCheck/SaveCheck.h"
#include "Tovi/Settings/AboutPane.h"
#include "Tovi/Settings/CapturePane.h"
#include "Tovi/Settings/GeneralPane.h"
#include "Tovi/Settings/HistoryPane.h"
#include "Tovi/Settings/RecordingPane.h"
#include "Tovi/Settings/SavingPane.h"
#include "Tovi/Settings/SettingsWindowController.h"
#include "Tovi/Settings/ShortcutsPane.h"
#include "Tovi/Settings/ThumbnailsPane.h"
#include "Tovi/Snapshot/SnapshotMode.h"
#include "Tovi/WhatsNew/WhatsNew.h"
#include "ToviKit/Naming/SmartTitle.h"
#include "ToviKit/Text/TextRecognizer.h"
#include "ToviKit/Video/GIFEncoder.h"
#include "ToviKit/Video/VideoExport.h"

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>

#include <utility>

namespace tovi {

namespace {

using Item = std::shared_ptr<CaptureItem>;

void log(const QString& line) { qWarning().noquote() << line; }

// Finished recordings and scrolling captures come back through the coordinator.
void deliverFinished(const Item& item, bool playSound) {
  CaptureCoordinator::shared().deliver(item, playSound);
}
void report(const CaptureError& error) { CaptureCoordinator::shared().report(error); }

TextCapture& textCapture() {
  static TextCapture capture(Wiring::textCaptureServices());
  return capture;
}

// The text on a picture, read accurately in the automatic languages, codes included; ""
// when none can be read.
QCoro::Task<QString> recognizedText(QImage image, OcrReadings::Priority priority) {
  // The picture comes by value, so the coroutine's frame keeps it alive across the wait. A reading
  // that failed and one that found no text can both end as an empty string; a caller that must
  // tell them apart needs the outcome itself, which textCaptureServices passes on.
  const auto outcome = co_await TextRecognizer::recognize(image, false, {}, true, priority);
  co_return outcome ? outcome->text() : QString();
}

// Saves into the save folder in the preferred format.
Result<QString, Exporter::SaveError> saveToFolder(const Item& item, bool announce) {
  return Exporter::save(item, std::nullopt, std::nullopt, announce, Wiring::saveSettings());
}

// A file of the capture for dragging out and sharing.
Result<QString, ExportError> exportFile(const CaptureItem& item) {
  return item.exportFile(Wiring::saveSettings(), std::nullopt);
}

HistoryController::Services historyServices() {
  HistoryController::Services s;
  s.preferences = &Preferences::shared();
  // Nobody waits for the history's reading of a capture.
  s.recognize = [](QImage image) { return recognizedText(std::move(image), OcrReadings::Priority::utility); };
  s.now = [] { return QDateTime::currentDateTime(); };
  s.log = log;
  s.announce = [](const QString& title, const QString& detail) {
    Toast::show(title, detail, QStringLiteral("exclamationmark.triangle.fill"), 7);
  };
  return s;
}

// The coordinator's deliver service and finishWork must share this one object, as the wait at the
// end of the process covers only deliveries made through it. The lambda that fills the table is
// part of the static's initialisation and so runs once.
CaptureDelivery& captureDelivery() {
  static CaptureDelivery delivery([] {
    CaptureDelivery::Services s;
    s.preferences = &Preferences::shared();
    s.playShutter = [] { Sound::playShutter(Preferences::shared()); };
    // A lambda that awaits must name its return type, as a coroutine's cannot be deduced. Taking
    // the item by value gives the task its own share of the capture, whatever the caller drops
    // meanwhile.
    s.redact = [](Item item) -> QCoro::Task<> { co_await Redactor::apply(std::move(item), false); };
    s.copy = [](const CaptureItem& item) { return CaptureClipboard::copy(item); };
    s.save = [](const Item& item, bool announce) {
      return Exporter::saveOffThread(item, announce, Wiring::saveSettings());
    };
    s.addToHistory = Wiring::addToHistory;
    s.clipboardHolds = CaptureClipboard::holdsFile;
    s.openEditor = Wiring::openEditor;
    s.showThumbnail = [](const Item& item) { QuickAccessController::shared().show(item); };
    s.toast = &Toast::show;
    s.log = log;
    return s;
  }());
  return delivery;
}

ThumbnailModel::Services thumbnailServices() {
  ThumbnailModel::Services s;
  s.preferences = &Preferences::shared();
  s.copy = [](const CaptureItem& item) { return CaptureClipboard::copy(item); };
  s.save = saveToFolder;
  s.saveAs = [](const Item& item) { SaveAs::saveAs(item, nullptr, Wiring::saveSettings()); };
  s.resave = Resave::resave;
  s.reveal = FileViewer::reveal;
  s.report = report;
  s.openEditor = Wiring::openEditor;
  s.openRecording = Wiring::openRecording;
  s.makeGIF = [](const Item& item) { RecordingResultController::shared().makeGIF(item); };
  s.compact = [](const Item& item) { RecordingResultController::shared().compact(item); };
  s.pin = [](const Item& item) { PinController::shared().pin(item); };
  s.recognizeText = [](QImage image) {
    return recognizedText(std::move(image), OcrReadings::Priority::userInitiated);
  };
  s.setClipboardText = CaptureClipboard::copyText;
  s.redact = [](Item item) { return EditorController::shared().hideSensitive(std::move(item)); };
  s.updateHistory = [](const Item& item) { HistoryController::shared().update(item); };
  s.deleteFromHistory = [](const QString& id) { HistoryController::shared().deleteItem(id); };
  s.showHistory = Wiring::showHistory;
  s.exportForDrag = exportFile;
  s.toast = &Toast::show;
  return s;
}

EditorWindowController::Services editorServices() {
  EditorWindowController::Services s;
  s.preferences = &Preferences::shared();
  // Saves from the editor, like those from a pin, are announced each time. Thumbnails and
  // recording results are given saveToFolder itself and choose through its second argument.
  s.save = [](const Item& item) { return saveToFolder(item, true); };
  s.saveAs = [](const Item& item, QWidget* window, std::function<void(const QString& path)> saved) {
    SaveAs::saveAs(item, window, Wiring::saveSettings(), std::move(saved));
  };
  s.copy = [](const CaptureItem& item) { return CaptureClipboard::copy(item); };
  s.pin = [](const Item& item) { PinController::shared().pin(item); };
  s.exportFile = exportFile;
  s.share = SharePicker::show;
  s.updateHistory = [](const Item& item) { HistoryController::shared().update(item); };
  s.refreshThumbnail = [](const Item& item) { QuickAccessController::shared().refresh(item); };
  s.resave = Resave::resave;
  s.alert = [](const QString& text) {
    QMessageBox alert(QMessageBox::Warning, AppInfo::name(), text, QMessageBox::Ok);
    alert.setWindowModality(Qt::ApplicationModal);
    // exec() runs an event loop of its own and returns when the box is closed. The caller waits,
    // but timers and other events still arrive, so state it relies on may have changed by then.
    alert.exec();
  };
  s.toast = &Toast::show;
  s.screenArea = [] {
    // primaryScreen() is null while Qt knows of no screen. The rectangle returned then has no
    // size, so a caller must be ready for an empty area.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
  };
  return s;
}

PinWindow::Services pinServices() {
  PinWindow::Services s;
  s.copy = [](const CaptureItem& item) { return CaptureClipboard::copy(item); };
  s.save = [](const Item& item) { return saveToFolder(item, true); };
  s.openEditor = Wiring::openEditor;
  s.report = report;
  s.toast = &Toast::show;
  return s;
}

}  // namespace

namespace Wiring {

TextCapture::Services textCaptureServices() {
  TextCapture::Services s;
  s.preferences = &Preferences::shared();
  s.recognize = [](QImage image) -> QCoro::Task<RecognitionOutcome<TextRecognizer::Result>> {
    co_return co_await TextRecognizer::recognize(image, false, {}, true);
  };
  s.setClipboardText = CaptureClipboard::copyText;
  s.playShutter = [] { Sound::playShutter(Preferences::shared()); };
  s.toast = &Toast::show;
  s.report = report;
  return s;
}

RecordingResultServices recordingResultServices() {
  RecordingResultServices s;
  s.trim = VideoExport::trim;
  s.encodeGIF = [](const QString& video, const QString& to, const GIFEncoder::Options& options) {
    return GIFEncoder::encode(video, to, options);
  };
  s.compact = [](const QString& source, const QString& to, qint64 targetBytes) {
    return VideoExport::compact(source, to, targetBytes);
  };
  s.save = saveToFolder;
  s.copy = [](const CaptureItem& item) { return CaptureClipboard::copy(item); };
  s.copyFile = CaptureClipboard::copyFile;
  s.replaceVideo = [](const Item& item) { HistoryController::shared().replaceVideo(item); };
  s.refreshThumbnail = [](const Item& item) { QuickAccessController::shared().refresh(item); };
  s.historyFolder = [] { return HistoryController::shared().folder(); };
  s.makePlayer = MediaPlayer::make;
  s.title = [](const CaptureItem& item) {
    return item.suggestedBaseName(Wiring::saveSettings(), std::nullopt);
  };
  s.report = report;
  s.toast = &Toast::show;
  return s;
}

// Made at first use and deleted while the application object goes, before Qt lets go of
// the display; never by exit()'s handlers, which run after Qt's own state is gone (Qt ends
// the process with exit() when the X server goes away).
OverlayWindows& overlayWindows() {
  static OverlayWindows* windows = nullptr;
  if (!windows) {
    windows = new OverlayWindows;
    // The static needs no capture, so the lambda converts to the plain function pointer that
    // qAddPostRoutine takes. The pointer is emptied before the windows are deleted, so nobody is
    // given windows that are half gone; a call after that would make a new set.
    qAddPostRoutine([] { delete std::exchange(windows, nullptr); });
  }
  return *windows;
}

CaptureCoordinator::Services captureCoordinatorServices() {
  CaptureCoordinator::Services s;
  s.preferences = &Preferences::shared();
  s.screenAccessGranted = [] { return Permissions::granted(Permissions::Pane::screenCapture); };
  s.content = [] { return ScreenGrabber::shared().content(); };
  s.grab = [](Display display, std::optional<Rect> rect, ScreenGrabber::Options options) {
    return ScreenGrabber::shared().capture(std::move(display), rect, options);
  };
  s.displayUnderMouse = [] { return DisplayGeometry::displayID(DisplayGeometry::screenUnderMouse()); };
  // The screen behind the id may be gone by the time this is asked; the coordinator's fallback
  // then stands in for its ratio.
  s.pixelScale = [](std::uint32_t id) {
    const QScreen* screen = DisplayGeometry::screen(id);
    return screen ? screen->devicePixelRatio() : CaptureCoordinator::fallbackScale;
  };
  s.liveScreenShowsThrough = &SelectionSession::liveScreenShowsThrough;
  s.makeSelection =
      [](SelectionPurpose purpose, const CaptureCoordinator::FrozenImages& frozen, bool showFrozen,
         bool windowMode,
         CaptureCoordinator::Completion completion) -> std::unique_ptr<CaptureCoordinator::Selection> {
    // Each selection is an object of its own, owned by the caller, while the overlay windows are
    // one shared set that is made at the first selection.
    return std::make_unique<OverlaySelection>(purpose, frozen, showFrozen, windowMode, std::move(completion),
                                              Preferences::shared(), overlayWindows());
  };
  s.countdown = [](int seconds) { return Countdown::run(seconds); };
  s.frontAppName = [] { return FrontApplication::name(); };
  s.makeItem = [](CaptureKind kind, const QImage& image, double scale, const std::optional<QString>& app) {
    return CaptureItems::make(Preferences::shared(), kind, image, scale, app);
  };
  s.windowItem = [](ShareableWindow window, std::optional<QString> app) -> QCoro::Task<CaptureResult<Item>> {
    const Preferences& prefs = Preferences::shared();
    // window and app came by value and so outlast the wait; prefs may be held by reference across
    // it because the shared Preferences is never destroyed. The shadow setting is read before the
    // grab, while prefs goes to CaptureItems::window only after it.
    const auto grabbed = co_await ScreenGrabber::shared().capture(window, prefs.windowShadow());
    if (!grabbed) co_return grabbed.error();
    co_return CaptureItems::window(prefs, grabbed->image, grabbed->scale, app);
  };
  s.recognizeText = [](QImage image) -> QCoro::Task<> {
    co_await textCapture().recognizeText(std::move(image));
  };
  s.deliver = [](const Item& item, bool playSound, bool clipboardOnly) {
    captureDelivery().deliver(item, playSound, clipboardOnly);
  };
  // Even this question makes the recorder when there is none yet, with its windows and keystroke
  // overlay, and finishWork will then end it.
  s.recordingActive = [] { return RecordingController::shared().isActive(); };
  s.startRecording = [](const RecordTarget& target, bool gif) {
    RecordingController::shared().start(target, gif);
  };
  s.stopRecording = [] { RecordingController::shared().stop(); };
  s.startScrolling = [](const Display& display, const Rect& rect, const ShareableContent& content,
                        const std::optional<QString>& app) {
    ScrollingCaptureController::shared().start(display, rect, content, app);
  };
  s.pin = [](const Item& item) { PinController::shared().pin(item); };
  s.showPermissionOnboarding = [] { Wiring::showOnboarding(OnboardingStep::permission); };
  s.toast = &Toast::show;
  return s;
}

}  // namespace Wiring

// The shared instances: made at first use, never destroyed (they serve until the process
// ends; the X server lets go of the hot-key grabs then).

namespace {
// The shared instances that the end of the process waits for, once made.
RecordingController* madeRecorder = nullptr;
HistoryController* madeHistory = nullptr;
}  // namespace

Preferences& Preferences::shared() {
  static Preferences* const instance = [] {
    // defaultsOverride() is asked once, at the first use, so a store set after that has no effect.
    // Nothing reached from here may call shared(): entering a static's initialiser again while it
    // runs is undefined behaviour, so followSettings is given the object itself.
    const std::shared_ptr<DefaultsStore> override = defaultsOverride();
    auto* prefs = new Preferences(override ? override : DefaultsStore::standard());
    Wiring::followSettings(*prefs);
    return prefs;
  }();
  return *instance;
}

HotkeyCenter& HotkeyCenter::shared() {
  static HotkeyCenter* const instance = new HotkeyCenter(X11Hotkeys::connect());
  return *instance;
}

CaptureCoordinator& CaptureCoordinator::shared() {
  static CaptureCoordinator* const instance = new CaptureCoordinator(Wiring::captureCoordinatorServices());
  return *instance;
}

QuickAccessController& QuickAccessController::shared() {
  static QuickAccessController* const instance =
      new QuickAccessController(Preferences::shared(), thumbnailServices());
  return *instance;
}

HistoryController& HistoryController::shared() {
  // Assigning through madeHistory records the instance in the same one-time step that makes it,
  // and only after the constructor has returned; finishWork reads that pointer. folderOverride()
  // counts only if it is set before this first use.
  static HistoryController* const instance = madeHistory =
      new HistoryController(folderOverride(), historyServices());
  return *instance;
}

EditorController& EditorController::shared() {
  static EditorController* const instance = new EditorController(editorServices());
  return *instance;
}

PinController& PinController::shared() {
  static PinController* const instance = new PinController(pinServices());
  return *instance;
}

namespace {
// Kept apart from RecordingController::shared() because runSnapshots puts its demo panels on the
// same windows.
RecordingWindows& recordingWindows() {
  static RecordingWindows* const windows = new RecordingWindows;
  return *windows;
}
}  // namespace

RecordingController& RecordingController::shared() {
  // windows and keys are static, so the lambdas below can use them without a capture and cannot
  // outlive them.
  static RecordingWindows* const windows = &recordingWindows();
  static KeystrokeOverlay* const keys = new KeystrokeOverlay(
      [](std::uint32_t key, std::uint16_t modifiers) { return HotkeyCenter::shared().holdsKey(key, modifiers); });
  RecordingController::Services s{deliverFinished, report};
  s.showBorder = [](const RecordTarget& target) { windows->showBorder(target); };
  s.showPanel = [] {
    // The panel is told where the keystroke view stands, or gets nullopt when there is none.
    // Calling shared() in here relies on the lambda running after the controller is made: called
    // from its constructor, it would enter the static's initialiser again.
    std::optional<Rect> capsule;
    if (const KeystrokeView* view = keys->window()) capsule = Rect::fromQRectF(QRectF(view->geometry()));
    windows->showPanel(RecordingController::shared(), capsule);
  };
  s.closeWindows = [] { windows->close(); };
  s.prepareKeystrokes = [](const RecordTarget& target) -> std::optional<std::uint32_t> {
    return keys->prepare(target);
  };
  s.startKeystrokes = [] { keys->start(); };
  s.stopKeystrokes = [] { keys->stop(); };
  s.started = [] {
    // With afterSave off the folder is not checked at all. Otherwise it is worked out from the
    // settings of this moment, gathered the same way as for a save.
    if (Preferences::shared().afterSave())
      SaveFolderCheck::warnBeforeRecording(Wiring::saveSettings().target(std::nullopt, std::nullopt).folder,
                                           Toast::show);
  };
  // The recorder gets a maker of streams and not a stream: each call returns a new X11ScreenStream
  // that belongs to the caller. madeRecorder is set in the same step, for finishWork.
  static RecordingController* const instance = madeRecorder =
      new RecordingController(std::move(s), Preferences::shared(), ScreenGrabber::shared(),
                              [] { return std::make_unique<X11ScreenStream>(); });
  return *instance;
}

RecordingResultController& RecordingResultController::shared() {
  static RecordingResultController* const instance =
      new RecordingResultController(Wiring::recordingResultServices());
  return *instance;
}

ScrollingCaptureController& ScrollingCaptureController::shared() {
  static InputInjector* const injector = InputInjector::connect().release();
  static ScrollingCaptureController* const instance =
      new ScrollingCaptureController({deliverFinished, report}, ScreenGrabber::shared(), *injector);
  return *instance;
}

namespace Wiring {

void openEditor(const Item& item) { EditorController::shared().open(item); }
void openRecording(const Item& item) { RecordingResultController::shared().open(item); }

SaveSettings saveSettings() {
  // Gathered afresh on each call, so a changed preference counts from the next save on. Callers
  // should take their settings from here and not from SaveSettings::of, which would leave out the
  // hook that gives a history entry its title.
  SaveSettings settings = SaveSettings::of(Preferences::shared());
  settings.addHistoryTitle = addHistoryTitle;
  return settings;
}

// Hands on the history's own task. Written as a coroutine, this function would hold only a
// reference to item during the wait, and the caller's item may be gone by then.
QCoro::Task<> addToHistory(const Item& item) { return HistoryController::shared().add(item); }
void addHistoryTitle(const Item& item, const QString& title) {
  HistoryController::shared().addTitle(item, title);
}
void purgeHistory() { HistoryController::shared().purge(); }
HistoryWindowController::Services historyWindowServices() {
  HistoryModel::Services s;
  s.copy = [](const CaptureItem& item) { return CaptureClipboard::copy(item); };
  s.setClipboardText = CaptureClipboard::copyText;
  s.reveal = FileViewer::reveal;
  s.openEditor = openEditor;
  s.openRecording = openRecording;
  s.saveAs = [](const Item& item, QWidget* window) { SaveAs::saveAs(item, window, saveSettings()); };
  s.pin = [](const Item& item) { PinController::shared().pin(item); };
  s.toast = &Toast::show;
  return {&HistoryController::shared(), std::move(s), &Preferences::shared().defaults()};
}

void showHistory(const QString& query) { HistoryWindowController::show(query, historyWindowServices()); }

void showSettings() { SettingsWindowController::show(std::nullopt, settingsServices()); }
void showAbout() { SettingsWindowController::show(SettingsTab::about, settingsServices()); }
void showWhatsNew() { WhatsNew::show(Preferences::shared()); }
void showOnboarding(OnboardingStep step) {
  OnboardingModel::Services s;
  s.screenCaptureGranted = [] { return Permissions::granted(Permissions::Pane::screenCapture); };
  // The function outlives the temporary table it is taken from: what it holds is a reference to
  // the store of the shared Preferences.
  s.applyStandardKeys = shortcuts().apply;
  s.loginItemEnabled = LoginItem::enabled;
  s.setLoginItem = LoginItem::set;
  // Without such settings to open, the service keeps its default, so whoever calls it has to test
  // it first.
  if (Permissions::hasSettings(Permissions::Pane::screenCapture))
    s.openPermissionSettings = [] { Permissions::open(Permissions::Pane::screenCapture); };
  s.relaunch = Permissions::relaunch;
  OnboardingController::show(step, Preferences::shared(), s);
}

void recoverRecordings() {
  RecordingController::shared().recoverInterrupted();
  // And the files drags and shares of an ended process left.
  CaptureItem::removeStaleExports(QDir::tempPath(), QDateTime::currentDateTime());
}

QCoro::Task<> finishWork() {
  // The order follows the work: ending the recorder can deliver a last recording, and a delivery
  // can file its item in the history, so each step is awaited before the next is asked. The made
  // pointers are tested because shared() would build a recorder or a history just to end it.
  // madeHistory must be read after the delivery has settled, as that filing may be what makes the
  // history.
  if (madeRecorder) co_await madeRecorder->end();
  // A recording delivered as the recorder ended is saved, then filed.
  co_await captureDelivery().settled();
  if (madeHistory) co_await madeHistory->settled();
}

void runSaveCheck(const QString& folder, const QString& report) {
  SaveCheck::Services s;
  // Handed over as a function, so filling this table does not yet make the preferences; the check
  // does when it asks. The return type is needed, as a deduced one would drop the reference and
  // try to copy the object.
  s.preferences = []() -> Preferences& { return Preferences::shared(); };
  s.prewarmSmartTitles = [] { SmartTitle::prewarm(); };
  s.deliver = [](const Item& item) { CaptureCoordinator::shared().deliver(item, false); };
  s.exportForDrag = exportFile;
  s.closeThumbnails = [] { QuickAccessController::shared().closeAll(); };
  s.quit = Quit::request;
  SaveCheck::run(folder, report, std::move(s));
}

void runSnapshots(const QString& folder) {
  SnapshotMode::Services s;
  s.showOnboarding = [](OnboardingStep step) {
    // Only pictured: the permission page as a user without the permission sees it, and
    // nothing of the desktop is asked or changed.
    OnboardingModel::Services staged;
    staged.screenCaptureGranted = [] { return false; };
    staged.applyStandardKeys = [](bool) {};
    staged.loginItemEnabled = [] { return false; };
    staged.setLoginItem = [](bool) {};
    staged.relaunch = [] {};
    OnboardingController::show(step, Preferences::shared(), staged);
  };
  s.showSettings = [](SettingsTab tab) { SettingsWindowController::show(tab, settingsServices()); };
  s.showHistory = showHistory;
  // The demo works on the same windows and the same recorder as a real recording, so showPanels
  // and endPanels belong together as a pair.
  s.recording.showPanels = [](const Rect& area, QScreen* screen) {
    return recordingWindows().demoPanels(RecordingController::shared(), area, screen);
  };
  s.recording.endPanels = [] { RecordingController::shared().endDemoRecording(); };
  s.recording.resultTitle = [](const CaptureItem& item) {
    return item.suggestedBaseName(saveSettings(), std::nullopt);
  };
  s.showWhatsNew = showWhatsNew;
  s.makeStatusItem = [] { return std::make_unique<StatusItemController>(statusItem()); };
  s.preferences = []() -> Preferences& { return Preferences::shared(); };
  s.quit = Quit::request;
  SnapshotMode::run(folder, std::move(s));
}

void followSettings(Preferences& prefs) {
  // The signal tells of later changes only, so the present value is applied first. This runs while
  // Preferences::shared() is still making its object, so the code has to use prefs and not
  // shared(). With prefs as the context object, the connection ends with it.
  WindowRegistry::setShowInDock(prefs.showInDock());
  QObject::connect(&prefs, &Preferences::assigned, &prefs, [&prefs](Preferences::Setting setting) {
    if (setting == Preferences::Setting::showInDock) WindowRegistry::setShowInDock(prefs.showInDock());
  });
  // Smart titles are readied when switched on.
  prefs.observe(Preferences::Setting::smartNames, &prefs, [&prefs] {
    if (prefs.smartNames()) SmartTitle::prewarm();
  });
}

SettingsView::Services settingsServices() {
  SettingsView::Services s;
  s.preferences = &Preferences::shared();
  s.page = settingsPage;
  s.applyStandardKeys = shortcuts().apply;
  return s;
}

ShortcutRecorder::Services shortcutRecorderServices() {
  ShortcutRecorder::Services s;
  // A grabbed combination goes to the grab and not to the focused widget, so the recorder has to
  // let go of the program's own hot keys to hear them pressed. registerHotkeys is the other half:
  // without it the hot keys stay off. It does nothing while there is no delegate.
  s.unregisterHotkeys = [] { HotkeyCenter::shared().unregisterAll(); };
  s.registerHotkeys = [] {
    if (AppDelegate* delegate = AppDelegate::shared()) delegate->registerHotkeys();
  };
  s.probe = [](const KeyCombo& combo) {
    HotkeyCenter& center = HotkeyCenter::shared();
    // With no X server to ask, nothing is known to be taken.
    return !center.isAvailable() || center.probe(combo);
  };
  s.keyCode = [](const QKeyEvent& event) {
    // On X11 these are the server's key code and key symbol, the terms in which hot keys are
    // grabbed; QKeyEvent::key() would give Qt's own numbering instead.
    return HotkeyCenter::shared().keyCode(event.nativeScanCode(), event.nativeVirtualKey());
  };
  return s;
}

HistoryPane::Services historyPaneServices() {
  // Filled by position, so the order must match the members of HistoryPane::Services. The folder
  // and the deletion are lambdas because they need the shared history, which is looked up only
  // when they run.
  return {purgeHistory, showHistory, [] { return HistoryController::shared().folder(); }, FileViewer::reveal,
          [] { HistoryController::shared().deleteAll(); }};
}

QWidget* settingsPage(SettingsTab tab) {
  // Each page is made without a parent, so the caller has to give it one or delete it. There is no
  // default, which lets the compiler warn of a tab without a case. The about tab leaves the switch
  // for the return at the end, so the function returns a page on every path.
  switch (tab) {
    case SettingsTab::general:
      return new GeneralPane(Preferences::shared(), {LoginItem::enabled, LoginItem::set});
    case SettingsTab::saving:
      return new SavingPane(Preferences::shared(),
                            {FileViewer::reveal, [] {
                               // The frontmost of the other programs' windows that names its program.
                               for (const WindowInfo& window : WindowList::onScreenWindows())
                                 if (!window.ownerName.isEmpty()) return std::optional(window.ownerName);
                               return std::optional<QString>();
                             }});
    case SettingsTab::thumbnails:
      return new ThumbnailsPane(Preferences::shared());
    case SettingsTab::capture:
      return new CapturePane(Preferences::shared());
    case SettingsTab::recording:
      return new RecordingPane(Preferences::shared(), {Microphones::attached});
    // The braces give s a scope of its own; without them the later case labels would jump past its
    // initialisation, which C++ forbids.
    case SettingsTab::shortcuts: {
      ShortcutsPane::Services s;
      // With no X server to ask, the page claims nothing about the desktop's keys.
      s.systemKeysOff = [] {
        return !HotkeyCenter::shared().isAvailable() || SystemShortcuts::systemKeysOff();
      };
      s.applyStandardKeys = shortcuts().apply;
      s.openKeyboardShortcuts = Permissions::openKeyboardShortcuts;
      s.recorder = shortcutRecorderServices();
      return new ShortcutsPane(Preferences::shared(), std::move(s));
    }
    case SettingsTab::history:
      return new HistoryPane(Preferences::shared(), historyPaneServices());
    case SettingsTab::about:
      break;
  }
  return new AboutPane(Updater::shared(), AppInfo::information());
}

CommandTable::Actions commands() {
  // showHistory takes a query and the command has none to give, so the lambda supplies it.
  return CommandTable::actions(CaptureCoordinator::shared(), [] { showHistory(QString()); });
}

CommandTable::Shortcuts shortcuts() {
  // The lambdas refer to the store itself, which belongs to the shared Preferences and is never
  // destroyed, so they may be kept long after this call has returned.
  DefaultsStore& store = Preferences::shared().defaults();
  return {[&store] { return SystemShortcuts::isTakenOver(store); },
          [&store] { return SystemShortcuts::takeOver(store); },
          [&store](bool on) {
            // The hot keys are registered again from apply's callback, since the keys the desktop
            // holds decide which combinations the program can grab. Without a delegate there is
            // nothing to register.
            SystemShortcuts::apply(on, store, [] {
              if (AppDelegate* delegate = AppDelegate::shared()) delegate->registerHotkeys();
            });
          },
          [] { SystemShortcuts::reapplyIfNeeded(Preferences::shared()); }, &Toast::show};
}

StatusItemController::Services statusItem() {
  // Filled by position. showSettings, showAbout and showWhatsNew have the same signature, so two
  // of them swapped would still compile and open the wrong window. Unlike the lambdas, the
  // addresses make their instances at once, the recorder among them, so finishWork then has one to
  // end.
  return {&Preferences::shared(),
          &Updater::shared(),
          &RecordingController::shared(),
          &PinController::shared(),
          &QuickAccessController::shared(),
          commands(),
          [](int seconds) { CaptureCoordinator::shared().captureScreen(seconds, false); },
          [] { RecordingController::shared().stop(); },
          showSettings,
          showAbout,
          showWhatsNew,
          Quit::request};
}

}  // namespace Wiring

}  // namespace tovi
