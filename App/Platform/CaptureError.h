#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace tovi {

// Why a capture failed, with the text the user is shown. Every capture path (stills,
// recordings, scrolling) reports its failures as one of these.
struct CaptureError {
  enum class Kind { failed, noPermission, noDisplay };

  Kind kind = Kind::failed;
  // For `failed`: a human-readable reason, shown as it is.
  QString reason;

  static CaptureError failed(QString reason) { return {Kind::failed, std::move(reason)}; }
  static CaptureError noPermission() { return {Kind::noPermission, {}}; }
  static CaptureError noDisplay() { return {Kind::noDisplay, {}}; }

  // The text for the user.
  QString errorDescription() const;

  friend bool operator==(const CaptureError&, const CaptureError&) = default;
};

// A capture's value or the reason it failed.
template <class T>
class CaptureResult {
 public:
  // A failure without a reason until assigned (QCoro::waitFor needs to make one).
  CaptureResult() : state_(CaptureError{}) {}
  CaptureResult(T value) : state_(std::move(value)) {}
  CaptureResult(CaptureError error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Only when ok().
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // Only when not ok().
  const CaptureError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, CaptureError> state_;
};

}  // namespace tovi
