#include "Tovi/Capture/Resave.h"

#include <QFileInfo>
#include <QtDebug>

namespace tovi::Resave {

void resave(const CaptureItem& item) {
  if (item.isVideo() || !item.savedURL || !QFileInfo::exists(*item.savedURL)) return;
  // A file whose name promises no image format keeps its contents.
  const std::optional<ImageFormat> format = imageFormatForExtension(QFileInfo(*item.savedURL).suffix());
  if (!format) return;
  const Result<void, ExportError> written = item.writePicture(*format, *item.savedURL);
  if (!written) qWarning().noquote() << "Pictavo save failed:" << written.error().description();
}

}  // namespace tovi::Resave
