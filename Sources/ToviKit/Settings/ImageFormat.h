#pragma once

#include "ToviKit/Model/RawValue.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace tovi {

// The still-image output formats, in the order of every format picker. The
// preference "imageFormat" stores the raw value; jpeg's extension is "jpg".
enum class ImageFormat { png, jpeg, heic, pdf };

template <>
struct RawValues<ImageFormat> {
  static constexpr std::array<std::pair<ImageFormat, std::string_view>, 4> table{{
      {ImageFormat::png, "png"},
      {ImageFormat::jpeg, "jpeg"},
      {ImageFormat::heic, "heic"},
      {ImageFormat::pdf, "pdf"},
  }};
};

QString fileExtension(ImageFormat format);
// Every extension that names the format: its own first, then other spellings ("jpeg",
// "heif").
QStringList fileExtensions(ImageFormat format);
// The format an extension names, whatever its case; none for any other extension.
std::optional<ImageFormat> imageFormatForExtension(QStringView extension);
QString displayName(ImageFormat format);
// The MIME type of the format's files.
QString mimeType(ImageFormat format);

}  // namespace tovi
