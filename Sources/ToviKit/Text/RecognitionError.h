#pragma once

#include "ToviKit/Model/Result.h"

// Why text or barcode recognition gave nothing back: the error of its Result<T, RecognitionError>.
namespace tovi {

enum class RecognitionError {
  // The image has no pixels (null, or it could not be converted for the engines).
  invalidImage,
  // A side is longer than the text engine can take.
  imageTooLarge,
  // The data of a requested language (or of every default language) is not installed.
  languageDataMissing,
  // An engine failed while reading the image.
  recognitionFailed,
};

}  // namespace tovi
