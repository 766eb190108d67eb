#pragma once

#include <utility>
#include <variant>

// What text and barcode recognition give back: a value, or the reason there is none.
// Plain values, so they cross threads without exceptions.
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

template <typename T>
class RecognitionOutcome {
 public:
  RecognitionOutcome(T value) : state_(std::move(value)) {}
  RecognitionOutcome(RecognitionError error) : state_(error) {}

  bool hasValue() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return hasValue(); }
  // Only when hasValue().
  const T& value() const { return std::get<T>(state_); }
  const T* operator->() const { return &value(); }
  // Only when !hasValue().
  RecognitionError error() const { return std::get<RecognitionError>(state_); }

 private:
  std::variant<T, RecognitionError> state_;
};

}  // namespace tovi
