/*
 * Asks where to put a copy of a capture and writes it there. saveAs() passes a proposal to the
 * current Ui, and the rest happens in the answer's callback: settled() makes path and format
 * agree, writeChosen() writes, and a toast or an alert tells the outcome. The Ui is shared by the
 * whole process and can be swapped with setUi().
 */
#include "Tovi/Capture/SaveAs.h"

#include "ToviKit/Files/AtomicFile.h"
#include "Tovi/Capture/Exporter.h"
#include "Tovi/Capture/SaveAsDialog.h"
#include "Tovi/Common/AppInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

#include <sys/stat.h>

namespace tovi::SaveAs {

namespace {

// Whether both paths lead to one file (the same device and inode).
bool sameFile(const QString& first, const QString& second) {
  struct stat a;
  struct stat b;
  // A failed stat gives false, so a destination that does not exist yet counts as another file.
  // stat follows symbolic links, so a link to the recording counts as the same one.
  return ::stat(QFile::encodeName(first).constData(), &a) == 0 &&
         ::stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

Ui& currentUi() {
  static Ui ui = dialogUi();
  return ui;
}

// Writes the copy of the item where the user chose, replacing what is there.
Result<void, ExportError> writeChosen(const CaptureItem& item, const Choice& choice) {
  if (!item.isVideo()) return item.writePicture(choice.format.value_or(ImageFormat::png), choice.path);
  // Choosing the recording's own file counts as success, so the caller still records the path and
  // shows the toast.
  const QString source = *item.recordingFile();
  // Replacing the recording by itself would only put a needless copy in its place.
  if (sameFile(source, choice.path)) return {};
  const Result<void, std::error_code> copied = AtomicFile::replaceWithCopy(source, choice.path);
  if (!copied) return ExportError{copied.error()};
  return {};
}

}  // namespace

Choice settled(Choice choice) {
  if (!choice.format || choice.path.isEmpty()) return choice;
  // A known image extension wins over the chosen format: "shot.png" with JPEG chosen becomes PNG.
  // Otherwise the format's extension is added, so "notes.v2" with PNG chosen becomes
  // "notes.v2.png".
  if (const std::optional<ImageFormat> named = imageFormatForExtension(QFileInfo(choice.path).suffix()))
    choice.format = named;
  else
    choice.path += QLatin1Char('.') + fileExtension(*choice.format);
  return choice;
}

Ui dialogUi() {
  return {&SaveAsDialog::ask,
          [](const QString& text, QWidget* window) {
            QMessageBox alert(QMessageBox::Warning, AppInfo::name(), text, QMessageBox::Ok, window);
            alert.exec();
          },
          &Toast::show};
}

// Gives back the former Ui so that the caller can restore it.
Ui setUi(Ui ui) { return std::exchange(currentUi(), std::move(ui)); }

void saveAs(const std::shared_ptr<CaptureItem>& item, QWidget* window, const SaveSettings& settings,
            std::function<void(const QString& path)> saved) {
  const SaveSettings::Target target = settings.target(std::nullopt, std::nullopt);
  // No counter goes into the name and none is recorded, so this leaves the running number alone.
  Proposal proposal{target.folder, item->suggestedBaseName(settings, std::nullopt), std::nullopt};
  if (item->isVideo()) {
    const QString extension = QFileInfo(*item->recordingFile()).suffix();
    proposal.name += QLatin1Char('.') + (extension.isEmpty() ? QStringLiteral("mp4") : extension);
  } else {
    proposal.name += FileNamer::scaleSuffix(item->pixelScale);
    proposal.format = target.format;
  }
  // The window may be gone by the time a window-modal dialog is answered.
  const QPointer<QWidget> owner(window);
  // The callback shares ownership of the item, which therefore survives until the answer.
  // `settings` is not captured and is needed only during this call.
  currentUi().choose(proposal, window, [item, owner, saved = std::move(saved)](std::optional<Choice> answer) {
    if (!answer || answer->path.isEmpty()) return;
    // A recording's path is taken as answered, since settled() deals in image extensions only.
    const Choice choice = item->isVideo() ? *answer : settled(*answer);
    const Result<void, ExportError> written = writeChosen(*item, choice);
    if (written) {
      item->savedURL = choice.path;
      currentUi().toast(QCoreApplication::translate("SaveAs", "Saved"), QFileInfo(choice.path).fileName(),
                        QStringLiteral("arrow.down.circle.fill"), 1.8);
      if (saved) saved(choice.path);
      return;
    }
    const Exporter::SaveError error{QFileInfo(choice.path).absolutePath(), written.error().description()};
    currentUi().alert(error.errorDescription(), owner);
  });
}

}  // namespace tovi::SaveAs
