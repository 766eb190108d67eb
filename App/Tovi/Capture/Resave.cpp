/*
 * Writes a still's current picture over its saved file, telling apart a rewrite, a failure and
 * nothing to do.
 */
#include "Tovi/Capture/Resave.h"

#include <QFileInfo>
#include <QtDebug>

namespace tovi::Resave {

Result<std::optional<QString>, ExportError> resave(const CaptureItem& item) {
  // The order matters: savedURL must be known to hold a path before exists() reads it.
  if (item.isVideo() || !item.savedURL || !QFileInfo::exists(*item.savedURL)) return std::optional<QString>();
  // A file whose name promises no image format keeps its contents.
  const std::optional<ImageFormat> format = imageFormatForExtension(QFileInfo(*item.savedURL).suffix());
  if (!format) return std::optional<QString>();
  const Result<void, ExportError> written = item.writePicture(*format, *item.savedURL);
  if (!written) {
    qWarning().noquote() << "Pictavo save failed:" << written.error().description();
    return written.error();
  }
  return item.savedURL;
}

}  // namespace tovi::Resave
