#include "Modules/Heif/HeifClaims.h"

#include <QByteArray>

#include <algorithm>
#include <map>
#include <vector>

namespace tovi::HeifClaims {

namespace {

// Longer sides and more pixels than any file may claim: sides, areas and sums are bounded
// by them so that none wraps.
constexpr quint64 kLongSide = quint64(1) << 24;
constexpr quint64 kMany = kLongSide * kLongSide;

// Big-endian fields of a box, read front to back; a field past the end (or wider than
// eight bytes) reads as 0 and marks the read failed.
struct Fields {
  QByteArrayView bytes;
  qsizetype at = 0;
  bool failed = false;

  quint64 take(qsizetype width) {
    if (width > 8 || width > bytes.size() - at) {
      failed = true;
      return 0;
    }
    quint64 value = 0;
    for (qsizetype i = 0; i < width; ++i) value = value << 8 | std::uint8_t(bytes[at + i]);
    at += width;
    return value;
  }
  QByteArrayView rest() const { return failed ? QByteArrayView() : bytes.sliced(at); }
};

struct Box {
  QByteArrayView type;
  QByteArrayView body;
};

// The boxes directly inside `bytes`, in order, up to the first that does not read.
std::vector<Box> boxes(QByteArrayView bytes) {
  std::vector<Box> found;
  Fields f{bytes};
  while (bytes.size() - f.at >= 8) {
    const qsizetype start = f.at;
    quint64 size = f.take(4);
    const QByteArrayView type = bytes.sliced(start + 4, 4);
    f.take(4);
    if (size == 1) size = f.take(8);
    if (size == 0) size = quint64(bytes.size() - start);
    const qsizetype header = f.at - start;
    if (f.failed || size < quint64(header) || size > quint64(bytes.size() - start)) break;
    found.push_back({type, bytes.sliced(f.at, qsizetype(size) - header)});
    f.at = start + qsizetype(size);
  }
  return found;
}

// The body of the first box of that type directly inside `bytes`, if there is one.
std::optional<QByteArrayView> box(QByteArrayView bytes, const char (&type)[5]) {
  for (const Box& b : boxes(bytes))
    if (b.type == QByteArrayView(type, 4)) return b.body;
  return std::nullopt;
}

// The boxes of a "meta" box that say what its items are and where they lie.
struct Meta {
  QByteArrayView boxes;
  std::optional<QByteArrayView> pitm, iinf, iloc, iprp, idat;
};

// Every way of reading the file's items: readers differ on which box they take when a
// file holds several "meta" boxes, or several "idat" boxes in one.
std::vector<Meta> metas(QByteArrayView file) {
  std::vector<Meta> found;
  for (const Box& meta : boxes(file)) {
    if (meta.type != QByteArrayView("meta", 4) || meta.body.size() < 4) continue;
    const QByteArrayView inside = meta.body.sliced(4);
    const Meta read{
        inside, box(inside, "pitm"), box(inside, "iinf"), box(inside, "iloc"), box(inside, "iprp"), {}};
    found.push_back(read);
    for (const Box& idat : boxes(inside))
      if (idat.type == QByteArrayView("idat", 4)) {
        found.push_back(read);
        found.back().idat = idat.body;
      }
  }
  return found;
}

// Item IDs by their four-character type.
std::multimap<QByteArrayView, quint64> itemsByType(QByteArrayView iinf) {
  std::multimap<QByteArrayView, quint64> items;
  Fields infos{iinf};
  infos.take(infos.take(4) >> 24 == 0 ? 2 : 4);
  for (const Box& infe : boxes(infos.rest())) {
    if (infe.type != QByteArrayView("infe", 4)) continue;
    Fields entry{infe.body};
    const quint64 version = entry.take(4) >> 24;
    if (version < 2) continue;
    const quint64 id = entry.take(version == 2 ? 2 : 4);
    entry.take(2);
    const QByteArrayView type = entry.rest().first(std::min<qsizetype>(4, entry.rest().size()));
    if (!entry.failed && type.size() == 4) items.emplace(type, id);
  }
  return items;
}

// The items each derived image (a grid, an overlay, an identity) is made of, one entry a
// reference: the "dimg" references of the "iref" boxes. libheif reads a reference field by
// field, past its stated size; nothing when any stated size differs from its fields'.
std::optional<std::vector<quint64>> derivedFrom(const Meta& m) {
  std::vector<quint64> found;
  for (const Box& iref : boxes(m.boxes)) {
    if (iref.type != QByteArrayView("iref", 4)) continue;
    Fields f{iref.body};
    const qsizetype idSize = f.take(4) >> 24 == 0 ? 2 : 4;
    while (!f.failed && f.at < f.bytes.size()) {
      const qsizetype start = f.at;
      const quint64 size = f.take(4);
      const bool derivation = f.bytes.sliced(f.at).startsWith("dimg");
      f.take(4);
      f.take(idSize);
      const quint64 count = f.take(2);
      for (quint64 i = 0; i < count && !f.failed; ++i) {
        const quint64 id = f.take(idSize);
        if (derivation) found.push_back(id);
      }
      if (f.failed || size != quint64(f.at - start)) return std::nullopt;
    }
    if (f.failed) return std::nullopt;
  }
  return found;
}

// Whether there is no overlay, and every derived image is made of coded images (HEVC or
// AV1) alone. libheif overruns its buffers pasting overlays, asserts on a derived image
// made of anything but images, and decodes a derived image once for each reference to it:
// derived images made of derived images may take any time.
bool derivedFromCodedImages(const Meta& m) {
  const std::optional<std::vector<quint64>> references = derivedFrom(m);
  if (!references) return false;
  std::multimap<quint64, QByteArrayView> types;
  for (const auto& [type, id] : itemsByType(*m.iinf)) {
    if (type == QByteArrayView("iovl", 4)) return false;
    types.emplace(id, type);
  }
  return std::all_of(references->begin(), references->end(), [&](quint64 id) {
    const auto [first, last] = types.equal_range(id);
    return first != last && std::all_of(first, last, [](const auto& entry) {
             return entry.second == QByteArrayView("hvc1", 4) || entry.second == QByteArrayView("av01", 4);
           });
  });
}

// Where an item's bytes lie: in the file (method 0) or in the "idat" box (method 1).
struct Extent {
  quint64 method, offset, length;
};

// The extents of every item, by its ID; nothing when the box does not read to its last
// entry. Readers differ on the index fields: the standard has them from version 1 on,
// libheif reads them from version 2 on. `indexFromVersion1` picks one reading.
using Locations = std::map<quint64, std::vector<Extent>>;
std::optional<Locations> locations(const Meta& m, bool indexFromVersion1) {
  Locations found;
  if (!m.iloc) return std::nullopt;
  Fields f{*m.iloc};
  const quint64 version = f.take(4) >> 24;
  const quint64 sizes = f.take(2);
  const qsizetype offsetSize = qsizetype(sizes >> 12), lengthSize = qsizetype(sizes >> 8 & 15),
                  baseSize = qsizetype(sizes >> 4 & 15),
                  indexSize = version >= (indexFromVersion1 ? 1 : 2) ? qsizetype(sizes & 15) : 0;
  const quint64 items = f.take(version < 2 ? 2 : 4);
  for (quint64 i = 0; i < items && !f.failed; ++i) {
    const quint64 id = f.take(version < 2 ? 2 : 4);
    const quint64 method = version >= 1 ? f.take(2) & 15 : 0;
    f.take(2);
    const quint64 base = f.take(baseSize);
    const quint64 extents = f.take(2);
    std::vector<Extent> read;
    for (quint64 e = 0; e < extents && !f.failed; ++e) {
      f.take(indexSize);
      const quint64 offset = f.take(offsetSize);
      read.push_back({method, base + offset, f.take(lengthSize)});
    }
    if (!f.failed) found.emplace(id, std::move(read));
  }
  if (f.failed) return std::nullopt;
  return found;
}

// The bytes of an item, its extents joined; nothing when they lie outside the file.
std::optional<QByteArray> itemData(QByteArrayView file, const Meta& m, const std::vector<Extent>& extents) {
  QByteArray data;
  for (const Extent& e : extents) {
    const std::optional<QByteArrayView> source = e.method == 0 ? std::optional(file) : m.idat;
    if (e.method > 1 || !source || e.offset > quint64(source->size())) return std::nullopt;
    // A length of 0 is the rest of the source.
    const quint64 left = quint64(source->size()) - e.offset;
    data.append(
        source->sliced(qsizetype(e.offset), qsizetype(e.length == 0 || e.length > left ? left : e.length)));
  }
  return data;
}

// Bits of an HEVC NAL unit's payload, the emulation prevention bytes taken out, front to
// back; a field past the end reads as 0 and marks the read failed.
class Bits {
 public:
  explicit Bits(QByteArrayView payload) {
    int zeros = 0;
    for (const char c : payload) {
      if (zeros >= 2 && c == 3) {
        zeros = 0;
        continue;
      }
      bytes_.append(c);
      zeros = c == 0 ? zeros + 1 : 0;
    }
  }

  quint64 take(int count) {
    quint64 value = 0;
    for (int i = 0; i < count; ++i) {
      if (at_ >= bytes_.size() * 8) {
        failed = true;
        return 0;
      }
      value = value << 1 | (std::uint8_t(bytes_[at_ / 8]) >> (7 - at_ % 8) & 1);
      ++at_;
    }
    return value;
  }
  void skip(qsizetype count) { count > bytes_.size() * 8 - at_ ? void(failed = true) : void(at_ += count); }
  // An unsigned exponential-Golomb code.
  quint64 takeCode() {
    int zeros = 0;
    while (!failed && take(1) == 0)
      if (++zeros > 32) failed = true;
    return failed ? 0 : (quint64(1) << zeros) - 1 + take(zeros);
  }

  bool failed = false;

 private:
  QByteArray bytes_;
  qsizetype at_ = 0;
};

// The luma pixels of a sequence parameter set NAL unit (its two-byte header first); 0 for
// any other unit or one that does not read.
quint64 parameterSetPixels(QByteArrayView unit) {
  constexpr int kSequenceParameterSet = 33;
  if (unit.size() < 3 || (std::uint8_t(unit[0]) >> 1 & 0x3f) != kSequenceParameterSet) return 0;
  Bits bits(unit.sliced(2));
  bits.take(4);
  const int subLayers = int(bits.take(3));
  bits.take(1);
  // The profile, tier and level of the whole stream, then of each sub-layer.
  bits.skip(96);
  std::vector<std::pair<bool, bool>> present(std::size_t(subLayers), {false, false});
  for (auto& [profile, level] : present) {
    profile = bits.take(1);
    level = bits.take(1);
  }
  if (subLayers > 0) bits.skip(2 * (8 - subLayers));
  for (const auto& [profile, level] : present) bits.skip((profile ? 88 : 0) + (level ? 8 : 0));
  bits.takeCode();
  if (bits.takeCode() == 3) bits.take(1);
  const quint64 width = std::min(bits.takeCode(), kLongSide);
  const quint64 height = std::min(bits.takeCode(), kLongSide);
  return bits.failed ? 0 : std::min(width * height, kMany);
}

// The largest picture of the units of an "hvcC" configuration, and the size of its data's
// unit lengths.
struct Configuration {
  quint64 pixels = 0;
  qsizetype lengthSize = 4;
};

Configuration configuration(QByteArrayView hvcC) {
  Configuration c;
  // The stream's profile and format come first, in 21 bytes.
  if (hvcC.size() < 23) return c;
  Fields f{hvcC, 21};
  c.lengthSize = qsizetype(f.take(1) & 3) + 1;
  const quint64 arrays = f.take(1);
  for (quint64 a = 0; a < arrays && !f.failed; ++a) {
    f.take(1);
    const quint64 units = f.take(2);
    for (quint64 u = 0; u < units && !f.failed; ++u) {
      const auto length = qsizetype(f.take(2));
      if (f.failed || length > f.bytes.size() - f.at) return c;
      c.pixels = std::max(c.pixels, parameterSetPixels(f.bytes.sliced(f.at, length)));
      f.at += length;
    }
  }
  return c;
}

// The largest picture of the units in an item's data, each after its length.
quint64 dataPixels(QByteArrayView data, qsizetype lengthSize) {
  quint64 pixels = 0;
  Fields f{data};
  while (!f.failed && f.at < data.size()) {
    const quint64 length = f.take(lengthSize);
    if (f.failed || length > quint64(data.size() - f.at)) break;
    pixels = std::max(pixels, parameterSetPixels(data.sliced(f.at, qsizetype(length))));
    f.at += qsizetype(length);
  }
  return pixels;
}

// The "hvcC" properties of each item, from the item property associations.
std::multimap<quint64, QByteArrayView> configurations(const Meta& m) {
  std::multimap<quint64, QByteArrayView> found;
  if (!m.iprp) return found;
  const auto ipco = box(*m.iprp, "ipco");
  if (!ipco) return found;
  const std::vector<Box> properties = boxes(*ipco);
  for (const Box& ipma : boxes(*m.iprp)) {
    if (ipma.type != QByteArrayView("ipma", 4)) continue;
    Fields f{ipma.body};
    const quint64 versionAndFlags = f.take(4);
    const qsizetype idSize = versionAndFlags >> 24 < 1 ? 2 : 4, indexSize = versionAndFlags & 1 ? 2 : 1;
    const quint64 entries = f.take(4);
    for (quint64 e = 0; e < entries && !f.failed; ++e) {
      const quint64 id = f.take(idSize);
      const quint64 associations = f.take(1);
      for (quint64 a = 0; a < associations && !f.failed; ++a) {
        // The top bit says whether the property is essential; indices count from 1.
        const quint64 index = f.take(indexSize) & (indexSize == 2 ? 0x7fff : 0x7f);
        if (index >= 1 && index <= properties.size() &&
            properties[index - 1].type == QByteArrayView("hvcC", 4))
          found.emplace(id, properties[index - 1].body);
      }
    }
  }
  return found;
}

// The output pixels of every grid item under one reading of the locations, summed:
// libheif allocates a grid's canvas by the size in its descriptor.
quint64 canvasPixels(QByteArrayView file, const Meta& m, const Locations& extents) {
  quint64 claimed = 0;
  const std::multimap<QByteArrayView, quint64> items = itemsByType(*m.iinf);
  const auto [first, last] = items.equal_range(QByteArrayView("grid", 4));
  for (auto item = first; item != last; ++item) {
    const auto located = extents.find(item->second);
    const std::optional<QByteArray> data =
        located == extents.end() ? std::nullopt : itemData(file, m, located->second);
    if (!data) continue;
    // Version, flags (bit 0: 32-bit sizes), rows - 1, columns - 1, output width and height.
    Fields descriptor{*data};
    descriptor.take(1);
    const qsizetype field = descriptor.take(1) & 1 ? 4 : 2;
    descriptor.take(2);
    const quint64 width = std::min(descriptor.take(field), kLongSide);
    const quint64 height = std::min(descriptor.take(field), kLongSide);
    if (!descriptor.failed) claimed = std::min(claimed + width * height, kMany);
  }
  return claimed;
}

// The coded pixels of every HEVC item under one reading of the locations, summed.
quint64 codedPixels(QByteArrayView file, const Meta& m, const Locations& extents) {
  quint64 claimed = 0;
  const std::multimap<quint64, QByteArrayView> configured = configurations(m);
  const std::multimap<QByteArrayView, quint64> items = itemsByType(*m.iinf);
  const std::vector<quint64> references = derivedFrom(m).value_or(std::vector<quint64>());
  const auto coded = items.equal_range(QByteArrayView("hvc1", 4));
  for (auto item = coded.first; item != coded.second; ++item) {
    quint64 pixels = 0;
    qsizetype lengthSize = 4;
    const auto [first, last] = configured.equal_range(item->second);
    for (auto c = first; c != last; ++c) {
      const Configuration read = configuration(c->second);
      pixels = std::max(pixels, read.pixels);
      lengthSize = read.lengthSize;
    }
    const auto located = extents.find(item->second);
    if (located != extents.end())
      if (const std::optional<QByteArray> data = itemData(file, m, located->second))
        pixels = std::max(pixels, dataPixels(*data, lengthSize));
    // Decoded once for each derived image made of it (once at least), one after another.
    const auto decodes =
        quint64(std::max<std::ptrdiff_t>(1, std::count(references.begin(), references.end(), item->second)));
    claimed = std::min(claimed + std::min(pixels * decodes, kMany), kMany);
  }
  return claimed;
}

// The most that any reading of the items and their locations claims.
quint64 worstReading(QByteArrayView file, quint64 (*claims)(QByteArrayView, const Meta&, const Locations&)) {
  quint64 worst = 0;
  for (const Meta& m : metas(file)) {
    if (!m.iinf) continue;
    for (const bool indexFromVersion1 : {true, false})
      worst = std::max(worst, claims(file, m, locations(m, indexFromVersion1).value_or(Locations())));
  }
  return worst;
}

}  // namespace

bool readable(QByteArrayView file) {
  const std::vector<Box> top = boxes(file);
  const std::vector<Meta> read = metas(file);
  const auto isMeta = [](const Box& b) { return b.type == QByteArrayView("meta", 4); };
  // One reading without a data box, and one with it when there is exactly one.
  if (std::count_if(top.begin(), top.end(), isMeta) != 1 || read.empty() || read.size() > 2) return false;
  const Meta& m = read.back();
  if (!m.pitm || !m.iinf || !m.iloc) return false;
  Fields f{*m.iloc};
  const quint64 version = f.take(4) >> 24;
  const quint64 sizes = f.take(2);
  const auto standard = [](quint64 size) { return size == 0 || size == 4 || size == 8; };
  if (f.failed || version > 2 || !standard(sizes >> 12) || !standard(sizes >> 8 & 15) ||
      !standard(sizes >> 4 & 15) || (version >= 1 && !standard(sizes & 15)))
    return false;
  for (const bool indexFromVersion1 : {true, false}) {
    const std::optional<Locations> extents = locations(m, indexFromVersion1);
    if (!extents) return false;
    for (const auto& [id, itemExtents] : *extents)
      if (!itemData(file, m, itemExtents)) return false;
  }
  return derivedFromCodedImages(m);
}

quint64 canvasPixels(QByteArrayView file) { return worstReading(file, &canvasPixels); }

quint64 codedPixels(QByteArrayView file) { return worstReading(file, &codedPixels); }

}  // namespace tovi::HeifClaims
