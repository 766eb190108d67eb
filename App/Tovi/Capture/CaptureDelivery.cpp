#include "Tovi/Capture/CaptureDelivery.h"

#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/Sound.h"
#include "Tovi/Common/Toast.h"
#include "Tovi/QuickAccess/QuickAccessController.h"
#include "Tovi/StandInWindows.h"

#include <QCoreApplication>
#include <QDebug>

namespace tovi {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("CaptureDelivery", text); }

}  // namespace

CaptureDelivery::CaptureDelivery(Services services)
    : services_(std::move(services)), prefs_(*services_.preferences) {}

void CaptureDelivery::deliver(const Item& item, bool playSound, bool clipboardOnly) {
  if (playSound && prefs_.playSound()) services_.playShutter();
  if (clipboardOnly)
    clipboardOnlyTask(item);
  else
    normalTask(item);
}

QCoro::Task<> CaptureDelivery::clipboardOnlyTask(Item item) {
  co_await redactIfAsked(item);
  services_.copy(*item);
  services_.addToHistory(item);
  toastCopied();
}

QCoro::Task<> CaptureDelivery::normalTask(Item item) {
  co_await redactIfAsked(item);
  if (prefs_.afterCopy()) services_.copy(*item);
  if (prefs_.afterSave()) {
    const auto saved = services_.save(item, !prefs_.afterQuickAccess());
    if (!saved) {
      const Exporter::SaveError& error = saved.error();
      services_.toast(
          tr("The capture was not saved"),
          error.errorDescription() + QLatin1Char(' ') + tr("Choose another folder in Settings › General."),
          QStringLiteral("exclamationmark.triangle.fill"), 7);
      services_.log(QStringLiteral("Pictavo save failed: SaveError(folder: \"%1\", reason: \"%2\")")
                        .arg(error.folder, error.reason));
    }
  }
  services_.addToHistory(item);
  if (prefs_.afterEditor() && !item->isVideo())
    services_.openEditor(item);
  else if (prefs_.afterQuickAccess())
    services_.showThumbnail(item);
  else if (prefs_.afterCopy() && !prefs_.afterSave())
    toastCopied();
}

QCoro::Task<> CaptureDelivery::redactIfAsked(const Item& item) {
  if (prefs_.autoRedact() && !item->isVideo()) co_await services_.redact(item);
}

void CaptureDelivery::toastCopied() {
  services_.toast(tr("Copied to the clipboard"), std::nullopt, QStringLiteral("doc.on.clipboard.fill"), 1.8);
}

CaptureDelivery::Services CaptureDelivery::Services::standard() {
  Services s;
  s.preferences = &Preferences::shared();
  s.playShutter = [] { Sound::playShutter(); };
  // Sensitive text is not looked for yet: the document stays as it is.
  s.redact = [](Item) -> QCoro::Task<> { co_return; };
  s.copy = [](const CaptureItem& item) { CaptureClipboard::copy(item); };
  s.save = [](const Item& item, bool announce) {
    return Exporter::save(item, std::nullopt, std::nullopt, announce,
                          SaveSettings::of(Preferences::shared()));
  };
  // No history is kept yet.
  s.addToHistory = [](const Item&) {};
  // The editor's window stands in for the editor until it is built.
  s.openEditor = [](const Item&) { StandInWindows::show(tr("Pictavo Editor")); };
  s.showThumbnail = [](const Item& item) { QuickAccessController::shared().show(item); };
  s.toast = &Toast::show;
  s.log = [](const QString& line) { qWarning().noquote() << line; };
  return s;
}

}  // namespace tovi
