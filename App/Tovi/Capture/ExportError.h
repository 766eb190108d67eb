#pragma once

#include "ToviKit/Imaging/ImageEncoderError.h"

#include <QString>

#include <system_error>
#include <variant>

namespace tovi {

// Why a file of a capture could not be made: the image encoder's error or the file
// system's own.
struct ExportError {
  std::variant<ImageEncoderError, std::error_code> cause;

  // The reason in the user's words ("No such file or directory", ...).
  QString description() const;

  friend bool operator==(const ExportError&, const ExportError&) = default;
};

}  // namespace tovi
