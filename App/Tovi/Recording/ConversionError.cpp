/*
 * Turns the typed failures of the GIF encoder and the video exporter into one sentence for the
 * user, and shows it in a toast under a title for the conversion. Both reason() overloads look at
 * the source file itself when the error alone doesn't settle the cause. A GIF failure can also be
 * wrapped as a CaptureError by of(), for callers that report it later.
 */
#include "Tovi/Recording/ConversionError.h"

#include "Tovi/Common/Notifier.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

namespace tovi::ConversionError {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ConversionError", text); }

QString noVideo() { return tr("The recording holds no video."); }

// What is wrong with the movie itself, when its file is gone or cannot be opened.
std::optional<QString> sourceProblem(const QString& source) {
  const QFileInfo file(source);
  // Existence is tested first, because a missing file also counts as unreadable and would be
  // blamed on permissions.
  if (!file.exists()) return tr("The recording's file is missing.");
  if (!file.isReadable()) return tr("Pictavo isn't allowed to read the recording's file.");
  return std::nullopt;
}

}  // namespace

QString reason(const GIFEncoder::Failure& failure, const QString& source) {
  if (const auto* media = std::get_if<VideoExportError>(&failure)) {
    // The encoder reads its source with the media library alone: its errors are the
    // source's.
    if (media->kind == VideoExportError::Kind::noVideoTrack) return noVideo();
    // A file that is there and readable yet failed to decode leaves damage as the explanation.
    return sourceProblem(source).value_or(tr("The recording's file is damaged and can't be read."));
  }
  if (std::holds_alternative<GIFEncoder::Stopped>(failure)) return tr("It was stopped.");
  switch (std::get<GIFEncoderError>(failure)) {
    case GIFEncoderError::noVideoTrack:
      return noVideo();
    case GIFEncoderError::cannotCreateDestination:
      return tr("The GIF file could not be created.");
    case GIFEncoderError::cannotFinalize:
      // Leaves the switch for the sentence below it, which also serves as the answer for a value
      // not listed here.
      break;
  }
  return tr("The GIF could not be written to its end.");
}

QString reason(const VideoExportError& error, const QString& source) {
  if (error.kind == VideoExportError::Kind::noVideoTrack) return noVideo();
  // The source is checked before the error's text, so a recording deleted during a trim is
  // reported as missing even if the text says "reader" or "writer".
  if (const std::optional<QString> problem = sourceProblem(source)) return *problem;
  // The library's one-word fallbacks name what failed; its own texts are sentences.
  if (error.text == u"range") return tr("The part to keep is empty.");
  if (error.text == u"passthrough") return tr("The recording holds nothing an MP4 file can keep.");
  if (error.text == u"reader" || error.text.isEmpty()) return tr("The recording's file can't be read.");
  if (error.text == u"writer") return tr("The new file could not be written.");
  // Anything else is passed on word for word, such as the system's message about a full disk.
  return error.text;
}

void report(Notifier& notifier, Conversion conversion, const QString& reason) {
  QString title;
  switch (conversion) {
    case Conversion::gif:
      title = tr("Couldn't make the GIF");
      break;
    case Conversion::trim:
      title = tr("Couldn't trim the recording");
      break;
    case Conversion::smallCopy:
      title = tr("Couldn't make a small copy");
      break;
  }
  notifier.toast(title, reason, QStringLiteral("exclamationmark.triangle.fill"), 3);
}

CaptureError of(const GIFEncoder::Failure& failure, const QString& source) {
  return CaptureError::failed(reason(failure, source));
}

}  // namespace tovi::ConversionError
