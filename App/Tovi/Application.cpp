/*
 * Wires the application together: makes the preferences and the controllers on first use and gives
 * them the callbacks they reach each other through. The preferences come first, with one view per
 * feature; the controllers live together in Parts, built whole when one is first asked for. A
 * callback that needs another part looks it up through the application when it runs, so parts can
 * lead to each other in a circle although they are made in a line. Finished recordings and
 * scrolling captures enter at the coordinator, and finishWork() waits for the recorder, the
 * delivery and the history in that order.
 */
#include "Tovi/Application.h"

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
#include "Platform/X11Grabber.h"
#include "Platform/X11Hotkeys.h"
#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/CaptureCoordinator.h"
#include "Tovi/Capture/CaptureDelivery.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/CaptureItems.h"
#include "Tovi/Capture/CaptureSettings.h"
#include "Tovi/Capture/Countdown.h"
#include "Tovi/Capture/DeliverySettings.h"
#include "Tovi/Capture/Exporter.h"
#include "Tovi/Capture/OverlaySelection.h"
#include "Tovi/Capture/OverlayWindows.h"
#include "Tovi/Capture/Redactor.h"
#include "Tovi/Capture/Resave.h"
#include "Tovi/Capture/SaveAs.h"
#include "Tovi/Capture/SaveFolderCheck.h"
#include "Tovi/Capture/SelectionSession.h"
#include "Tovi/Capture/SelectionSettings.h"
#include "Tovi/Capture/TextCapture.h"
#include "Tovi/Common/AppInfo.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/LoginItem.h"
#include "Tovi/Common/Permissions.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/Quit.h"
#include "Tovi/Common/ShortcutSettings.h"
#include "Tovi/Common/Sound.h"
#include "Tovi/Common/SystemShortcuts.h"
#include "Tovi/Common/Toast.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/Editor/EditorController.h"
#include "Tovi/Editor/EditorSettings.h"
#include "Tovi/Editor/SharePicker.h"
#include "Tovi/History/HistoryController.h"
#include "Tovi/History/HistoryWindowController.h"
#include "Tovi/Onboarding/OnboardingController.h"
#include "Tovi/Onboarding/OnboardingSettings.h"
#include "Tovi/Pin/PinController.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/QuickAccess/QuickAccessController.h"
#include "Tovi/QuickAccess/QuickAccessSettings.h"
#include "Tovi/Recording/RecordingController.h"
#include "Tovi/Recording/RecordingResultController.h"
#include "Tovi/Recording/RecordingSettings.h"
#include "Tovi/Recording/RecordingWindows.h"
#include "Tovi/Recording/VideoLibrary.h"
#include "Tovi/Scrolling/ScrollingCaptureController.h"
#include "Tovi/SelfCheck/SaveCheck.h"
#include "Tovi/SelfCheck/SaveCheckSettings.h"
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
#include "Tovi/Snapshot/SnapshotSettings.h"
#include "Tovi/WhatsNew/WhatsNew.h"
#include "ToviKit/Naming/SmartTitle.h"
#include "ToviKit/Text/TextRecognizer.h"

#include <qcoro/qcorofuture.h>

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

// The text on the picture that `picture` makes when the reading starts, read accurately in
// the automatic languages, codes included; "" when none can be read.
QCoro::Task<QString> recognizedText(HistoryController::PictureSource picture,
                                    OcrReadings::Priority priority) {
  // Started apart from the co_await: this compiler destroys a temporary of that expression
  // twice.
  auto reading = OcrReadings::run(
      [picture = std::move(picture)] {
        return TextRecognizer::recognizeSynchronously(picture(), false, {}, true);
      },
      priority);
  // A reading without an outcome becomes an empty string, so the caller cannot tell it from a
  // picture that holds no text.
  const auto outcome = co_await reading;
  co_return outcome ? outcome->text() : QString();
}

}  // namespace

// Declared in the order they are made: each is made after what it uses while it is made
// (the preferences before them all), and goes before it. What a part only calls later (a capture delivered, a
// thumbnail shown) is reached through the application when it is called.
struct Application::Parts {
  explicit Parts(Application& app);

  // The windows of a selection, kept for the next one for a while.
  OverlayWindows overlays;
  std::unique_ptr<InputInjector> injector;
  VideoLibrary videos;
  HistoryController history;
  RecordingResultController recordingResults;
  PinController pins;
  QuickAccessController thumbnails;
  EditorController editors;
  CaptureDelivery delivery;
  TextCapture textCapture;
  RecordingWindows recordingWindows;
  RecordingController recorder;
  ScrollingCaptureController scrolling;
  CaptureCoordinator coordinator;

 private:
  // These run while Parts is being built. They may read app.views() at once, but app.parts() and
  // the accessors built on it belong inside the callbacks, which run later.
  static HistoryController::Services historyServices(Application& app);
  static CaptureDelivery::Services deliveryServices(Application& app);
  static ThumbnailModel::Services thumbnailServices(Application& app);
  static EditorWindowController::Services editorServices(Application& app);
  static RecordingController::Services recorderServices(Application& app);
};

// Each feature's view of the preferences, made with them, gone before them.
struct Application::Views {
  explicit Views(Preferences& preferences)
      : shortcuts(PreferenceViews::shortcuts(preferences)),
        onboarding(PreferenceViews::onboarding(preferences)),
        saveCheck(PreferenceViews::saveCheck(preferences)),
        quickAccess(PreferenceViews::quickAccess(preferences)),
        editor(PreferenceViews::editor(preferences)),
        selection(PreferenceViews::selection(preferences)),
        snapshot(PreferenceViews::snapshot(preferences)),
        delivery(PreferenceViews::delivery(preferences)),
        capture(PreferenceViews::capture(preferences)),
        recording(PreferenceViews::recording(preferences)) {}

  // Parts are handed plain pointers and references to these objects, so none of them may be
  // replaced or destroyed while a part is still using it.
  std::unique_ptr<ShortcutSettings> shortcuts;
  std::unique_ptr<OnboardingSettings> onboarding;
  std::unique_ptr<SaveCheckSettings> saveCheck;
  std::unique_ptr<QuickAccessSettings> quickAccess;
  std::unique_ptr<EditorSettings> editor;
  std::unique_ptr<SelectionSettings> selection;
  std::unique_ptr<SnapshotSettings> snapshot;
  std::unique_ptr<DeliverySettings> delivery;
  std::unique_ptr<CaptureSettings> capture;
  std::unique_ptr<RecordingSettings> recording;
};

namespace {

// Finished recordings and scrolling captures come back through the coordinator.
std::function<void(const Item&, bool)> deliverFinished(Application& app) {
  // The coordinator is the last part to be made, and this is called before it exists. Looking it
  // up inside the callback puts that off until something is delivered.
  return [&app](const Item& item, bool playSound) { app.coordinator().deliver(item, playSound); };
}

}  // namespace

// Members are initialized in the order of their declaration, whatever the order here; overlays and
// videos are not listed and are default-made in their turn, videos in time for recordingResults.
// The application appears several times in one call because it stands in for several of the
// interfaces a part asks for.
Application::Parts::Parts(Application& app)
    : injector(InputInjector::connect()),
      history(HistoryController::folderOverride(), historyServices(app), app),
      recordingResults(app.recordingResultServices(), videos, app, history, app, app),
      pins(app, app),
      thumbnails(*app.views().quickAccess, thumbnailServices(app), app, app, history, recordingResults, app),
      editors(editorServices(app), app, history, app, app),
      delivery(deliveryServices(app), app, history, app, app),
      textCapture(app.textCaptureServices(), app),
      recordingWindows(&QDateTime::currentDateTime,
                       [&app](std::uint32_t key, std::uint16_t modifiers) {
                         return app.hotkeys().holdsKey(key, modifiers);
                       }),
      recorder(recordingWindows, recorderServices(app), app, *app.views().recording, app.grabber_,
               [] { return std::make_unique<X11ScreenStream>(); }),
      scrolling({deliverFinished(app)}, app, app.grabber_, *injector),
      coordinator(app.captureCoordinatorServices(), app, app, recorder, app, app) {}

HistoryController::Services Application::Parts::historyServices(Application& app) {
  HistoryController::Services s;
  // Asked again on each call, so a changed retention setting is seen without making the history
  // anew.
  s.historyDays = [&app] { return app.preferences().historyDays(); };
  // Nobody waits for the history's reading of a capture.
  s.recognize = [](HistoryController::PictureSource picture) {
    return recognizedText(std::move(picture), OcrReadings::Priority::utility);
  };
  s.now = [] { return QDateTime::currentDateTime(); };
  s.log = log;
  return s;
}

CaptureDelivery::Services Application::Parts::deliveryServices(Application& app) {
  CaptureDelivery::Services s;
  s.settings = app.views().delivery.get();
  s.playShutter = [&app] { Sound::playShutter(app.preferences().playSound()); };
  // The lambda is itself a coroutine and captures nothing on purpose: captures live in the lambda
  // object, which may be gone when the coroutine resumes, while the parameter is kept in the
  // coroutine's own frame. Anything needed after the co_await has to come in as a parameter.
  s.redact = [](Item item) -> QCoro::Task<> { co_await Redactor::apply(std::move(item), nullptr); };
  s.clipboardHolds = CaptureClipboard::holdsFile;
  s.log = log;
  return s;
}

ThumbnailModel::Services Application::Parts::thumbnailServices(Application& app) {
  ThumbnailModel::Services s;
  s.settings = app.views().quickAccess.get();
  s.reveal = FileViewer::reveal;
  s.recognizeText = [](QImage image) {
    // The picture exists already, so the source just returns it; QImage shares its pixels, and
    // neither the capture nor the return copies them. The reading runs as userInitiated, where the
    // history's own readings run as utility.
    return recognizedText([image] { return image; }, OcrReadings::Priority::userInitiated);
  };
  s.setClipboardText = CaptureClipboard::copyText;
  // Goes through the editors, unlike the delivery's redaction, which calls Redactor directly. The
  // editors are made after the thumbnails, so they can only be looked up when the callback runs.
  s.redact = [&app](Item item) { return app.parts().editors.hideSensitive(std::move(item)); };
  return s;
}

EditorWindowController::Services Application::Parts::editorServices(Application& app) {
  EditorWindowController::Services s;
  s.settings = app.views().editor.get();
  s.saveSettings = [&app] { return app.saveSettings(); };
  s.share = SharePicker::show;
  s.alert = [](const QString& text) {
    QMessageBox alert(QMessageBox::Warning, AppInfo::name(), text, QMessageBox::Ok);
    alert.setWindowModality(Qt::ApplicationModal);
    // exec() runs an event loop of its own until the alert is closed. Timers and other events are
    // handled meanwhile, so the caller cannot count on its state being unchanged when this
    // returns.
    alert.exec();
  };
  s.screenArea = [] {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // primaryScreen() is null while no screen is connected; the caller then gets an empty
    // rectangle and has to cope with having no area.
    return screen ? screen->availableGeometry() : QRect();
  };
  return s;
}

RecordingController::Services Application::Parts::recorderServices(Application& app) {
  RecordingController::Services s{deliverFinished(app)};
  s.started = [&app] {
    // The folder is worked out from the settings as they are when the recording starts. With
    // afterSave() off it is not checked at all.
    if (app.preferences().afterSave())
      SaveFolderCheck::warnBeforeRecording(app.saveSettings().target(std::nullopt, std::nullopt).folder, app);
  };
  return s;
}

// The desktop onboarding asks and changes: the screen-capture permission, the screenshot
// keys and the login item.
class Application::OnboardingDesktop final : public OnboardingModel::Desktop {
 public:
  // Runs inside the application's own constructor, so it only stores the reference. The standard
  // keys, and the preferences they need, are looked up when a method is called.
  explicit OnboardingDesktop(Application& app) : app_(app) {}

  bool screenCaptureGranted() override { return Permissions::granted(Permissions::Pane::screenCapture); }
  void applyStandardKeys(bool on) override { app_.standardKeys().apply(on); }
  bool loginItemEnabled() override { return LoginItem::enabled(); }
  void setLoginItem(bool on) override { LoginItem::set(on); }
  bool hasPermissionSettings() override { return Permissions::hasSettings(Permissions::Pane::screenCapture); }
  void openPermissionSettings() override { Permissions::open(Permissions::Pane::screenCapture); }
  void relaunch() override { Permissions::relaunch(); }

 private:
  Application& app_;
};

namespace {

// The desktop as the snapshot mode pictures onboarding on it: the permission page as a user
// without the permission sees it, and nothing of the real desktop asked or changed.
class StagedDesktop final : public OnboardingModel::Desktop {
 public:
  bool screenCaptureGranted() override { return false; }
  void applyStandardKeys(bool) override {}
  bool loginItemEnabled() override { return false; }
  void setLoginItem(bool) override {}
  bool hasPermissionSettings() override { return false; }
  void openPermissionSettings() override {}
  void relaunch() override {}
};

}  // namespace

// Lends the snapshot mode the application's own windows and controllers, but with a staged desktop
// for onboarding, so that picturing its pages asks and changes nothing on the real one. settings()
// has to come before whatever else makes the preferences, because it chooses the store they are
// made on.
class Application::SnapshotSubject final : public SnapshotMode::Subject {
 public:
  explicit SnapshotSubject(Application& app) : app_(app) {}

  void showOnboarding(OnboardingStep step) override {
    OnboardingController::show(step, *app_.views().onboarding, staged_);
  }
  void showSettings(SettingsTab tab) override {
    SettingsWindowController::show(tab, app_.settingsServices());
  }
  std::unique_ptr<StatusItemController> makeStatusItem() override {
    return std::make_unique<StatusItemController>(app_.statusItem(), app_);
  }
  SnapshotSettings& settings(std::shared_ptr<DefaultsStore> scratch) override {
    // The override has to be in place before views() makes the preferences: preferences() looks at
    // it only that once. Preferences that exist already stay on the store they were made with.
    Preferences::setDefaultsOverride(std::move(scratch));
    return *app_.views().snapshot;
  }
  SnapshotMode::Controllers controllers() override {
    Parts& p = app_.parts();
    // The list is positional and has to follow the order in which SnapshotMode::Controllers takes
    // its values.
    return {p.history,   p.pins,     p.thumbnails,       p.editors,
            p.scrolling, p.recorder, p.recordingWindows, p.recordingResults};
  }
  QString recordingTitle(const CaptureItem& item) override {
    return item.suggestedBaseName(app_.saveSettings(), std::nullopt);
  }

 private:
  Application& app_;
  StagedDesktop staged_;
};

// X11Hotkeys::connect() gives null when no X server answers, and the application is still made;
// code that asks about the desktop's keys checks hotkeys_.isAvailable() first. Preferences, views
// and parts are left for their first use, which leaves time to set another store for the settings.
Application::Application()
    : hotkeys_(X11Hotkeys::connect()),
      grabber_(X11Grabber::application()),
      updater_({}, {}),
      onboardingDesktop_(std::make_unique<OnboardingDesktop>(*this)) {}

// The parts go in the reverse order of their making, while QApplication is still there.
Application::~Application() = default;

// parts_ is set only once the constructor of Parts has returned. Nothing that constructor runs may
// call this or an accessor built on it: it would find parts_ still empty and start another Parts,
// and so on without end.
Application::Parts& Application::parts() {
  if (!parts_) parts_ = std::make_unique<Parts>(*this);
  return *parts_;
}

// The store is chosen here once: the override when one is set, otherwise the standard one.
// preferences_ is filled before the two steps that follow, so a call back into this method during
// them finds the object made. views() must not be called during them, because views_ is filled
// last.
Preferences& Application::preferences() {
  if (!preferences_) {
    const std::shared_ptr<DefaultsStore> override = Preferences::defaultsOverride();
    preferences_ = std::make_unique<Preferences>(override ? override : DefaultsStore::standard());
    followSettings(*preferences_);
    views_ = std::make_unique<Views>(*preferences_);
  }
  return *preferences_;
}

Application::Views& Application::views() {
  // The views are made together with the preferences, so this call is what guarantees that views_
  // is filled.
  preferences();
  return *views_;
}
// Like the four accessors below, this builds all the parts when there are none yet, not just the
// one asked for.
HistoryController& Application::history() { return parts().history; }
PinController& Application::pins() { return parts().pins; }
QuickAccessController& Application::thumbnails() { return parts().thumbnails; }
RecordingController& Application::recorder() { return parts().recorder; }
CaptureCoordinator& Application::coordinator() { return parts().coordinator; }

TextCapture::Services Application::textCaptureServices() {
  TextCapture::Services s;
  s.playSound = [this] { return preferences().playSound(); };
  s.recognize = [](QImage image) -> QCoro::Task<Result<TextRecognizer::Result, RecognitionError>> {
    // Unlike recognizedText(), this passes a failure on as an error, so the text capture can tell
    // it from a picture without text.
    co_return co_await TextRecognizer::recognize(image, false, {}, true);
  };
  s.setClipboardText = CaptureClipboard::copyText;
  s.playShutter = [this] { Sound::playShutter(preferences().playSound()); };
  return s;
}

RecordingResultServices Application::recordingResultServices() {
  RecordingResultServices s;
  s.copyFile = CaptureClipboard::copyFile;
  s.makePlayer = MediaPlayer::make;
  s.title = [this](const CaptureItem& item) { return item.suggestedBaseName(saveSettings(), std::nullopt); };
  return s;
}

CaptureCoordinator::Services Application::captureCoordinatorServices() {
  CaptureCoordinator::Services s;
  s.settings = views().capture.get();
  s.makeSelection =
      [this](SelectionPurpose purpose, const CaptureCoordinator::FrozenImages& frozen, bool showFrozen,
             bool windowMode,
             CaptureCoordinator::Completion completion) -> std::unique_ptr<CaptureCoordinator::Selection> {
    // A selection is made anew each time, but its overlay windows come from Parts, so one
    // selection after another draws on the same set. Calling parts() is possible here because the
    // lambda runs only after the coordinator, and with it Parts, has been made.
    return std::make_unique<OverlaySelection>(purpose, frozen, showFrozen, windowMode, std::move(completion),
                                              *views().selection, hotkeys_, parts().overlays, *this);
  };
  s.countdown = [](int seconds) { return Countdown::run(seconds); };
  return s;
}

bool Application::screenAccessGranted() { return Permissions::granted(Permissions::Pane::screenCapture); }

void Application::showPermissionOnboarding() { showOnboarding(OnboardingStep::permission); }

QCoro::Task<Result<ShareableContent, CaptureError>> Application::content() { return grabber_.content(); }

QCoro::Task<Result<QImage, CaptureError>> Application::grab(Display display, std::optional<Rect> rect,
                                                            ScreenGrabber::Options options,
                                                            const ShareableContent* listed) {
  return grabber_.capture(std::move(display), rect, options, listed);
}

std::uint32_t Application::displayUnderMouse() {
  return DisplayGeometry::displayID(DisplayGeometry::screenUnderMouse());
}

double Application::pixelScale(std::uint32_t displayID) {
  const QScreen* screen = DisplayGeometry::screen(displayID);
  // An id that no longer matches a screen, as after a monitor was unplugged, gets the
  // coordinator's fallback scale instead of a null dereference.
  return screen ? screen->devicePixelRatio() : CaptureCoordinator::fallbackScale;
}

bool Application::liveScreenShowsThrough() { return SelectionSession::liveScreenShowsThrough(); }

std::optional<QString> Application::frontAppName() { return FrontApplication::name(); }

Item Application::makeItem(CaptureKind kind, const QImage& image, double scale,
                           const std::optional<QString>& app) {
  return CaptureItems::make(PreferenceViews::captureItems(preferences()), kind, image, scale, app);
}

QCoro::Task<Result<Item, CaptureError>> Application::windowItem(ShareableWindow window,
                                                                std::optional<QString> app) {
  const Preferences& prefs = preferences();
  // The shadow setting is read before the wait and the item settings after it, through the same
  // reference, so a setting changed during the grab can still reach the item. The application and
  // its preferences have to outlive the wait.
  const auto grabbed = co_await grabber_.capture(window, prefs.windowShadow());
  if (!grabbed) co_return grabbed.error();
  co_return CaptureItems::window(PreferenceViews::captureItems(prefs), grabbed->image, grabbed->scale, app);
}

QCoro::Task<> Application::recognizeText(QImage image) {
  co_await parts().textCapture.recognizeText(std::move(image));
}

void Application::deliver(const Item& item, bool playSound, bool clipboardOnly) {
  // Goes straight to the delivery, whereas finished recordings and scrolling captures are given to
  // the coordinator's deliver().
  parts().delivery.deliver(item, playSound, clipboardOnly);
}

void Application::startScrolling(const Display& display, const Rect& rect, const ShareableContent& content,
                                 const std::optional<QString>& app) {
  parts().scrolling.start(display, rect, content, app);
}

void Application::toast(const QString& title, const std::optional<QString>& detail, const QString& symbol,
                        double seconds) {
  Toast::show(title, detail, symbol, seconds);
}

void Application::dismiss(const QString& title) { Toast::hide(title); }

void Application::report(const CaptureError& error) { coordinator().report(error); }

bool Application::copy(const CaptureItem& item) { return CaptureClipboard::copy(item); }

Result<QString, Exporter::SaveError> Application::save(const Item& item, bool announce) {
  // The application passes itself as the one that announces the save, or null when nothing is to
  // be announced. Both nullopt arguments leave the choice to the settings.
  return Exporter::save(item, std::nullopt, std::nullopt, announce ? this : nullptr, saveSettings());
}

void Application::saveAs(const Item& item, QWidget* window, std::function<void(const QString& path)> saved) {
  SaveAs::saveAs(item, window, saveSettings(), *this, std::move(saved));
}

Result<std::optional<QString>, ExportError> Application::resave(const CaptureItem& item) {
  return Resave::resave(item);
}

Result<QString, ExportError> Application::exportFile(const CaptureItem& item) {
  return item.exportFile(saveSettings(), std::nullopt);
}

QCoro::Task<Result<QString, Exporter::SaveError>> Application::saveOffThread(Item item, bool announce) {
  // The settings are gathered here, at the call, before any of the work leaves the caller's
  // thread.
  return Exporter::saveOffThread(std::move(item), announce ? this : nullptr, saveSettings());
}

void Application::pin(const Item& item) { pins().pin(item); }

void Application::showThumbnail(const Item& item) { thumbnails().show(item); }

void Application::refreshThumbnail(const Item& item) { thumbnails().refresh(item); }

void Application::openEditor(const Item& item) { parts().editors.open(item); }
void Application::openRecording(const Item& item) { parts().recordingResults.open(item); }

// Gathered anew on each call, so a save uses the preferences of its moment. The title callback
// holds the application's address, so a copy of the result must not be used after the application
// is gone. The history is reached only when a title arrives; gathering the settings does not build
// the parts.
SaveSettings Application::saveSettings() {
  SaveSettings settings = PreferenceViews::save(preferences());
  settings.addHistoryTitle = [this](const Item& item, const QString& title) {
    history().addTitle(item, title);
  };
  return settings;
}

void Application::purgeHistory() { history().purge(); }

HistoryWindowController::Services Application::historyWindowServices() {
  HistoryModel::Services s;
  s.setClipboardText = CaptureClipboard::copyText;
  s.reveal = FileViewer::reveal;
  // The window gets the very store the preferences were made on. Under a scratch override it
  // therefore works on the scratch store too, and leaves the user's own alone.
  return {&history(), std::move(s), &preferences().defaults()};
}

void Application::showHistory(const QString& query) {
  HistoryWindowController::show(query, historyWindowServices(), *this, parts().recordingResults, *this);
}

void Application::showSettings() { SettingsWindowController::show(std::nullopt, settingsServices()); }
void Application::showAbout() { SettingsWindowController::show(SettingsTab::about, settingsServices()); }
void Application::showWhatsNew() { WhatsNew::show(*views().shortcuts); }
void Application::quit() { Quit::request(); }
void Application::showOnboarding(OnboardingStep step) {
  // Uses the real desktop, so choices made on these pages take effect, unlike those in the
  // snapshot mode's showOnboarding().
  OnboardingController::show(step, *views().onboarding, *onboardingDesktop_);
}

// commands() asks for the coordinator, so the first registration builds all the parts if nothing
// has done so before.
void Application::registerHotkeys() { CommandTable::registerHotkeys(hotkeys_, preferences(), commands()); }

void Application::recoverRecordings() {
  recorder().recoverInterrupted();
  // And the files drags and shares of an ended process left.
  CaptureItem::removeStaleExports(QDir::tempPath(), QDateTime::currentDateTime());
}

QCoro::Task<> Application::finishWork() {
  // Reads parts_ itself: parts() would build every controller at the end just to find that there
  // is no work to wait for.
  if (!parts_) co_return;
  // Each wait comes before the stage it feeds. Were the history asked first, it could be settled
  // before the last recording had even reached the delivery, and that recording would not be
  // waited for.
  co_await parts_->recorder.end();
  // A recording delivered as the recorder ended is saved, then filed.
  co_await parts_->delivery.settled();
  co_await parts_->history.settled();
}

void Application::runSaveCheck(const QString& folder, const QString& report) {
  SaveCheck::Services s;
  s.settings = [this](std::shared_ptr<DefaultsStore> scratch) -> SaveCheckSettings& {
    // As in the snapshot mode, the scratch store has to be set before views() makes the
    // preferences, or the check would work on the store they already have.
    Preferences::setDefaultsOverride(std::move(scratch));
    return *views().saveCheck;
  };
  s.prewarmSmartTitles = [] { SmartTitle::prewarm(); };
  s.deliver = [this](const Item& item) { coordinator().deliver(item, false); };
  s.closeThumbnails = [this] { thumbnails().closeAll(); };
  SaveCheck::run(folder, report, std::move(s), *this, *this);
}

void Application::runSnapshots(const QString& folder) {
  // Kept in a member because run() is given the object itself, not a copy to own; it is still
  // there should the snapshots go on after this returns.
  snapshots_ = std::make_unique<SnapshotSubject>(*this);
  SnapshotMode::run(folder, *snapshots_, *this, *this);
}

void Application::followSettings(Preferences& prefs) {
  // The signal below tells only of later assignments, so the present value is applied first.
  WindowRegistry::setShowInDock(prefs.showInDock());
  // The preferences are both sender and context, so the connection ends with them and the captured
  // reference cannot outlive its object. The signal carries whichever setting was assigned, hence
  // the test for the one wanted.
  QObject::connect(&prefs, &Preferences::assigned, &prefs, [&prefs](Preferences::Setting setting) {
    if (setting == Preferences::Setting::showInDock) WindowRegistry::setShowInDock(prefs.showInDock());
  });
  // Smart titles are readied when switched on.
  prefs.observe(Preferences::Setting::smartNames, &prefs, [&prefs] {
    // Switching the setting off lands here too, and then there is nothing to ready.
    if (prefs.smartNames()) SmartTitle::prewarm();
  });
}

SettingsView::Services Application::settingsServices() {
  SettingsView::Services s;
  s.preferences = &preferences();
  s.page = [this](SettingsTab tab) { return settingsPage(tab); };
  s.standardKeys = &standardKeys();
  return s;
}

ShortcutRecorder::Services Application::shortcutRecorderServices() {
  ShortcutRecorder::Services s;
  // A grabbed combination goes to the hot keys and not to the focused window, so the application's
  // own grabs have to be let go before such a combination can be typed into the recorder.
  // registerHotkeys() has to follow, or the shortcuts stay dead.
  s.unregisterHotkeys = [this] { hotkeys_.unregisterAll(); };
  s.registerHotkeys = [this] { registerHotkeys(); };
  s.probe = [this](const KeyCombo& combo) {
    // With no X server to ask, nothing is known to be taken.
    return !hotkeys_.isAvailable() || hotkeys_.probe(combo);
  };
  s.keyCode = [this](const QKeyEvent& event) {
    // On X11, Qt's native scan code is the server's key code and its native virtual key is the
    // keysym the press produced. Passing both means that a keysym altered by Shift still comes
    // with the key it came from.
    return hotkeys_.keyCode(event.nativeScanCode(), event.nativeVirtualKey());
  };
  return s;
}

HistoryPane::Services Application::historyPaneServices() {
  return {[this] { purgeHistory(); }, [this] { return history().folder(); }, FileViewer::reveal,
          [this] { history().deleteAll(); }};
}

// Each call makes a new page and gives it no parent here, so the caller has to take ownership of
// it.
QWidget* Application::settingsPage(SettingsTab tab) {
  Preferences& prefs = preferences();
  // There is no default label, so a compiler can warn about a tab without a case; such a tab would
  // end up with the about page, which is made after the switch.
  switch (tab) {
    case SettingsTab::general:
      return new GeneralPane(prefs, {LoginItem::enabled, LoginItem::set});
    case SettingsTab::saving:
      return new SavingPane(prefs, {FileViewer::reveal, [] {
                                      // The frontmost of the other programs' windows that names its program.
                                      for (const WindowInfo& window : WindowList::onScreenWindows())
                                        if (!window.ownerName.isEmpty())
                                          return std::optional(window.ownerName);
                                      // Spelled out instead of nullopt, because both returns of
                                      // the lambda must have the same type for its return type to
                                      // be deduced.
                                      return std::optional<QString>();
                                    }});
    case SettingsTab::thumbnails:
      return new ThumbnailsPane(prefs);
    case SettingsTab::capture:
      return new CapturePane(prefs);
    case SettingsTab::recording:
      return new RecordingPane(prefs, {Microphones::attached});
    case SettingsTab::shortcuts: {
      ShortcutsPane::Services s;
      // With no X server to ask, the page claims nothing about the desktop's keys.
      s.systemKeysOff = [this] {
        return !hotkeys_.isAvailable() || SystemShortcuts::systemKeysOff(shortcutsDesktop_);
      };
      s.standardKeys = &standardKeys();
      s.openKeyboardShortcuts = Permissions::openKeyboardShortcuts;
      s.recorder = shortcutRecorderServices();
      return new ShortcutsPane(prefs, std::move(s));
    }
    case SettingsTab::history:
      return new HistoryPane(prefs, historyPaneServices(), *this);
    case SettingsTab::about:
      break;
  }
  return new AboutPane(updater_, AppInfo::information());
}

HotkeyCommands Application::commands() {
  return CommandTable::actions(coordinator(), [this] { showHistory(QString()); });
}

// Made on first use because it takes the preferences' store: making it in the constructor would
// make the preferences too, before a scratch store could be set. The callback lets it have the hot
// keys registered again, which matters because a combination another client holds is refused when
// it is grabbed.
StandardKeys& Application::standardKeys() {
  if (!standardKeys_)
    standardKeys_ = std::make_unique<StandardKeys>(shortcutsDesktop_, preferences().defaults(), *this,
                                                   [this] { registerHotkeys(); });
  return *standardKeys_;
}

StatusItemController::Services Application::statusItem() {
  // The values are positional. The pointers lead into the views, the parts and the application
  // itself, so the status item must not be used after them, and asking for these services builds
  // the parts. The two callbacks at the end look their target up on each click instead.
  return {views().shortcuts.get(),
          &updater_,
          &recorder(),
          &pins(),
          &thumbnails(),
          commands(),
          [this](int seconds) { coordinator().captureScreen(seconds, false); },
          [this] { recorder().stop(); }};
}

}  // namespace tovi
