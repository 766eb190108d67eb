#include "Tovi/Recording/ConversionError.h"

#include <QCoreApplication>

namespace tovi::ConversionError {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ConversionError", text); }

}  // namespace

CaptureError of(const GIFEncoder::Failure& failure) {
  if (const auto* media = std::get_if<VideoExportError>(&failure)) return of(*media);
  return CaptureError::failed(tr("The GIF could not be made."));
}

CaptureError of(const VideoExportError& error) {
  if (error.kind == VideoExportError::Kind::noVideoTrack || error.text.isEmpty())
    return CaptureError::failed(tr("The recording holds no video."));
  return CaptureError::failed(error.text);
}

}  // namespace tovi::ConversionError
