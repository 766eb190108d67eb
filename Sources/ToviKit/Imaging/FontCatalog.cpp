#include "ToviKit/Imaging/FontCatalog.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <QStringList>

#include <cmath>

namespace tovi::FontCatalog {

namespace {

int weightValue(Weight weight) {
  switch (weight) {
    case Weight::regular: return QFont::Normal;
    case Weight::medium: return QFont::Medium;
    case Weight::semibold: return QFont::DemiBold;
    case Weight::bold: return QFont::Bold;
    case Weight::heavy: return QFont::ExtraBold;
    case Weight::black: return QFont::Black;
  }
  return QFont::Normal;
}

QFont make(const QStringList& families, double size, int weight) {
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixelSize(size));
  font.setWeight(QFont::Weight(weight));
  // Hinting would snap advances to whole pixels differently on every device.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

// The family the font configuration serves for a generic name such as "serif".
QString resolvedFamily(const QString& generic) { return QFontInfo(QFont(generic)).family(); }

quint16 readU16(const QByteArray& data, qsizetype at) {
  return quint16((quint8(data[at]) << 8) | quint8(data[at + 1]));
}

// The PostScript name (name ID 6) of an SFNT 'name' table, or empty.
QString postScriptNameInTable(const QByteArray& table) {
  if (table.size() < 6) return {};
  const int count = readU16(table, 2);
  const int storage = readU16(table, 4);
  QString fallback;
  for (int i = 0; i < count; ++i) {
    const qsizetype record = 6 + qsizetype(i) * 12;
    if (record + 12 > table.size()) break;
    const int platform = readU16(table, record);
    const int nameId = readU16(table, record + 6);
    const int length = readU16(table, record + 8);
    const qsizetype offset = qsizetype(storage) + readU16(table, record + 10);
    if (nameId != 6 || offset + length > table.size()) continue;
    const QByteArray bytes = table.mid(offset, length);
    if (platform == 0 || platform == 3) {
      QString text;
      for (qsizetype k = 0; k + 1 < bytes.size(); k += 2) text.append(QChar(readU16(bytes, k)));
      return text;
    }
    if (platform == 1 && fallback.isEmpty()) fallback = QString::fromLatin1(bytes);
  }
  return fallback;
}

// The face that serves `font`, by the OS/2 table's italic and oblique selection bits.
bool servedByItalicFace(const QFont& font) {
  const QByteArray os2 = QRawFont::fromFont(font).fontTable("OS/2");
  if (os2.size() < 64) return false;
  const quint16 selection = readU16(os2, 62);
  return (selection & 0x1) || (selection & 0x200);
}

// `font` re-expressed by family, weight and italic flag of the face it asks for.
QFont byWeight(const QFont& font, const QString& family, const QString& style) {
  QFont result = font;
  result.setStyleName({});
  result.setFamilies({family});
  result.setWeight(QFont::Weight(QFontDatabase::weight(family, style)));
  result.setItalic(QFontDatabase::italic(family, style));
  return result;
}

}  // namespace

int pixelSize(double size) {
  // A font of thousands of pixels is already larger than any capture; beyond that the
  // size would overflow the engine's integer pixel size.
  constexpr double largest = 8192;
  if (!(size >= 1)) return 1;
  return int(std::lround(std::min(size, largest)));
}

QFont systemFont(double size, Weight weight, Width width) {
  static const QStringList families{QStringLiteral("Inter"),
                                    QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
  QFont font = make(families, size, weightValue(weight));
  if (width == Width::expanded) font.setStretch(QFont::Expanded);
  return font;
}

QFont monospacedSystemFont(double size, Weight weight) {
  static const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  QFont font = make({family}, size, weightValue(weight));
  font.setFixedPitch(true);
  return font;
}

std::optional<QFont> serifSystemFont(double size, Weight weight) {
  // Without any serif face the generic name falls back to the same face as sans-serif.
  static const QString serif = resolvedFamily(QStringLiteral("serif"));
  static const bool available = serif != resolvedFamily(QStringLiteral("sans-serif"));
  if (!available) return std::nullopt;
  return make({serif}, size, weightValue(weight));
}

std::optional<QFont> fontWithPostScriptName(const QString& name, double size) {
  // Reading name tables costs a font load per face; found faces are remembered (missing
  // ones are not, so a font registered later is still found).
  static QMutex mutex;
  static QHash<QString, QFont> found;
  {
    const QMutexLocker lock(&mutex);
    if (const auto it = found.constFind(name); it != found.constEnd()) {
      QFont font = *it;
      font.setPixelSize(pixelSize(size));
      return font;
    }
  }
  const QString prefix = name.section(QLatin1Char('-'), 0, 0);
  if (prefix.isEmpty()) return std::nullopt;
  for (const QString& family : QFontDatabase::families()) {
    if (QString(family).remove(QLatin1Char(' ')).compare(prefix, Qt::CaseInsensitive) != 0) continue;
    for (const QString& style : QFontDatabase::styles(family)) {
      QFont face = make({family}, size, QFont::Normal);
      face.setStyleName(style);
      if (postScriptName(face) != name) continue;
      const QFont plain = byWeight(face, family, style);
      const QFont result = postScriptName(plain) == name ? plain : face;
      const QMutexLocker lock(&mutex);
      found.insert(name, result);
      return result;
    }
  }
  return std::nullopt;
}

std::optional<QFont> withFaceWeight(const QFont& font, int weight) {
  const int wanted = (weight + 50) / 100 * 100;
  const QString family = QFontInfo(font).family();
  for (const QString& style : QFontDatabase::styles(family)) {
    if (QFontDatabase::italic(family, style) || QFontDatabase::weight(family, style) != wanted) continue;
    QFont result = byWeight(font, family, style);
    if (!servedByItalicFace(result)) return result;
  }
  return std::nullopt;
}

std::optional<QFont> italicCopy(const QFont& font) {
  const QFontInfo info(font);
  QFont italic = font.styleName().isEmpty() ? font : byWeight(font, info.family(), info.styleName());
  italic.setItalic(true);
  if (!servedByItalicFace(italic)) return std::nullopt;
  return italic;
}

QString postScriptName(const QFont& font) {
  return postScriptNameInTable(QRawFont::fromFont(font).fontTable("name"));
}

double xHeight(const QFont& font) { return QFontMetricsF(font).xHeight(); }

}  // namespace tovi::FontCatalog
