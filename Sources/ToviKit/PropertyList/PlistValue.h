#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <concepts>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tovi {

// One property-list value of any kind, with deep equality: dictionaries compare
// by their keys and values whatever the order, and kinds never mix (true is not 1,
// 1 is not 1.0). Integers are signed 64-bit; dates keep milliseconds.
struct PlistValue {
  using Array = std::vector<PlistValue>;
  using Dictionary = std::map<QString, PlistValue>;

  // Deeper nesting is refused by the readers and the writer, which keeps hostile
  // files from exhausting the stack.
  static constexpr int maxDepth = 512;

  std::variant<bool, qint64, double, QString, QByteArray, QDateTime, Array, Dictionary> value;

  // Only a real bool makes a Boolean: no pointer or number slips in by conversion.
  template <std::same_as<bool> B>
  PlistValue(B v) : value(v) {}
  template <std::integral I>
  requires(!std::same_as<I, bool>) PlistValue(I v) : value(qint64(v)) {}
  PlistValue(double v) : value(v) {}
  PlistValue(QString v) : value(std::move(v)) {}
  PlistValue(const char* utf8) : value(QString::fromUtf8(utf8)) {}
  PlistValue(QByteArray v) : value(std::move(v)) {}
  PlistValue(QDateTime v) : value(std::move(v)) {}
  PlistValue(Array v) : value(std::move(v)) {}
  PlistValue(Dictionary v) : value(std::move(v)) {}

  friend bool operator==(const PlistValue&, const PlistValue&) = default;

  // The value when it is of kind T, else null.
  template <typename T>
  const T* get() const {
    return std::get_if<T>(&value);
  }

  // A property list in the binary or the XML format. Nothing when the bytes are not
  // one, or hold what this type does not carry (see BinaryPropertyList and
  // XmlPropertyList).
  static std::optional<PlistValue> fromData(QByteArrayView bytes);
  // The binary form ("bplist00"); nothing for an invalid date or nesting deeper
  // than maxDepth.
  std::optional<QByteArray> binaryData() const;
};

}  // namespace tovi
