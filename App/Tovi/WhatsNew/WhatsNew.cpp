/*
 * Decides whether a version's news is due and owns the single dialog that tells it. The check
 * compares the stored version with the given one and leaves the opening to a callback, so it needs
 * no window itself. The dialog is held in one static guarded pointer, which opening fills,
 * finishing empties and window() reads.
 */
#include "Tovi/WhatsNew/WhatsNew.h"

#include "Platform/DefaultsStore.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/WhatsNew/WhatsNewView.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace tovi::WhatsNew {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("WhatsNew", text); }

QPointer<QDialog>& openWindow() {
  static QPointer<QDialog> window;
  return window;
}

}  // namespace

QList<Item> items() {
  return {
      {QUuid::createUuid(), Glyph::captureText, tr("Smart names"),
       tr("Turn it on in Settings › Saving: files get names from what is on them, like “Rental contract …”. "
          "Worked out on this computer.")},
      {QUuid::createUuid(), Glyph::save, tr("Every capture is a file"),
       tr("Saved at once in your desktop folder, or one you choose, named “Pictavo 2026-10-28 at "
          "19.42.11.png”.")},
      {QUuid::createUuid(), Glyph::copy, tr("New settings"),
       tr("Clear sections with pictures of the keys; rest the pointer on any item to read what it does.")},
      {QUuid::createUuid(), Glyph::history, tr("Always easy to find"),
       tr("Pictavo waits in the tray, and opens its history when you start it.")},
  };
}

bool showIfUpdated(DefaultsStore& store, const QString& version, const std::function<void()>& show) {
  // A value of another kind reads as missing, and is replaced by the string.
  const std::optional<QString> seen = store.get<QString>(lastSeenVersionKey);
  // Stored before show runs, so a repeated check with the same version returns false even while
  // the news is open. With "1.2" stored and "1.3" given, "1.3" is stored and shown; the next call
  // with "1.3" shows nothing.
  store.set(lastSeenVersionKey, version);
  // An empty optional is unequal to any string, so a missing value counts as an update.
  if (seen == version) return false;
  show();
  return true;
}

void show(const ShortcutSettings& shortcuts) {
  // A reference to the static pointer, so the assignment below is what later calls see.
  QPointer<QDialog>& window = openWindow();
  if (!window) {
    // A dialog, so "Got it" is the default button that Return presses.
    window = new QDialog;
    // Every way of closing a dialog ends in finished: forget the window there, at once.
    QObject::connect(window, &QDialog::finished, window, [dialog = window.data()] {
      // deleteLater leaves the object alive until the event loop runs; without the clear, a show
      // in between would present a dialog about to vanish.
      openWindow().clear();
      dialog->deleteLater();
    });
    window->setWindowTitle(tr("What's New in Pictavo"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The button's callback keeps this plain pointer, since the view it belongs to is a child of
    // the dialog and goes with it.
    QDialog* dialog = window;
    layout->addWidget(new WhatsNewView(
        shortcuts, [dialog] { dialog->close(); }, window));
    window->setFixedSize(WhatsNewView::size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // Centre minus half size gives the top left corner: a free area of 1920×1040 at the origin
      // has its centre at (959, 519), the 560×680 window at (279, 339), so it moves to (680, 180).
      window->move(screen->availableGeometry().center() - window->rect().center());
    }
  }
  WindowRegistry::present(window);
}

QDialog* window() { return openWindow(); }

}  // namespace tovi::WhatsNew
