#include "ToviKit/Text/OcrReadings.h"

#include "ToviKit/Text/BarcodeReader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMutex>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>

namespace tovi::OcrReadings {

namespace {

// What one reading of some pixels gave; the codes only once they were asked for.
struct Cached {
  std::vector<OcrEngine::Line> lines;
  std::optional<QStringList> codes;
};

// A few readings are enough to serve every reader of the latest captures.
class ReadingCache {
 public:
  std::optional<Cached> find(const QByteArray& key) {
    const QMutexLocker lock(&mutex_);
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
    if (it == entries_.end()) return std::nullopt;
    return it->reading;
  }

  void store(const QByteArray& key, const Cached& reading) {
    const QMutexLocker lock(&mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
    if (entries_.size() == kCapacity) entries_.erase(entries_.begin());
    entries_.push_back({key, reading});
  }

 private:
  static constexpr std::size_t kCapacity = 8;
  struct Entry {
    QByteArray key;
    Cached reading;
  };
  QMutex mutex_;
  // Most recently stored last.
  std::vector<Entry> entries_;
};

ReadingCache& cache() {
  static ReadingCache instance;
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

}  // namespace

RecognitionOutcome<Reading> read(const QImage& image, const OcrEngine::Settings& settings,
                                 bool includeCodes) {
  if (image.isNull()) return RecognitionError::invalidImage;
  // Both engines read luminance; converting once serves them and the cache key.
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  if (grey.isNull()) return RecognitionError::invalidImage;

  const QByteArray key = cacheKey(grey, settings);
  std::optional<Cached> reading = cache().find(key);
  if (!reading) {
    auto recognised = OcrEngine::recognize(grey, settings);
    if (!recognised) return recognised.error();
    reading = Cached{recognised.value(), std::nullopt};
  }
  // After the text, never alongside it; a failure here discards the text too.
  if (includeCodes && !reading->codes) {
    const auto codes = BarcodeReader::read(grey);
    if (!codes) return codes.error();
    reading->codes = codes.value();
  }
  cache().store(key, *reading);
  return Reading{reading->lines, includeCodes ? *reading->codes : QStringList()};
}

namespace {

// Set as the application ends: from then on no work asks the main thread for anything.
std::atomic<bool> closing = false;

struct Pools {
  QThreadPool userInitiated;
  // One at a time: nobody waits, and a burst of captures holds one more engine at most.
  QThreadPool utility;

  Pools();
};

Pools& pools() {
  static Pools instance;
  return instance;
}

Pools::Pools() {
  userInitiated.setMaxThreadCount(2);
  utility.setMaxThreadCount(1);
  // The engines share data that the engine library frees when the process exits; end the
  // workers and the engines with the application, before that.
  qAddPostRoutine([] {
    closing = true;
    // Nobody waits for a reading any more; one in progress would hold the end up.
    OcrEngine::stopReadings();
    pools().userInitiated.waitForDone();
    pools().utility.waitForDone();
    OcrEngine::keepIdleEngines(0);
  });
}

bool working() {
  return pools().userInitiated.activeThreadCount() + pools().utility.activeThreadCount() != 0;
}

}  // namespace

void workDone() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || closing) return;
  QMetaObject::invokeMethod(application, [] {
    // In the main thread, which outlives the workers.
    static QTimer* idle = [] {
      auto* timer = new QTimer(QCoreApplication::instance());
      timer->setSingleShot(true);
      QObject::connect(timer, &QTimer::timeout, [timer] {
        // Work still running starts the wait again when it ends.
        if (working()) return;
        const bool first = timer->intervalAsDuration() == enginesIdle;
        // Ending an engine (tens of MB) takes a moment, which a pool's thread spends.
        pool().start([keep = first ? 1 : 0] { OcrEngine::keepIdleEngines(std::size_t(keep)); });
        if (first) timer->start(lastEngineIdle);
      });
      return timer;
    }();
    idle->start(enginesIdle);
  });
}

QThreadPool& pool(Priority priority) {
  return priority == Priority::utility ? pools().utility : pools().userInitiated;
}

void enter(Priority priority) {
  // On Linux a thread has a niceness of its own, above the process's main thread's.
  // Raising it needs no privilege, lowering it does: only the utility pool's threads are
  // niced, and stay so.
  if (priority != Priority::utility) return;
  const int process = getpriority(PRIO_PROCESS, id_t(getpid()));
  setpriority(PRIO_PROCESS, id_t(gettid()), std::min(process + utilityNice, 19));
}

}  // namespace tovi::OcrReadings
