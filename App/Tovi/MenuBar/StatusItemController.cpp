/*
 * Builds the tray menu from the services' present state and switches the icon between opening that
 * menu and stopping a recording. Each opening passes through menuNeedsUpdate, which discards the
 * old rows and makes new ones, so no row or submenu may be kept between openings. The recorder's
 * state callback sets recording_, the icon and the context menu together, and activated() then
 * reads recording_ to decide what a click does.
 */
#include "Tovi/MenuBar/StatusItemController.h"

#include "Tovi/Common/ApplicationWindows.h"
#include "Tovi/Common/ShortcutSettings.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Icons/Brand.h"
#include "Tovi/Icons/GlyphImages.h"
#include "Tovi/Pin/PinController.h"
#include "Tovi/QuickAccess/QuickAccessController.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>

namespace tovi {

namespace {

QString localized(const char* text) { return QCoreApplication::translate("StatusItemController", text); }

constexpr qreal rowImageSize = 16;

// The shortcut a row shows beside its title: the key with the modifiers this platform
// gives the stored mask (see KeyCombo).
QKeySequence shortcut(std::uint32_t modifiers, const QString& key) {
  // Command together with shift and the key "4" gives Ctrl+Shift+4 in Qt's terms.
  Qt::KeyboardModifiers qt;
  if (modifiers & KeyCombo::command) qt |= Qt::ControlModifier;
  if (modifiers & KeyCombo::shift) qt |= Qt::ShiftModifier;
  if (modifiers & KeyCombo::option) qt |= Qt::AltModifier;
  if (modifiers & KeyCombo::control) qt |= Qt::MetaModifier;
  const QKeySequence keyOnly = QKeySequence::fromString(key.toUpper(), QKeySequence::PortableText);
  // Guards the keyOnly[0] below: an empty or unreadable key has no first entry and gives no
  // shortcut.
  if (keyOnly.isEmpty()) return {};
  return QKeySequence(QKeyCombination(qt, keyOnly[0].key()));
}

// Sets a row's key equivalent, as menuTitles() gives it and as the menu shows it.
void setKeyEquivalent(QAction* action, const QString& key, std::uint32_t modifiers) {
  // Kept as a property beside the shortcut, so that menuTitles() gives the bare key and not the
  // shortcut's text with its modifiers.
  action->setProperty("keyEquivalent", key);
  if (!key.isEmpty()) action->setShortcut(shortcut(modifiers, key));
}

QAction* addRow(QMenu* menu, const QString& title, std::function<void()> run) {
  QAction* action = menu->addAction(title);
  // Without a closure the row still shows but does nothing. With the action as context, the
  // connection goes when the row is deleted.
  if (run) QObject::connect(action, &QAction::triggered, action, std::move(run));
  return action;
}

}  // namespace

StatusItemController::StatusItemController(Services services, ApplicationWindows& windows)
    : services_(std::move(services)), windows_(windows) {
  item_.setIcon(Brand::menuBarImage(false));
  item_.setToolTip(QStringLiteral("Pictavo"));
  item_.setContextMenu(&menu_);
  connect(&menu_, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(&menu_); });
  connect(&item_, &QSystemTrayIcon::activated, this, &StatusItemController::activated);
  // The recorder keeps this closure, which may be called after the controller is gone; the
  // QPointer is null by then and the call does nothing.
  services_.recorder->onStateChange =
      [self = QPointer<StatusItemController>(this)](const RecordingController::State& state) {
        if (self) self->recordingChanged(state);
      };
}

void StatusItemController::show() {
  if (!QSystemTrayIcon::isSystemTrayAvailable())
    qInfo().noquote() << "Pictavo: the desktop has no tray; the tray icon shows when one appears";
  item_.show();
}

// Detaches the menu while both members still exist; item_ is declared after menu_, so it is
// destroyed first.
StatusItemController::~StatusItemController() { item_.setContextMenu(nullptr); }

QString StatusItemController::keyEquivalent(const std::optional<KeyCombo>& combo) {
  if (!combo) return {};
  const QString name = KeyCombo::keyName(combo->keyCode).toLower();
  // A key named "A" gives "a"; "F5" has two characters and gives nothing, so its row shows no
  // shortcut at all.
  return name.size() == 1 ? name : QString();
}

void StatusItemController::addCommand(QMenu* menu, const QString& title, Glyph glyph, HotkeyAction action) {
  const auto found = services_.commands.find(action);
  // An action missing from the commands keeps its row, with an empty closure.
  QAction* row = addRow(menu, title, found == services_.commands.end() ? nullptr : found->second);
  row->setIcon(GlyphImages::image(glyph, rowImageSize));
  const std::optional<KeyCombo> combo = services_.shortcuts->combo(action);
  setKeyEquivalent(row, keyEquivalent(combo), combo ? combo->modifiers : 0);
}

void StatusItemController::menuNeedsUpdate(QMenu* menu) {
  // Submenus of the last opening go with their rows.
  for (QMenu* submenu : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) submenu->deleteLater();
  // clear() deletes the rows this menu owns, but a submenu's action belongs to the submenu, which
  // is why the loop above has to delete the submenus themselves.
  menu->clear();

  addCommand(menu, localized("Capture Area"), Glyph::area, HotkeyAction::captureArea);
  addCommand(menu, localized("Capture Window"), Glyph::window, HotkeyAction::captureWindow);
  addCommand(menu, localized("Capture Screen"), Glyph::screen, HotkeyAction::captureScreen);
  addCommand(menu, localized("Capture Previous Area"), Glyph::previous, HotkeyAction::repeatArea);
  addCommand(menu, localized("All-in-One"), Glyph::allInOne, HotkeyAction::allInOne);
  addCommand(menu, localized("Scrolling Capture"), Glyph::scrolling, HotkeyAction::scrolling);
  addCommand(menu, localized("Capture Text"), Glyph::captureText, HotkeyAction::captureText);
  QMenu* after = new QMenu(localized("Capture Screen After"), menu);
  after->setIcon(GlyphImages::image(Glyph::timer, rowImageSize));
  for (const int seconds : {3, 5, 10}) {
    // `seconds` is captured by value, as each row needs its own delay after the loop has ended.
    addRow(after, localized("%1 Seconds").arg(seconds),
           [this, seconds] { services_.captureScreenAfter(seconds); });
  }
  menu->addMenu(after);
  menu->addSeparator();

  addCommand(menu, localized("Record Screen"), Glyph::record, HotkeyAction::recordVideo);
  addCommand(menu, localized("Record GIF"), Glyph::gif, HotkeyAction::recordGIF);
  menu->addSeparator();

  addCommand(menu, localized("Open History"), Glyph::history, HotkeyAction::openHistory);
  // The controller is used without a null check, here and for the thumbnails below, so both must
  // be set before the menu is first built. The closures hold the plain pointer, so the controller
  // must also live as long as the row.
  if (PinController* controller = services_.pins; !controller->windows().empty()) {
    QMenu* pins = new QMenu(localized("Pinned Images"), menu);
    pins->setIcon(GlyphImages::image(Glyph::pin, rowImageSize));
    addRow(pins, localized("Unlock All"), [controller] { controller->unlockAll(); });
    addRow(pins, localized("Close All"), [controller] { controller->closeAll(); });
    menu->addMenu(pins);
  }
  if (QuickAccessController* thumbnails = services_.thumbnails; !thumbnails->panels().empty()) {
    addRow(menu, localized("Close Thumbnails"), [thumbnails] { thumbnails->closeAll(); });
  }
  menu->addSeparator();

  setKeyEquivalent(addRow(menu, localized("Settings…"), [this] { windows_.showSettings(); }),
                   QStringLiteral(","), KeyCombo::command);
  // Without an updater controller the row is left out; the question is asked again at the next
  // rebuild.
  if (Updater::Controller* updater = services_.updater->controller()) {
    addRow(menu, localized("Check for Updates…"), [updater] { updater->checkForUpdates(); });
  }
  addRow(menu, localized("What's New in Pictavo"), [this] { windows_.showWhatsNew(); });
  addRow(menu, localized("About Pictavo"), [this] { windows_.showAbout(); });
  setKeyEquivalent(addRow(menu, localized("Quit Pictavo"), [this] { windows_.quit(); }), QStringLiteral("q"),
                   KeyCombo::command);
}

QStringList StatusItemController::menuTitles() {
  // Rebuilding first makes the result independent of whether the menu was ever opened. Only the
  // top level is listed: a submenu gives its title, not its rows, and the settings row ends in two
  // spaces and ",".
  menuNeedsUpdate(&menu_);
  QStringList lines;
  for (const QAction* action : menu_.actions()) {
    if (action->isSeparator()) {
      lines << QStringLiteral("—");
      continue;
    }
    const QString key = action->property("keyEquivalent").toString();
    lines << (key.isEmpty() ? action->text() : action->text() + QStringLiteral("  ") + key);
  }
  return lines;
}

void StatusItemController::recordingChanged(const RecordingController::State& state) {
  // Every state kind other than `recording` brings back the normal icon and the menu.
  recording_ = state.kind == RecordingController::State::Kind::recording;
  item_.setIcon(Brand::menuBarImage(recording_));
  // With the menu detached, a right click opens nothing and can stop the recording through
  // activated().
  item_.setContextMenu(recording_ ? nullptr : &menu_);
}

void StatusItemController::activated(QSystemTrayIcon::ActivationReason reason) {
  // Double and middle clicks are ignored, so only a plain left or right click goes further.
  if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context) return;
  // Asked before the reason, so either click stops a recording. Otherwise only the left click acts
  // here, and popup() emits aboutToShow, which rebuilds the rows before they are seen.
  if (recording_) {
    // Returns at once; the recorder stops on the next turn of the event loop.
    QTimer::singleShot(0, this, [this] { services_.stopRecording(); });
  } else if (reason == QSystemTrayIcon::Trigger) {
    // The desktop opens the menu on a right click itself; a left click opens it too.
    menu_.popup(QCursor::pos());
  }
}

}  // namespace tovi
