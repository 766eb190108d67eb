#include "Tovi/Wiring.h"

#include "Platform/DefaultsStore.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/FileViewer.h"
#include "Platform/FrontApplication.h"
#include "Platform/ScreenGrabber.h"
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
#include "Tovi/Capture/Redactor.h"
#include "Tovi/Capture/Resave.h"
#include "Tovi/Capture/SaveAs.h"
#include "Tovi/Capture/SelectionSession.h"
#include "Tovi/Capture/TextCapture.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/Permissions.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/Quit.h"
#include "Tovi/Common/Sound.h"
#include "Tovi/Common/SystemShortcuts.h"
#include "Tovi/Common/Toast.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/History/HistoryController.h"
#include "Tovi/Pin/PinController.h"
#include "Tovi/QuickAccess/QuickAccessController.h"
#include "Tovi/Recording/RecordingController.h"
#include "Tovi/Scrolling/ScrollingCaptureController.h"
#include "Tovi/SelfCheck/SaveCheck.h"
#include "Tovi/StandInWindows.h"
#include "Tovi/WhatsNew/WhatsNew.h"
#include "ToviKit/Naming/SmartTitle.h"
#include "ToviKit/Text/TextRecognizer.h"

#include <qcoro/qcorofuture.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace tovi {

namespace {

using Item = std::shared_ptr<CaptureItem>;

QString tr(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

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
QCoro::Task<QString> recognizedText(QImage image) {
  const auto outcome = co_await TextRecognizer::recognize(image, false, {}, true);
  co_return outcome ? outcome->text() : QString();
}

void setClipboardText(const QString& text) {
  QGuiApplication::clipboard()->clear();
  QGuiApplication::clipboard()->setText(text);
}

HistoryController::Services historyServices() {
  HistoryController::Services s;
  s.preferences = &Preferences::shared();
  s.recognize = recognizedText;
  s.now = [] { return QDateTime::currentDateTime(); };
  s.log = log;
  return s;
}

CaptureDelivery& captureDelivery() {
  static CaptureDelivery delivery([] {
    CaptureDelivery::Services s;
    s.preferences = &Preferences::shared();
    s.playShutter = [] { Sound::playShutter(Preferences::shared()); };
    s.redact = [](Item item) -> QCoro::Task<> { co_await Redactor::apply(std::move(item), false); };
    s.copy = [](const CaptureItem& item) { CaptureClipboard::copy(item); };
    s.save = [](const Item& item, bool announce) {
      return Exporter::save(item, std::nullopt, std::nullopt, announce, Wiring::saveSettings());
    };
    s.addToHistory = Wiring::addToHistory;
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
  s.copy = [](const CaptureItem& item) { CaptureClipboard::copy(item); };
  s.save = [](const Item& item, bool announce) {
    return Exporter::save(item, std::nullopt, std::nullopt, announce, Wiring::saveSettings());
  };
  s.saveAs = [](const Item& item) { SaveAs::saveAs(item, nullptr, Wiring::saveSettings()); };
  s.resave = Resave::resave;
  s.reveal = FileViewer::reveal;
  s.report = report;
  s.openEditor = Wiring::openEditor;
  // A recording's result window and its conversions are not there yet: nothing opens.
  s.openRecording = s.makeGIF = s.compact = [](const Item&) {};
  s.pin = [](const Item& item) { PinController::shared().pin(item); };
  s.recognizeText = recognizedText;
  s.setClipboardText = setClipboardText;
  s.redact = [](Item item) { return Redactor::apply(std::move(item), true); };
  s.updateHistory = [](const Item& item) { HistoryController::shared().update(item); };
  s.deleteFromHistory = [](const QString& id) { HistoryController::shared().deleteItem(id); };
  s.showHistory = Wiring::showHistory;
  s.exportForDrag = [](const CaptureItem& item) { return item.exportFile(Wiring::saveSettings(), std::nullopt); };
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
  s.setClipboardText = setClipboardText;
  s.playShutter = [] { Sound::playShutter(Preferences::shared()); };
  s.toast = &Toast::show;
  s.report = report;
  return s;
}

CaptureCoordinator::Services captureCoordinatorServices() {
  CaptureCoordinator::Services s;
  s.preferences = &Preferences::shared();
  s.screenAccessGranted = [] { return Permissions::granted(Permissions::Pane::screenCapture); };
  s.content = [] { return ScreenGrabber::shared().content(); };
  s.grab = [](Display display, std::optional<Rect> rect, ScreenGrabber::Options options) {
    return ScreenGrabber::shared().capture(std::move(display), rect, options);
  };
  s.releaseGrabBuffers = [] { ScreenGrabber::shared().releaseBuffers(); };
  s.displayUnderMouse = [] { return DisplayGeometry::displayID(DisplayGeometry::screenUnderMouse()); };
  s.pixelScale = [](std::uint32_t id) {
    const QScreen* screen = DisplayGeometry::screen(id);
    return screen ? screen->devicePixelRatio() : CaptureCoordinator::fallbackScale;
  };
  s.liveScreenShowsThrough = &SelectionSession::liveScreenShowsThrough;
  s.makeSelection =
      [](SelectionPurpose purpose, const CaptureCoordinator::FrozenImages& frozen, bool showFrozen,
         bool windowMode,
         CaptureCoordinator::Completion completion) -> std::unique_ptr<CaptureCoordinator::Selection> {
    return std::make_unique<OverlaySelection>(purpose, frozen, showFrozen, windowMode, std::move(completion),
                                              Preferences::shared());
  };
  s.countdown = [](int seconds) { return Countdown::run(seconds); };
  s.frontAppName = [] { return FrontApplication::name(); };
  s.makeItem = [](CaptureKind kind, const QImage& image, double scale, const std::optional<QString>& app) {
    return CaptureItems::make(Preferences::shared(), kind, image, scale, app);
  };
  s.windowItem = [](ShareableWindow window, std::optional<QString> app) -> QCoro::Task<CaptureResult<Item>> {
    const Preferences& prefs = Preferences::shared();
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

Preferences& Preferences::shared() {
  static Preferences* const instance = [] {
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
  static HistoryController* const instance = new HistoryController(folderOverride(), historyServices());
  return *instance;
}

PinController& PinController::shared() {
  static PinController* const instance = new PinController;
  return *instance;
}

RecordingController& RecordingController::shared() {
  static RecordingController* const instance = new RecordingController({deliverFinished, report});
  return *instance;
}

ScrollingCaptureController& ScrollingCaptureController::shared() {
  static ScrollingCaptureController* const instance =
      new ScrollingCaptureController({deliverFinished, report});
  return *instance;
}

namespace Wiring {

// The editor's window stands in for the editor until it is built.
void openEditor(const Item&) { StandInWindows::show(tr("CaptureDelivery", "Pictavo Editor")); }

SaveSettings saveSettings() {
  SaveSettings settings = SaveSettings::of(Preferences::shared());
  settings.addHistoryTitle = addHistoryTitle;
  return settings;
}

void addToHistory(const Item& item) { HistoryController::shared().add(item); }
void addHistoryTitle(const Item& item, const QString& title) {
  HistoryController::shared().addTitle(item, title);
}
void purgeHistory() { HistoryController::shared().purge(); }
void showHistory(const QString&) { StandInWindows::show(tr("History", "Pictavo History")); }

void showSettings() { StandInWindows::show(tr("Settings", "Pictavo Settings")); }
void showAbout() { StandInWindows::show(tr("Settings", "About Pictavo")); }
void showWhatsNew() { WhatsNew::show(Preferences::shared()); }
void showOnboarding(OnboardingStep step) { StandInWindows::showOnboarding(step); }

namespace {

// A mode this build has no part for: said so, and the process ends without a report, as
// a failed check (a caller must not take the missing report for a pass).
void unavailableMode(const char* flag) {
  qWarning().noquote() << "Pictavo:" << flag << "is not available in this build";
  QCoreApplication::exit(1);
}

}  // namespace

void runSaveCheck(const QString& folder, const QString& report) {
  SaveCheck::Services s;
  s.preferences = []() -> Preferences& { return Preferences::shared(); };
  s.prewarmSmartTitles = [] { SmartTitle::prewarm(); };
  s.deliver = [](const Item& item) { CaptureCoordinator::shared().deliver(item, false); };
  s.exportForDrag = [](const CaptureItem& item) { return item.exportFile(saveSettings(), std::nullopt); };
  s.closeThumbnails = [] { QuickAccessController::shared().closeAll(); };
  s.quit = Quit::request;
  SaveCheck::run(folder, report, std::move(s));
}

void runSnapshots(const QString&) { unavailableMode("--snapshot-windows"); }

void followSettings(Preferences& prefs) {
  WindowRegistry::setShowInDock(prefs.showInDock());
  QObject::connect(&prefs, &Preferences::assigned, &prefs, [&prefs](Preferences::Setting setting) {
    if (setting == Preferences::Setting::showInDock) WindowRegistry::setShowInDock(prefs.showInDock());
  });
  // Smart titles are readied when switched on.
  prefs.observe(Preferences::Setting::smartNames, &prefs, [&prefs] {
    if (prefs.smartNames()) SmartTitle::prewarm();
  });
}

CommandTable::Actions commands() {
  return CommandTable::actions(CaptureCoordinator::shared(), [] { showHistory(QString()); });
}

CommandTable::Shortcuts shortcuts() {
  DefaultsStore& store = Preferences::shared().defaults();
  return {[&store] { return SystemShortcuts::isTakenOver(store); },
          [&store] { return SystemShortcuts::takeOver(store); },
          [&store](bool on) {
            SystemShortcuts::apply(on, store, [] {
              if (AppDelegate* delegate = AppDelegate::shared()) delegate->registerHotkeys();
            });
          },
          [] { SystemShortcuts::reapplyIfNeeded(Preferences::shared()); }, &Toast::show};
}

StatusItemController::Services statusItem() {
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
