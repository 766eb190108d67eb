#pragma once

#include <optional>
#include <utility>
#include <variant>

// A value or the error that stands in its place: how operations that can fail hand their
// outcome back, also across threads (no exceptions).
//
//   Result<qint64, SQLiteError> rows = count();
//   if (!rows) qWarning() << rows.error().description();
//   else use(rows.value());
//
// Result<void, E> carries only the error, or nothing on success.
namespace tovi {

template <typename T, typename E>
class Result {
 public:
  // An error until a value is assigned: QCoro::waitFor makes its result before the awaited
  // one arrives.
  Result() : state_(std::in_place_index<1>) {}
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool hasValue() const { return state_.index() == 0; }
  explicit operator bool() const { return hasValue(); }
  // Only when hasValue().
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }
  // Only when !hasValue().
  const E& error() const { return std::get<1>(state_); }

  friend bool operator==(const Result&, const Result&) = default;

 private:
  std::variant<T, E> state_;
};

template <typename E>
class Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {}

  bool hasValue() const { return !error_; }
  explicit operator bool() const { return hasValue(); }
  // Only when !hasValue().
  const E& error() const { return *error_; }

  friend bool operator==(const Result&, const Result&) = default;

 private:
  std::optional<E> error_;
};

}  // namespace tovi
