/*
 * Turns the cause held in an ExportError into a sentence for the user: encoder errors map to
 * translated texts, file system errors give the system's own message.
 */
#include "Tovi/Capture/ExportError.h"

#include <QCoreApplication>

namespace tovi {

namespace {

QString describe(ImageEncoderError error) {
  const auto tr = [](const char* text) { return QCoreApplication::translate("ExportError", text); };
  switch (error) {
    case ImageEncoderError::cannotCreateDestination:
      return tr("The image encoder could not be set up.");
    case ImageEncoderError::cannotFinalize:
      return tr("The image could not be encoded.");
    case ImageEncoderError::cannotCreatePDF:
      return tr("The PDF document could not be made.");
    case ImageEncoderError::cannotDecode:
      return tr("The image could not be read.");
  }
  // Reached only by a value no case names; without a default label, compilers can warn about an
  // enumerator left out above.
  return tr("The image could not be encoded.");
}

}  // namespace

QString ExportError::description() const {
  if (const auto* encoder = std::get_if<ImageEncoderError>(&cause)) return describe(*encoder);
  return QString::fromLocal8Bit(std::get<std::error_code>(cause).message());
}

}  // namespace tovi
