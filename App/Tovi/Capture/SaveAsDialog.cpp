#include "Tovi/Capture/SaveAsDialog.h"

#include "ToviKit/Model/RawValue.h"

#include <QFileInfo>

namespace tovi {

namespace {

// "PNG (*.png)", "JPEG (*.jpg *.jpeg)", ...: the first pattern gives the extension the
// dialog puts on the name when the format is picked.
QString nameFilter(ImageFormat format) {
  QStringList patterns;
  for (const QString& extension : fileExtensions(format)) patterns << QStringLiteral("*.") + extension;
  return displayName(format) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace

SaveAsDialog::SaveAsDialog(const SaveAs::Proposal& proposal, QWidget* parent)
    : QFileDialog(parent), offersFormats_(proposal.format.has_value()) {
  // Our own dialog on every desktop: the format choice and the extension rule live in it.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setDirectory(proposal.folder);
  QString name = proposal.name;
  if (offersFormats_) {
    setOption(QFileDialog::HideNameFilterDetails);
    setLabelText(QFileDialog::FileType, tr("Format:"));
    QStringList filters;
    for (const ImageFormat format : allCases<ImageFormat>()) filters << nameFilter(format);
    setNameFilters(filters);
    selectNameFilter(nameFilter(*proposal.format));
    name += QLatin1Char('.') + fileExtension(*proposal.format);
  }
  selectFile(name);
}

void SaveAsDialog::ask(const SaveAs::Proposal& proposal, QWidget* window, SaveAs::Ui::Done done) {
  auto* dialog = new SaveAsDialog(proposal, window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    done(result == QDialog::Accepted ? std::optional(dialog->choice()) : std::nullopt);
  });
  if (window) {
    dialog->open();
    dialog->activateWindow();
  } else {
    dialog->exec();
  }
}

std::optional<ImageFormat> SaveAsDialog::format() const {
  if (!offersFormats_) return std::nullopt;
  // With the patterns hidden, the dialog may give the title it shows rather than the filter.
  const QString selected = selectedNameFilter();
  for (const ImageFormat format : allCases<ImageFormat>()) {
    if (selected == nameFilter(format) || selected == displayName(format)) return format;
  }
  return ImageFormat::png;
}

SaveAs::Choice SaveAsDialog::choice() const { return SaveAs::settled({selectedFiles().value(0), format()}); }

void SaveAsDialog::accept() {
  const QString path = selectedFiles().value(0);
  // The settled name is the one asked about when it replaces a file.
  if (!path.isEmpty() && !QFileInfo(path).isDir()) {
    const QString settled = choice().path;
    if (settled != path) selectFile(settled);
  }
  QFileDialog::accept();
}

}  // namespace tovi
