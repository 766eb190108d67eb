/*
 * Writes a property-list value as one line of text by visiting its variant. Arrays and
 * dictionaries call PrintTo for their items, so nesting of any depth comes out, for example {"a":
 * [1, 2r]}.
 */
#include "Support/PlistPrinter.h"

namespace tovi {

namespace {

struct Printer {
  std::ostream* os;

  void operator()(bool v) const { *os << (v ? "true" : "false"); }
  void operator()(qint64 v) const { *os << v; }
  // The suffix tells a real from an integer, since the stream writes 2.0 as plain 2.
  void operator()(double v) const { *os << v << 'r'; }
  void operator()(const QString& v) const { *os << '"' << v.toStdString() << '"'; }
  void operator()(const QByteArray& v) const { *os << "<" << v.toHex().toStdString() << ">"; }
  void operator()(const QDateTime& v) const {
    *os << "date(" << v.toString(Qt::ISODateWithMs).toStdString() << ')';
  }
  // Items go back through PrintTo, which visits each one anew.
  void operator()(const PlistValue::Array& v) const {
    *os << '[';
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) *os << ", ";
      PrintTo(v[i], os);
    }
    *os << ']';
  }
  void operator()(const PlistValue::Dictionary& v) const { PrintTo(v, os); }
};

}  // namespace

void PrintTo(const PlistValue& value, std::ostream* os) { std::visit(Printer{os}, value.value); }

void PrintTo(const PlistValue::Dictionary& dictionary, std::ostream* os) {
  *os << '{';
  bool first = true;
  for (const auto& [key, item] : dictionary) {
    *os << (first ? "" : ", ") << '"' << key.toStdString() << "\": ";
    PrintTo(item, os);
    first = false;
  }
  *os << '}';
}

}  // namespace tovi
