/*
 * Parses an XML property list in one forward pass by recursive descent: value() reads scalars
 * itself and hands containers to array() or dictionary(), which call it back for their children.
 * They share one stream reader, and each success must leave it on the end element of what was
 * read, because the caller's next readNextStartElement() continues from there. A failure at any
 * level ends the whole read, so no partial tree gets out.
 */
#include "ToviKit/PropertyList/XmlPropertyList.h"

#include "ToviKit/PropertyList/BinaryPropertyList.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tovi::XmlPropertyList {

namespace {

std::optional<qint64> parseInteger(QStringView text) {
  // An optional sign, then decimal digits or "0x" and hexadecimal digits; a leading
  // zero does not make octal.
  const bool negative = text.startsWith(u'-');
  const QStringView unsigned_ = negative || text.startsWith(u'+') ? text.mid(1) : text;
  const bool hex = unsigned_.startsWith(u"0x", Qt::CaseInsensitive);
  const QStringView digits = hex ? unsigned_.mid(2) : unsigned_;
  const auto isDigit = [hex](QChar c) {
    return (c >= u'0' && c <= u'9') || (hex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
  };
  // Refuses "", "-", "0x" and "+-5" before the conversion sees them.
  if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isDigit)) return std::nullopt;
  bool ok = false;
  const quint64 magnitude = digits.toULongLong(&ok, hex ? 16 : 10);
  // Negative numbers reach one further: "-9223372036854775808" has magnitude 2^63, which passes
  // only with the extra 1.
  const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
  if (!ok || magnitude > limit) return std::nullopt;
  // Negated while unsigned, since 2^63 has no positive qint64 to negate.
  return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

std::optional<double> parseReal(QStringView text) {
  if (text == u"nan") return std::nan("");
  if (text == u"+infinity" || text == u"inf") return HUGE_VAL;
  if (text == u"-infinity" || text == u"-inf") return -HUGE_VAL;
  bool ok = false;
  const double value = text.toDouble(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

class Reader {
 public:
  explicit Reader(QByteArrayView bytes) : xml_(bytes.toByteArray()) {}

  std::optional<PlistValue> read() {
    // The second step enters the value, so an empty plist element fails here.
    if (!xml_.readNextStartElement() || xml_.name() != u"plist" || !xml_.readNextStartElement()) {
      return std::nullopt;
    }
    auto root = value(0);
    // Nothing may follow the one value but the end of the document.
    if (!root || xml_.readNextStartElement()) return std::nullopt;
    while (!xml_.atEnd()) xml_.readNext();
    if (xml_.hasError()) return std::nullopt;
    return root;
  }

 private:
  // The value whose start element the reader stands on; afterwards it stands on
  // the value's end element.
  std::optional<PlistValue> value(int depth) {
    // The root has depth 0, so a value inside 512 containers passes and one inside 513 is refused.
    if (depth > PlistValue::maxDepth) return std::nullopt;
    const QString name = xml_.name().toString();
    if (name == u"array") return array(depth);
    if (name == u"dict") return dictionary(depth);
    // A child element inside a scalar raises a reader error here.
    const QString text = xml_.readElementText();
    if (xml_.hasError()) return std::nullopt;
    if (name == u"string") return PlistValue(text);
    if (name == u"true" || name == u"false") return PlistValue(name == u"true");
    if (name == u"integer") {
      const auto v = parseInteger(QStringView(text).trimmed());
      return v ? std::optional(PlistValue(*v)) : std::nullopt;
    }
    if (name == u"real") {
      const auto v = parseReal(QStringView(text).trimmed());
      return v ? std::optional(PlistValue(*v)) : std::nullopt;
    }
    if (name == u"data") {
      // Line breaks and indentation must go first, because the strict decoding refuses them.
      const auto decoded = QByteArray::fromBase64Encoding(text.simplified().remove(u' ').toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
      return decoded ? std::optional(PlistValue(*decoded)) : std::nullopt;
    }
    if (name == u"date") {
      const QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODate);
      return BinaryPropertyList::holds(date) ? std::optional(PlistValue(date.toUTC())) : std::nullopt;
    }
    return std::nullopt;
  }

  std::optional<PlistValue> array(int depth) {
    PlistValue::Array items;
    while (xml_.readNextStartElement()) {
      auto item = value(depth + 1);
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
    }
    // The loop ends alike at the closing tag and on malformed or truncated input; only this check
    // tells them apart.
    if (xml_.hasError()) return std::nullopt;
    return PlistValue(std::move(items));
  }

  std::optional<PlistValue> dictionary(int depth) {
    PlistValue::Dictionary entries;
    while (xml_.readNextStartElement()) {
      if (xml_.name() != u"key") return std::nullopt;
      const QString key = xml_.readElementText();
      // A key with no value after it meets the closing tag here and refuses the dictionary.
      if (xml_.hasError() || !xml_.readNextStartElement()) return std::nullopt;
      auto item = value(depth + 1);
      if (!item) return std::nullopt;
      // When a key repeats, its last value wins.
      entries.insert_or_assign(key, std::move(*item));
    }
    if (xml_.hasError()) return std::nullopt;
    return PlistValue(std::move(entries));
  }

  QXmlStreamReader xml_;
};

}  // namespace

std::optional<PlistValue> decode(QByteArrayView bytes) { return Reader(bytes).read(); }

}  // namespace tovi::XmlPropertyList
