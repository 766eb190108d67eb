#include "ToviKit/Text/TextRecognizer.h"

#include "ToviKit/Text/BarcodeReader.h"
#include "ToviKit/Text/OcrEngine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHashFunctions>
#include <QMutex>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace tovi::TextRecognizer {

namespace {

// What one reading of some pixels gave; the codes only once they were asked for.
struct Reading {
  std::vector<Line> lines;
  std::optional<QStringList> codes;
};

// Callers read the same capture several times (redaction, history, title, copy);
// a few readings are enough to serve them all.
class ReadingCache {
 public:
  std::optional<Reading> find(const QByteArray& key) {
    const QMutexLocker lock(&mutex_);
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == entries_.end()) return std::nullopt;
    return it->reading;
  }

  void store(const QByteArray& key, const Reading& reading) {
    const QMutexLocker lock(&mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
    if (entries_.size() == kCapacity) entries_.erase(entries_.begin());
    entries_.push_back({key, reading});
  }

 private:
  static constexpr std::size_t kCapacity = 8;
  struct Entry {
    QByteArray key;
    Reading reading;
  };
  QMutex mutex_;
  // Most recently stored last.
  std::vector<Entry> entries_;
};

ReadingCache& cache() {
  static ReadingCache instance;
  return instance;
}

// Recognition is single-threaded and every worker keeps its own engines in memory,
// so a small pool of its own bounds both the load and the memory.
QThreadPool& pool() {
  struct RecognitionPool : QThreadPool {
    RecognitionPool() {
      setMaxThreadCount(2);
      // The workers' engines share data that the engine library frees when the
      // process exits; end the workers with the application, before that.
      qAddPostRoutine([] { pool().waitForDone(); });
    }
  };
  static RecognitionPool instance;
  return instance;
}

// The pixels the engines see and every setting that changes what they read.
QByteArray cacheKey(const QImage& grey, const OcrEngine::Settings& settings) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  const int size[2] = {grey.width(), grey.height()};
  hash.addData(QByteArrayView(reinterpret_cast<const char*>(size), sizeof size));
  hash.addData(OcrEngine::settingsKey(settings).toUtf8());
  hash.addData(QByteArrayView("\0", 1));
  for (int y = 0; y < grey.height(); ++y) {
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width()));
  }
  return hash.result();
}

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

QString Result::text() const {
  QStringList texts;
  texts.reserve(qsizetype(lines.size()));
  for (const Line& line : lines) texts << line.text;
  const QString joined = texts.join(QLatin1Char('\n'));
  return joined.isEmpty() ? codes.join(QLatin1Char('\n')) : joined;
}

QFuture<RecognitionOutcome<Result>> recognize(const QImage& image, bool fast, const QList<QLocale>& languages,
                                              bool includeCodes) {
  // QThreadPool takes copyable work; a promise is move-only.
  auto promise = std::make_shared<QPromise<RecognitionOutcome<Result>>>();
  QFuture<RecognitionOutcome<Result>> future = promise->future();
  promise->start();
  pool().start([promise, image, fast, languages, includeCodes] {
    promise->addResult(recognizeSynchronously(image, fast, languages, includeCodes));
    promise->finish();
  });
  return future;
}

RecognitionOutcome<Result> recognizeSynchronously(const QImage& image, bool fast,
                                                  const QList<QLocale>& languages, bool includeCodes) {
  if (image.isNull()) return RecognitionError::invalidImage;
  OcrEngine::Settings settings;
  settings.languageCorrection = !fast;
  for (const QLocale& locale : languages) {
    const QString code = OcrEngine::languageCode(locale);
    if (code.isEmpty()) return RecognitionError::languageDataMissing;
    if (!settings.languages.contains(code)) settings.languages << code;
  }
  // Both engines read luminance; converting once serves them and the cache key.
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  if (grey.isNull()) return RecognitionError::invalidImage;

  const QByteArray key = cacheKey(grey, settings);
  std::optional<Reading> reading = cache().find(key);
  if (!reading) {
    const auto recognised = OcrEngine::recognize(grey, settings);
    if (!recognised) return recognised.error();
    reading = Reading{readingOrder(linesOf(recognised.value())), std::nullopt};
  }
  // After the text, never alongside it; a failure here discards the text too.
  if (includeCodes && !reading->codes) {
    const auto codes = BarcodeReader::read(grey);
    if (!codes) return codes.error();
    reading->codes = codes.value();
  }
  cache().store(key, *reading);
  return Result{reading->lines, includeCodes ? *reading->codes : QStringList()};
}

std::vector<Line> readingOrder(std::vector<Line> lines) {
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
