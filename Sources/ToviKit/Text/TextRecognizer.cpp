/*
 * Reads the text, and on request the codes, of an image and puts the lines into reading order. The
 * asynchronous form hands the synchronous one to OcrReadings with a priority. An image up to
 * tileHeight is read in one go; a taller one goes through overlapping tiles whose lines are moved
 * back to image coordinates and merged before the one final ordering.
 */
#include "ToviKit/Text/TextRecognizer.h"

#include "ToviKit/Text/OcrEngine.h"
#include "ToviKit/Text/OcrReadings.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace tovi::TextRecognizer {

namespace {

std::vector<Line> linesOf(const std::vector<OcrEngine::Line>& recognised) {
  std::vector<Line> lines;
  lines.reserve(recognised.size());
  for (const OcrEngine::Line& line : recognised) lines.push_back({line.text, line.box});
  return lines;
}

}  // namespace

size_t qHash(const Line& line, size_t seed) {
  const Rect box = line.box.standardized();
  return qHashMulti(seed, line.text, box.origin.x, box.origin.y, box.size.width, box.size.height);
}

// The codes stand in only when the joined lines come out empty; text and codes are never mixed.
QString Result::text() const {
  QStringList texts;
  texts.reserve(qsizetype(lines.size()));
  for (const Line& line : lines) texts << line.text;
  const QString joined = texts.join(QLatin1Char('\n'));
  return joined.isEmpty() ? codes.join(QLatin1Char('\n')) : joined;
}

QFuture<tovi::Result<Result, RecognitionError>> recognize(const QImage& image, bool fast,
                                                          const QList<QLocale>& languages, bool includeCodes,
                                                          OcrReadings::Priority priority) {
  return OcrReadings::run(
      [image, fast, languages, includeCodes] {
        return recognizeSynchronously(image, fast, languages, includeCodes);
      },
      priority);
}

tovi::Result<Result, RecognitionError> recognizeSynchronously(const QImage& image, bool fast,
                                                              const QList<QLocale>& languages,
                                                              bool includeCodes) {
  if (image.isNull()) return RecognitionError::invalidImage;
  OcrEngine::Settings settings;
  settings.languageCorrection = !fast;
  for (const QLocale& locale : languages) {
    const QString code = OcrEngine::languageCode(locale);
    // One language without a code fails the whole request; the others are not tried alone.
    if (code.isEmpty()) return RecognitionError::languageDataMissing;
    // Locales that map to the same code add it once, at its first place in the list.
    if (!settings.languages.contains(code)) settings.languages << code;
  }
  if (image.height() <= tileHeight) {
    const auto reading = OcrReadings::read(image, settings, includeCodes);
    if (!reading) return reading.error();
    return Result{readingOrder(linesOf(reading->lines)), reading->codes};
  }
  // The engine refuses pictures past 32767 pixels and slows down long before: a tall page
  // is read in tiles that overlap by more than a line. Each line is kept from the one tile
  // that owns its middle (its half of each overlap), where it lies whole, so a line cut
  // at a tile's edge and read twice is kept once.
  std::vector<Line> lines;
  QStringList codes;
  const int stride = tileHeight - tileOverlap;
  for (int top = 0; top < image.height(); top += stride) {
    const int height = std::min(tileHeight, image.height() - top);
    const auto reading = OcrReadings::read(image.copy(0, top, image.width(), height), settings, includeCodes);
    if (!reading) return reading.error();
    // With a tile height of 1000 and an overlap of 100, say, the stride is 900: the first tile
    // owns middles in [0, 950) and the second [950, 1850). The ranges meet without a gap, and the
    // half-open test gives a middle at exactly 950 to the second tile alone.
    const double ownFrom = top == 0 ? 0 : top + tileOverlap / 2.0;
    const bool last = top + height >= image.height();
    const double ownTo = last ? image.height() : top + stride + tileOverlap / 2.0;
    for (const OcrEngine::Line& read : reading->lines) {
      // The engine's boxes count from the tile's top, so they are moved down by it before the
      // ownership test.
      const Rect box(read.box.minX(), read.box.minY() + top, read.box.width(), read.box.height());
      const double middle = box.midY();
      if (middle >= ownFrom && middle < ownTo) lines.push_back({read.text, box});
    }
    // Codes come without a position, so one read in two tiles is recognised by its text alone.
    for (const QString& code : reading->codes)
      if (!codes.contains(code)) codes << code;
    // Without this the stride could start one more tile inside the overlap, on rows this tile has
    // already read.
    if (last) break;
  }
  return Result{readingOrder(std::move(lines)), codes};
}

std::vector<Line> readingOrder(std::vector<Line> lines) {
  // The grouping below looks only at the newest row, so it relies on lines arriving by their
  // middles from top to bottom.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) { return a.box.midY() < b.box.midY(); });
  // A row is compared with its first line only, so a slow drift opens a new row.
  std::vector<std::vector<Line>> rows;
  for (Line& line : lines) {
    if (!rows.empty()) {
      const Rect& anchor = rows.back().front().box;
      const double tolerance = 0.5 * std::min(anchor.height(), line.box.height());
      if (std::abs(line.box.midY() - anchor.midY()) < tolerance) {
        rows.back().push_back(std::move(line));
        continue;
      }
    }
    rows.push_back({std::move(line)});
  }
  std::vector<Line> ordered;
  ordered.reserve(lines.size());
  for (std::vector<Line>& row : rows) {
    std::stable_sort(row.begin(), row.end(),
                     [](const Line& a, const Line& b) { return a.box.minX() < b.box.minX(); });
    std::move(row.begin(), row.end(), std::back_inserter(ordered));
  }
  return ordered;
}

}  // namespace tovi::TextRecognizer
