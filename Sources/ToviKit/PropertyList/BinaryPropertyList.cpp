/*
 * Converts property-list values to and from the binary format that begins with "bplist00". Writer
 * first flattens the value tree into a numbered list of objects, then writes the objects, a table
 * of their offsets and a trailer that locates the table. Reader goes the other way: it checks the
 * trailer, then follows object numbers through the table, starting from the root and recursing
 * into containers. Both work on state that fits one pass, so encode and decode build a new one for
 * each call. Either yields nothing as soon as one part cannot be converted; there are no partial
 * results.
 */
#include "ToviKit/PropertyList/BinaryPropertyList.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace tovi::BinaryPropertyList {

namespace {

constexpr char magic[] = "bplist00";
// Leaves out the terminating zero that the magic array also holds.
constexpr qsizetype headerSize = 8;
// Six bytes not read here, two width bytes and three 8-byte numbers: 6 + 2 + 24 = 32.
constexpr qsizetype trailerSize = 32;
// Shared references may repeat a container many times over; past this many values
// the file is taken for a hostile one.
constexpr qint64 maxValues = 1 << 20;
// Dates are kept to the millisecond; a double holds that exactly up to well beyond
// the years 4001 and -1 that stand for "never" in property lists.
constexpr double maxDateSeconds = 1e11;

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime& referenceDate() {
  static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
  return date;
}

// Fewest bytes (1, 2, 4 or 8) that hold `value` unsigned.
int byteWidth(quint64 value) {
  // For example, 255 takes one byte and 256 takes two.
  if (value <= 0xFF) return 1;
  if (value <= 0xFFFF) return 2;
  if (value <= 0xFFFFFFFF) return 4;
  return 8;
}

// Holds pointers into the caller's tree instead of copies, so that tree must stay unchanged until
// write returns.
class Writer {
 public:
  std::optional<QByteArray> write(const PlistValue& root) {
    if (!collect(root, 0)) return std::nullopt;
    // The width of references depends on the number of objects, so the whole tree must be
    // collected before any container is written.
    refSize_ = byteWidth(quint64(objects_.size()));
    QByteArray out(magic, headerSize);
    std::vector<quint64> offsets;
    offsets.reserve(objects_.size());
    for (const Object& object : objects_) {
      // An offset counts from the start of the file, header included, so the first object is at 8.
      offsets.push_back(quint64(out.size()));
      if (object.key) {
        writeString(out, *object.key);
      } else if (!writeValue(out, object)) {
        return std::nullopt;
      }
    }
    const quint64 tableOffset = quint64(out.size());
    // Every object starts before the table, so a width that holds the table's offset holds all the
    // others.
    const int offsetSize = byteWidth(tableOffset);
    for (const quint64 offset : offsets) appendUInt(out, offset, offsetSize);
    out.append(6, '\0');  // unused, sort version
    out.append(char(offsetSize));
    out.append(char(refSize_));
    appendUInt(out, quint64(objects_.size()), 8);
    appendUInt(out, 0, 8);  // the root is object 0
    appendUInt(out, tableOffset, 8);
    return out;
  }

 private:
  // A value, or a dictionary key (which is written as a string).
  struct Object {
    // Exactly one of value and key is set.
    const PlistValue* value = nullptr;
    const QString* key = nullptr;
    std::vector<size_t> refs;  // arrays: items; dictionaries: keys, then values
  };

  // Numbers every object depth first; the root is 0.
  bool collect(const PlistValue& value, int depth) {
    // Reader applies the same limit, so nothing is written that is too deep to be read back.
    if (depth > PlistValue::maxDepth) return false;
    const size_t index = objects_.size();
    objects_.push_back({&value, nullptr, {}});
    // Gathered in a local because the recursion appends to objects_, which may move its elements
    // and would leave a reference into it dangling.
    std::vector<size_t> refs;
    if (const auto* array = value.get<PlistValue::Array>()) {
      for (const PlistValue& item : *array) {
        refs.push_back(objects_.size());
        if (!collect(item, depth + 1)) return false;
      }
    } else if (const auto* dictionary = value.get<PlistValue::Dictionary>()) {
      // Keys are numbered together before the values. As the root, {a: 1, b: 2} is object 0 with
      // keys 1 and 2, values 3 and 4 and refs 1, 2, 3, 4. Both loops must visit the entries in the
      // same order to keep the pairs matched.
      for (const auto& entry : *dictionary) {
        refs.push_back(objects_.size());
        objects_.push_back({nullptr, &entry.first, {}});
      }
      for (const auto& entry : *dictionary) {
        refs.push_back(objects_.size());
        if (!collect(entry.second, depth + 1)) return false;
      }
    }
    objects_[index].refs = std::move(refs);
    return true;
  }

  static void appendUInt(QByteArray& out, quint64 value, int width) {
    // Most significant byte first. A width too small for the value would silently drop its high
    // bytes.
    for (int i = width - 1; i >= 0; --i) out.append(char((value >> (8 * i)) & 0xFF));
  }

  static void appendInt(QByteArray& out, qint64 value) {
    // Negative numbers take all eight bytes, as the format reads them signed.
    const int width = value < 0 ? 8 : byteWidth(quint64(value));
    // The low four bits hold the width's power of two: 1, 2, 4 and 8 bytes give 0 to 3. So 300 is
    // written as 11 01 2C.
    out.append(char(0x10 | std::countr_zero(unsigned(width))));
    appendUInt(out, quint64(value), width);
  }

  static void appendDouble(QByteArray& out, char marker, double value) {
    out.append(marker);
    appendUInt(out, std::bit_cast<quint64>(value), 8);
  }

  static void appendMarker(QByteArray& out, int kind, qsizetype count) {
    // A count of 15 already takes the long form, because 0xF in the low bits announces an integer
    // object. ASCII text of 20 characters begins 5F 10 14.
    if (count < 15) {
      out.append(char(kind << 4 | int(count)));
    } else {
      out.append(char(kind << 4 | 0xF));
      appendInt(out, count);
    }
  }

  static void writeString(QByteArray& out, const QString& text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
      appendMarker(out, 0x5, text.size());
      out.append(text.toLatin1());
      return;
    }
    // The count is in UTF-16 units, not bytes, so a character outside the basic plane counts as
    // two.
    appendMarker(out, 0x6, text.size());
    for (const QChar c : text) appendUInt(out, c.unicode(), 2);
  }

  bool writeValue(QByteArray& out, const Object& object) const {
    const PlistValue& value = *object.value;
    if (const bool* v = value.get<bool>()) {
      out.append(*v ? '\x09' : '\x08');
    } else if (const qint64* v = value.get<qint64>()) {
      appendInt(out, *v);
    } else if (const double* v = value.get<double>()) {
      appendDouble(out, '\x23', *v);
    } else if (const QString* v = value.get<QString>()) {
      writeString(out, *v);
    } else if (const QByteArray* v = value.get<QByteArray>()) {
      appendMarker(out, 0x4, v->size());
      out.append(*v);
    } else if (const QDateTime* v = value.get<QDateTime>()) {
      // One date out of range makes the whole encoding fail, because decoding would refuse it.
      if (!holds(*v)) return false;
      appendDouble(out, '\x33', double(referenceDate().msecsTo(*v)) / 1000.0);
    } else {
      const bool isArray = value.get<PlistValue::Array>() != nullptr;
      // A dictionary has two refs per entry but stores the number of entries: four refs give the
      // marker D2.
      const size_t count = isArray ? object.refs.size() : object.refs.size() / 2;
      appendMarker(out, isArray ? 0xA : 0xD, qsizetype(count));
      for (const size_t ref : object.refs) appendUInt(out, ref, refSize_);
    }
    return true;
  }

  std::vector<Object> objects_;
  int refSize_ = 1;
};

class Reader {
 public:
  // Keeps only a view, so the bytes must outlive the reader. The values it returns hold their own
  // copies.
  explicit Reader(QByteArrayView bytes) : data_(bytes) {}

  std::optional<PlistValue> read() {
    // The two extra bytes are the least an object and its table entry can take, which makes 42 the
    // smallest size. Passing this test also makes the trailer reads below stay within the data.
    if (data_.size() < headerSize + 2 + trailerSize || !data_.startsWith(QByteArrayView(magic, headerSize))) {
      return std::nullopt;
    }
    const qsizetype trailer = data_.size() - trailerSize;
    offsetSize_ = uchar(data_[trailer + 6]);
    refSize_ = uchar(data_[trailer + 7]);
    const quint64 count = uintAt(trailer + 8, 8);
    const quint64 top = uintAt(trailer + 16, 8);
    const quint64 table = uintAt(trailer + 24, 8);
    const auto validWidth = [](int w) { return w == 1 || w == 2 || w == 4 || w == 8; };
    // The count is compared by division because multiplying a huge count by the width could wrap
    // round. Once these tests pass, the table fits before the trailer and its numbers fit a
    // qsizetype.
    if (!validWidth(offsetSize_) || !validWidth(refSize_) || count == 0 || top >= count ||
        table <= quint64(headerSize) || table > quint64(trailer) ||
        count > (quint64(trailer) - table) / quint64(offsetSize_)) {
      return std::nullopt;
    }
    tableOffset_ = qsizetype(table);
    objectCount_ = qsizetype(count);
    visiting_.assign(size_t(objectCount_), false);
    return object(qsizetype(top), 0);
  }

 private:
  quint64 uintAt(qsizetype offset, int width) const {
    quint64 value = 0;
    // Does no bounds check of its own; callers must first have made sure that the range lies
    // within the data.
    for (int i = 0; i < width; ++i) value = value << 8 | uchar(data_[offset + i]);
    return value;
  }

  // Whether [offset, offset + size) lies in the object area.
  bool inObjects(qsizetype offset, quint64 size) const {
    // Subtracting on the right avoids offset + size, which could overflow for a huge size.
    return offset >= headerSize && offset <= tableOffset_ && size <= quint64(tableOffset_ - offset);
  }

  std::optional<qsizetype> objectOffset(qsizetype index) const {
    const quint64 offset = uintAt(tableOffset_ + index * offsetSize_, offsetSize_);
    // The entry must point between header and table, so callers may read the marker byte there
    // without another check.
    if (offset >= quint64(tableOffset_) || offset < quint64(headerSize)) return std::nullopt;
    return qsizetype(offset);
  }

  // A signed integer object at `offset`; `end` is set past it.
  std::optional<qint64> integerAt(qsizetype offset, qsizetype& end) const {
    if (!inObjects(offset, 1)) return std::nullopt;
    const uchar marker = uchar(data_[offset]);
    if (marker >> 4 != 0x1) return std::nullopt;
    // The low bits are a power of two: 3 means 8 bytes and 4 means 16. The largest, 15, would give
    // 32768 and is refused.
    const int width = 1 << (marker & 0xF);
    if (width > 16 || !inObjects(offset + 1, quint64(width))) return std::nullopt;
    end = offset + 1 + width;
    // Shorter integers are unsigned, so a single byte FF is 255. Only from eight bytes on can a
    // number be negative.
    if (width < 8) return qint64(uintAt(offset + 1, width));
    if (width == 8) return qint64(uintAt(offset + 1, 8));
    // 128 bits: only values that a signed 64-bit integer holds.
    const quint64 high = uintAt(offset + 1, 8);
    const qint64 low = qint64(uintAt(offset + 9, 8));
    // The upper half must merely extend the sign of the lower: all zeros for zero or more, all
    // ones for a negative number.
    if ((high == 0 && low >= 0) || (high == ~quint64(0) && low < 0)) return low;
    return std::nullopt;
  }

  // The count of a string, data or container object, which may follow the marker.
  std::optional<quint64> countAt(qsizetype offset, qsizetype& end) const {
    const int nibble = uchar(data_[offset]) & 0xF;
    if (nibble != 0xF) {
      end = offset + 1;
      return quint64(nibble);
    }
    // In the long form integerAt moves the end past the integer, so the contents begin there and
    // not right after the marker.
    const auto count = integerAt(offset + 1, end);
    if (!count || *count < 0) return std::nullopt;
    return quint64(*count);
  }

  std::optional<PlistValue> object(qsizetype index, int depth) {
    // An object that is still being parsed may not be met again, which stops a container that
    // holds itself from recursing. The value count rises on every reference, cached ones included.
    if (index < 0 || index >= objectCount_ || depth > PlistValue::maxDepth || visiting_[size_t(index)] ||
        ++values_ > maxValues) {
      return std::nullopt;
    }
    const auto offset = objectOffset(index);
    if (!offset) return std::nullopt;
    // Strings and data read once share their bytes wherever they are referenced.
    if (const auto cached = leaves_.find(index); cached != leaves_.end()) return cached->second;
    visiting_[size_t(index)] = true;
    auto value = parse(*offset, depth);
    // Cleared on failure and success alike, so that siblings may refer to the same object one
    // after the other.
    visiting_[size_t(index)] = false;
    // Containers are not cached; they are parsed again for each reference and count towards the
    // limit each time.
    if (value && (value->get<QString>() || value->get<QByteArray>())) leaves_.emplace(index, *value);
    return value;
  }

  std::optional<PlistValue> parse(qsizetype offset, int depth) {
    // The high four bits choose the kind of object; the low four hold a size or count, or tell
    // simple values apart.
    const uchar marker = uchar(data_[offset]);
    qsizetype end = offset + 1;
    switch (marker >> 4) {
      case 0x0:
        if (marker == 0x08 || marker == 0x09) return PlistValue(marker == 0x09);
        return std::nullopt;
      case 0x1: {
        const auto v = integerAt(offset, end);
        return v ? std::optional(PlistValue(*v)) : std::nullopt;
      }
      case 0x2:
        if (marker == 0x22 && inObjects(end, 4)) {
          // A four-byte real is widened to double, so it would be encoded again as eight bytes.
          return PlistValue(double(std::bit_cast<float>(quint32(uintAt(end, 4)))));
        }
        if (marker == 0x23 && inObjects(end, 8)) return PlistValue(std::bit_cast<double>(uintAt(end, 8)));
        return std::nullopt;
      case 0x3: {
        if (marker != 0x33 || !inObjects(end, 8)) return std::nullopt;
        const double seconds = std::bit_cast<double>(uintAt(end, 8));
        // Written as a negated comparison so that NaN is refused too. The bound also keeps the
        // milliseconds, at most 1e14, well within the range of llround.
        if (!(std::abs(seconds) <= maxDateSeconds)) return std::nullopt;
        return PlistValue(referenceDate().addMSecs(std::llround(seconds * 1000)));
      }
      case 0x4:
      case 0x5:
      case 0x6: {
        const auto count = countAt(offset, end);
        const quint64 unit = (marker >> 4) == 0x6 ? 2 : 1;
        // Bounding the count by the table's offset first keeps the multiplication by the unit from
        // wrapping round.
        if (!count || *count > quint64(tableOffset_) || !inObjects(end, *count * unit)) return std::nullopt;
        const char* bytes = data_.data() + end;
        if ((marker >> 4) == 0x4) return PlistValue(QByteArray(bytes, qsizetype(*count)));
        if ((marker >> 4) == 0x5) return PlistValue(QString::fromLatin1(bytes, qsizetype(*count)));
        QString text(qsizetype(*count), Qt::Uninitialized);
        // Units are stored high byte first, so they are assembled one by one instead of copied in
        // the machine's own order.
        for (qsizetype i = 0; i < text.size(); ++i) text[i] = QChar(char16_t(uintAt(end + 2 * i, 2)));
        return PlistValue(std::move(text));
      }
      case 0xA:
      case 0xD: {
        const auto count = countAt(offset, end);
        const quint64 refs = (marker >> 4) == 0xD ? 2 : 1;
        if (!count || *count > quint64(tableOffset_) || !inObjects(end, *count * refs * quint64(refSize_))) {
          return std::nullopt;
        }
        const auto ref = [&](quint64 i) {
          // An eight-byte reference may turn negative in this cast; object() refuses negative
          // indexes.
          return qsizetype(uintAt(end + qsizetype(i) * refSize_, refSize_));
        };
        if ((marker >> 4) == 0xA) {
          PlistValue::Array array;
          for (quint64 i = 0; i < *count; ++i) {
            auto item = object(ref(i), depth + 1);
            if (!item) return std::nullopt;
            array.push_back(std::move(*item));
          }
          return PlistValue(std::move(array));
        }
        PlistValue::Dictionary dictionary;
        for (quint64 i = 0; i < *count; ++i) {
          auto key = object(ref(i), depth + 1);
          // Values follow all the keys. With two entries and one-byte refs, the keys are at bytes
          // 0 and 1 and their values at 2 and 3.
          auto item = object(ref(*count + i), depth + 1);
          const QString* text = key ? key->get<QString>() : nullptr;
          if (!text || !item) return std::nullopt;
          // When a key is repeated, the last value wins.
          dictionary.insert_or_assign(*text, std::move(*item));
        }
        return PlistValue(std::move(dictionary));
      }
      default:  // UIDs, sets and the reserved markers
        return std::nullopt;
    }
  }

  QByteArrayView data_;
  int offsetSize_ = 0;
  int refSize_ = 0;
  qsizetype tableOffset_ = 0;
  qsizetype objectCount_ = 0;
  // Marks the objects on the path from the root to the one being parsed, not all those seen so
  // far.
  std::vector<bool> visiting_;
  // Finished strings and data by object number.
  std::unordered_map<qsizetype, PlistValue> leaves_;
  qint64 values_ = 0;
};

}  // namespace

std::optional<QByteArray> encode(const PlistValue& value) { return Writer().write(value); }

bool holds(const QDateTime& date) {
  // The limit is about 3,170 years either side of 2001. Validity is tested first because an
  // invalid date has no meaningful distance.
  return date.isValid() && std::abs(double(referenceDate().msecsTo(date)) / 1000.0) <= maxDateSeconds;
}

std::optional<PlistValue> decode(QByteArrayView bytes) { return Reader(bytes).read(); }

}  // namespace tovi::BinaryPropertyList
