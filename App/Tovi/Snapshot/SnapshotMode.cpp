#include "Tovi/Snapshot/SnapshotMode.h"

#include "Platform/Async.h"
#include "Platform/DefaultsStore.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/Countdown.h"
#include "Tovi/Capture/CountdownView.h"
#include "Tovi/Common/ApplicationWindows.h"
#include "Tovi/Common/LaunchArguments.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/Common/Toast.h"
#include "Tovi/Common/ToastView.h"
#include "Tovi/History/HistoryController.h"
#include "Tovi/History/HistoryModel.h"
#include "Tovi/History/HistoryView.h"
#include "Tovi/History/HistoryWindowController.h"
#include "Tovi/MenuBar/StatusItemController.h"
#include "Tovi/Onboarding/OnboardingController.h"
#include "Tovi/Onboarding/OnboardingModel.h"
#include "Tovi/Pin/PinController.h"
#include "Tovi/Pin/PinWindow.h"
#include "Tovi/QuickAccess/QuickAccessController.h"
#include "Tovi/QuickAccess/ThumbnailPanel.h"
#include "Tovi/Scrolling/ScrollingCaptureController.h"
#include "Tovi/Settings/SettingsWindowController.h"
#include "Tovi/Snapshot/DemoContent.h"
#include "Tovi/Snapshot/EditorScenes.h"
#include "Tovi/Snapshot/GlyphSheet.h"
#include "Tovi/Snapshot/Measurements.h"
#include "Tovi/Snapshot/OverlayScenes.h"
#include "Tovi/Snapshot/RecordingScenes.h"
#include "Tovi/Snapshot/SnapshotSettings.h"
#include "Tovi/Snapshot/WindowSnapshots.h"
#include "Tovi/WhatsNew/WhatsNew.h"
#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Files/TextLines.h"
#include "ToviKit/Imaging/ImageOps.h"
#include "ToviKit/Scroll/ScrollStitcher.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDialog>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>

namespace tovi::SnapshotMode {

namespace {

using namespace std::chrono_literals;

// A wait with the interface live, so that what was just staged is laid out and drawn.
QCoro::Task<> settle(std::chrono::milliseconds duration) { co_await Async::sleep(duration); }

QString resolved(const QString& path, const QString& workingFolder) {
  return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

// What the scenes show, made once for the screen the run pictures.
struct Stage {
  QScreen* screen = nullptr;
  double scale = 1;
  QString folder;
  DemoContent::Desktop desktop;
};

// The windows of a list that still exist, the others as null, so that positions stay.
std::vector<QWidget*> present(const std::vector<QPointer<QWidget>>& windows) {
  return {windows.begin(), windows.end()};
}

// The mail window of the demo desktop as a capture.
std::shared_ptr<CaptureItem> mailItem(const Stage& stage) {
  const std::optional<QImage> picture = Measurements::mailPicture(stage.desktop, stage.scale);
  return picture ? Measurements::mailCapture(CaptureKind::area, *picture, stage.scale) : nullptr;
}

// Onboarding 01-03, when the window opens at all; it is closed afterwards.
QCoro::Task<> onboardingScenes(WindowSnapshots& shots, Subject& subject) {
  subject.showOnboarding(OnboardingStep::welcome);
  co_await settle(900ms);
  QPointer<QDialog> window = OnboardingController::window();
  if (!window) co_return;
  shots.save(QStringLiteral("01-onboarding-welcome"), {window});
  subject.showOnboarding(OnboardingStep::permission);
  co_await settle(500ms);
  shots.save(QStringLiteral("02-onboarding-permission"), {window});
  subject.showOnboarding(OnboardingStep::shortcuts);
  co_await settle(500ms);
  shots.save(QStringLiteral("03-onboarding-shortcuts"), {window});
  if (window) window->close();
}

// 09 and 10: the thumbnails of the mail, the framed mail and the recording, then the
// recording's as the pointer rests on it, as if it had been saved.
QCoro::Task<> quickAccessScenes(WindowSnapshots& shots, const Measurements::Items& items,
                                SnapshotSettings& settings, QuickAccessController& thumbnails) {
  settings.setAfterCopy(false);
  for (const std::shared_ptr<CaptureItem>& item : {items.mailItem, items.framedMailItem, items.recordingItem})
    thumbnails.show(item);
  co_await settle(1200ms);
  const std::vector<ThumbnailPanel*> panels = thumbnails.panels();
  shots.save(QStringLiteral("09-quick-access"), {panels.begin(), panels.end()});
  if (panels.empty()) co_return;
  const QPointer<ThumbnailPanel> last = panels.back();
  last->item()->savedURL = QDir(QDir::tempPath()).filePath(QStringLiteral("demo.png"));
  last->model()->hoverChanged(true);
  co_await settle(500ms);
  shots.save(QStringLiteral("10-quick-access-hover"), {last.data()});
}

// 16: the mail pinned; every pin closed afterwards.
QCoro::Task<> pinScene(WindowSnapshots& shots, const Stage& stage, PinController& pins) {
  const std::shared_ptr<CaptureItem> item = mailItem(stage);
  if (!item) co_return;
  pins.pin(item);
  co_await settle(900ms);
  const std::vector<PinWindow*> windows = pins.windows();
  shots.save(QStringLiteral("16-pinned"), {windows.begin(), windows.end()});
  pins.closeAll();
}

// 17 and 18: five captures filed, given time to be stored and read, then the history
// window, plain and searching; closed afterwards.
QCoro::Task<> historyScenes(WindowSnapshots& shots, const Stage& stage, const Measurements::Items& items,
                            Subject& subject, ApplicationWindows& windows, SnapshotSettings& settings) {
  settings.setHistoryDays(30);
  HistoryController& history = subject.controllers().history;
  for (const std::shared_ptr<CaptureItem>& item :
       {items.mailItem, items.framedMailItem, items.recordingItem, items.hiddenItem})
    history.add(item);
  const QImage page = DemoContent::longPage(int(900 * stage.scale), int(2400 * stage.scale), stage.scale);
  history.add(std::make_shared<CaptureItem>(CaptureKind::scrolling, page, std::max(stage.scale, 1.0),
                                            QStringLiteral("Firefox"), QDateTime::currentDateTime()));
  co_await settle(6000ms);
  windows.showHistory(QString());
  co_await settle(1500ms);
  if (QPointer<QWidget> window = HistoryWindowController::window())
    shots.save(QStringLiteral("17-history"), {window});
  // The number of rows the window shows for a query once `wait` has passed; -1 without
  // the window's model.
  const auto found = [](QString query, std::chrono::milliseconds wait) -> QCoro::Task<qsizetype> {
    QPointer<HistoryModel> model = HistoryWindowController::model();
    if (!model) co_return -1;
    model->setQuery(query);
    co_await settle(wait);
    co_return model ? qsizetype(model->items().size()) : -1;
  };
  const qsizetype invoices = co_await found(QStringLiteral("invoice"), 1500ms);
  shots.note(QStringLiteral("history search “invoice”: %1 result(s)").arg(invoices));
  const qsizetype cards = co_await found(QStringLiteral("4242"), 900ms);
  shots.note(QStringLiteral("history search “4242” (inside a word group): %1 result(s)").arg(cards));
  if (QPointer<HistoryModel> model = HistoryWindowController::model()) {
    model->setQuery(QStringLiteral("invoice"));
    co_await settle(900ms);
    if (QPointer<QWidget> window = HistoryWindowController::window())
      shots.save(QStringLiteral("18-history-search"), {window});
  }
  if (QWidget* window = HistoryWindowController::window()) window->close();
}

// The first view in `window`'s tree that really scrolls vertically, none without one.
QAbstractScrollArea* scrollView(QWidget* window) {
  if (!window) return nullptr;
  for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
    if (area->isVisible() && area->verticalScrollBar()->maximum() > 0) return area;
  }
  return nullptr;
}

// 19-26: every settings page in sidebar order, the saving page also scrolled to its end
// (20b); the window is closed afterwards.
QCoro::Task<> settingsScenes(WindowSnapshots& shots, Subject& subject) {
  int number = 19;
  for (const SettingsTab tab : allCases<SettingsTab>()) {
    subject.showSettings(tab);
    co_await settle(800ms);
    QPointer<QWidget> window = SettingsWindowController::window();
    if (window) shots.save(QStringLiteral("%1-settings-%2").arg(number).arg(rawValue(tab)), {window});
    if (tab == SettingsTab::saving) {
      if (QAbstractScrollArea* area = scrollView(window)) {
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        co_await settle(500ms);
        if (window) shots.save(QStringLiteral("%1b-settings-saving-scrolled").arg(number), {window});
      }
    }
    ++number;
  }
  if (QWidget* window = SettingsWindowController::window()) window->close();
}

// 28: the long page stitched from frames as a scrolling capture would grab them, then the
// capture's panel and border over that result.
QCoro::Task<> scrollingScene(WindowSnapshots& shots, const Stage& stage,
                             ScrollingCaptureController& scrolling) {
  const QImage page = DemoContent::longPage(int(900 * stage.scale), int(2400 * stage.scale), stage.scale);
  const int frameHeight = int(500 * stage.scale);
  const int step = int(180 * stage.scale);
  ScrollStitcher stitcher(ScrollingCaptureController::maxHeight);
  int framesEnd = 0;
  for (int y = 0; y + frameHeight <= page.height(); y += step) {
    if (const std::optional<QImage> frame = ImageOps::crop(page, Rect(0, y, page.width(), frameHeight)))
      stitcher.add(*frame);
    framesEnd = y + frameHeight;
  }
  const std::optional<QImage> stitched = stitcher.result();
  if (!stitched) co_return;
  shots.note(QStringLiteral("scrolling stitch: %1 px of %2 px page (frames up to %3)")
                 .arg(stitched->height())
                 .arg(page.height())
                 .arg(framesEnd));
  const std::vector<QWidget*> shown = scrolling.demo(*stitched, Rect(160, 140, 640, 500), stage.screen);
  const std::vector<QPointer<QWidget>> windows(shown.begin(), shown.end());
  co_await settle(900ms);
  shots.save(QStringLiteral("28-scrolling"), present(windows));
  scrolling.stop();
}

// 35: what's new, closed afterwards.
QCoro::Task<> whatsNewScene(WindowSnapshots& shots, ApplicationWindows& windows) {
  windows.showWhatsNew();
  co_await settle(900ms);
  if (QPointer<QDialog> window = WhatsNew::window()) {
    shots.save(QStringLiteral("35-whats-new"), {window});
    window->close();
  }
}

// 34: every glyph, light and dark, in a window of its own, hidden afterwards.
QCoro::Task<> iconsScene(WindowSnapshots& shots) {
  QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window.setWindowTitle(QCoreApplication::translate("SnapshotMode", "Pictavo icons"));
  window.setGeometry(120, 120, 760, 330);
  window.setFixedSize(window.size());
  // The sheet keeps its columns' width, centred: a window narrower than it cuts its sides.
  auto* sheet = new GlyphSheet(&window);
  const int width = sheet->sizeHint().width();
  sheet->setGeometry((window.width() - width) / 2, 0, width, window.height());
  window.show();
  window.raise();
  co_await settle(700ms);
  shots.save(QStringLiteral("34-icons"), {&window});
  window.hide();
}

// 29: a toast about text read off a capture.
QCoro::Task<> toastScene(WindowSnapshots& shots, Notifier& notifier) {
  const QStringList lines = DemoContent::lines();
  notifier.toast(QCoreApplication::translate("SnapshotMode", "Copied 7 lines of text"),
                 lines[0] + QLatin1Char(' ') + lines[1], QStringLiteral("text.viewfinder"), 1.8);
  co_await settle(700ms);
  if (ToastView* panel = Toast::panel()) shots.save(QStringLiteral("29-toast"), {panel});
}

// 30: a countdown of three seconds, pictured early and left to run out.
QCoro::Task<> countdownScene(WindowSnapshots& shots) {
  QCoro::Task<> countdown = Countdown::run(3);
  co_await settle(400ms);
  if (CountdownView* panel = Countdown::panel()) shots.save(QStringLiteral("30-countdown"), {panel});
  co_await std::move(countdown);
}

// "menu.txt": the rows of the menu bar item's menu, one a line.
void menuScene(WindowSnapshots& shots, const Stage& stage, Subject& subject) {
  const std::unique_ptr<StatusItemController> item = subject.makeStatusItem();
  const QStringList titles = item->menuTitles();
  AtomicFile::replace(TextLines::utf8(titles), QDir(stage.folder).filePath(QStringLiteral("menu.txt")));
  // The rows are made anew on each asking; the count is of a second asking.
  shots.note(QStringLiteral("menu: %1 items").arg(item->menuTitles().size()));
}

// The scenes in run order. Each stages its window, lets it settle and saves it; a scene
// whose window does not appear is left out, and the run goes on.
QCoro::Task<> runScenes(WindowSnapshots& shots, QString folder, Subject& subject, ApplicationWindows& windows,
                        SnapshotSettings& settings, Notifier& notifier) {
  Stage stage;
  stage.screen = QGuiApplication::primaryScreen();
  stage.scale = stage.screen ? stage.screen->devicePixelRatio() : 1.0;
  stage.folder = folder;
  const QSize points = stage.screen ? stage.screen->size() : QSize();
  stage.desktop = DemoContent::desktop(points, stage.scale);
  shots.note(screenLine(points, stage.scale, QSysInfo::prettyProductName()));
  co_await onboardingScenes(shots, subject);
  const std::vector<OverlayScenes::Staging> overlays = OverlayScenes::stagings(stage.desktop);
  for (const OverlayScenes::Staging& staging : overlays)
    co_await OverlayScenes::run(shots, staging, stage.desktop.image, stage.screen, settings.selection());
  const std::optional<Measurements::Items> measured = co_await Measurements::run(shots, stage.desktop, stage.scale);
  const Controllers controllers = subject.controllers();
  if (measured) {
    co_await quickAccessScenes(shots, *measured, settings, controllers.thumbnails);
    co_await EditorScenes::markScenes(shots, *measured, stage.scale, controllers.editors,
                                      controllers.thumbnails);
    co_await EditorScenes::textAndPenScenes(shots, *measured, stage.scale, controllers.editors);
  }
  co_await pinScene(shots, stage, controllers.pins);
  if (measured) co_await historyScenes(shots, stage, *measured, subject, windows, settings);
  co_await settingsScenes(shots, subject);
  // Made before the co_await: GCC 12 destroys a conditional's temporary inside one twice.
  const std::shared_ptr<CaptureItem> recordingItem = measured ? measured->recordingItem : nullptr;
  const QString recordingTitle = recordingItem ? subject.recordingTitle(*recordingItem) : QString();
  co_await RecordingScenes::run(shots, controllers.recorder, controllers.recordingWindows,
                                controllers.recordingResults, stage.desktop.notesWindow, stage.screen,
                                recordingItem, recordingTitle);
  co_await scrollingScene(shots, stage, controllers.scrolling);
  co_await whatsNewScene(shots, windows);
  co_await iconsScene(shots);
  co_await toastScene(shots, notifier);
  co_await countdownScene(shots);
  menuScene(shots, stage, subject);
  // Last: the scenes show the recording until the end.
  if (measured) Measurements::removeFiles(*measured);
}

QCoro::Task<> script(QString folder, std::shared_ptr<DefaultsStore> scratch, QString history,
                     Subject& subject, ApplicationWindows& windows, SnapshotSettings& settings,
                     Notifier& notifier) {
  WindowSnapshots shots(folder);
  co_await runScenes(shots, folder, subject, windows, settings, notifier);
  shots.note(QStringLiteral("done"));
  shots.writeReport();
  // Last, once the windows have closed and kept what they keep on closing.
  windows.quit();
  scratch->removeDomain();
  QDir(history).removeRecursively();
}

}  // namespace

QString suiteName() { return DefaultsStore::bundleIdentifier + QStringLiteral(".snapshots"); }

std::optional<QString> folder(const QStringList& arguments, const QString& workingFolder) {
  const std::optional<QString> value = LaunchArguments::snapshotFolder(arguments);
  return value ? std::optional(resolved(*value, workingFolder)) : std::nullopt;
}

QString screenLine(QSize points, double scale, const QString& product) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, scale).ptr;
  QString scaleText = QString::fromLatin1(digits, end - digits);
  if (!scaleText.contains(QLatin1Char('.')) && !scaleText.contains(QLatin1Char('e'))) scaleText += QStringLiteral(".0");
  return QStringLiteral("screen %1×%2 pt, scale %3, %4").arg(points.width()).arg(points.height()).arg(scaleText, product);
}

std::vector<Annotation> sampleMarks(Size, double k) {
  using Kind = Annotation::Kind;
  const auto at = [k](double x, double y) { return Point{x * k, y * k}; };
  const auto mark = [](Kind kind, const RGBA& colour, Point start, std::optional<Point> end, double lineWidth,
                       double fontSize, qint64 number = 0, std::vector<Point> points = {}, QString text = {},
                       bool filled = false) {
    return Annotation(QUuid::createUuid(), kind, start, end, std::move(points), colour, lineWidth, filled,
                      std::move(text), fontSize, number);
  };
  return {
      mark(Kind::ellipse, RGBA::Green(), at(10, 47), at(84, 77), 3 * k, 36),
      mark(Kind::blur, RGBA::Red(), at(256, 214), at(572, 240), 6, 36),
      mark(Kind::rectangle, RGBA::Orange(), at(190, 244), at(572, 274), 3 * k, 36),
      mark(Kind::arrow, RGBA::Red(), at(740, 196), at(580, 254), 4 * k, 36),
      mark(Kind::counter, RGBA::Blue(), at(178, 139), std::nullopt, 6, 24 * k, 1),
      mark(Kind::counter, RGBA::Blue(), at(178, 259), std::nullopt, 6, 24 * k, 2),
      mark(Kind::highlighter, RGBA::Yellow(), at(436, 289), at(536, 289), 5 * k, 36, 0,
           {at(436, 289), at(536, 289)}),
      mark(Kind::text, RGBA::Purple(), at(600, 300), std::nullopt, 6, 17 * k, 0, {},
           QStringLiteral("Check before Friday"), true),
      mark(Kind::magnifier, RGBA::White(), at(250, 108), at(352, 210), 3 * k, 36),
      mark(Kind::line, RGBA::Black(), at(196, 336), at(470, 336), 2 * k, 36),
  };
}

void run(const QString& folder, Subject& subject, ApplicationWindows& windows, Notifier& notifier) {
  const QString target = resolved(folder, QDir::currentPath());
  QDir().mkpath(target);
  // Before anything asks for the settings or the history: from here on they live in
  // scratch places, and the user's own are neither read nor written.
  std::shared_ptr<DefaultsStore> scratch = DefaultsStore::suite(suiteName());
  scratch->removeDomain();
  SnapshotSettings& settings = subject.settings(scratch);
  const QString history = QDir(QDir::tempPath())
                              .filePath(QStringLiteral("tovi-snapshot-history-") +
                                        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  HistoryController::setFolderOverride(history);
  script(target, std::move(scratch), history, subject, windows, settings, notifier);
}

}  // namespace tovi::SnapshotMode
