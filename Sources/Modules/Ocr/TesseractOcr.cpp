// Tesseract's part of text recognition: the engines kept warm and the reading of a page.
#include "ToviKit/Text/OcrModule.h"

#include <malloc.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

namespace tovi::OcrEngine {

namespace {

using tesseract::PageIteratorLevel;

// The lowest resolution Tesseract believes; screens report 72 or 96 dpi.
constexpr int kMinimumDpi = 70;
constexpr int kScreenDpi = 72;
// While busy: two workers, each with the recogniser's and the scanner's settings.
constexpr std::size_t kMostEngines = 4;

struct Engine {
  QString key;
  std::unique_ptr<tesseract::TessBaseAPI> api;
};

// The engines kept between readings (they take a while to start); each serves one reading at
// a time, on whichever thread reads. Most recently used last.
std::mutex enginesMutex;
std::vector<Engine> idleEngines;

// Ends the idle engines but the `count` used most recently.
void keepIdle(std::size_t count) {
  std::vector<Engine> ending;
  {
    const std::lock_guard lock(enginesMutex);
    const std::size_t surplus = idleEngines.size() - std::min(count, idleEngines.size());
    std::move(idleEngines.begin(), idleEngines.begin() + std::ptrdiff_t(surplus), std::back_inserter(ending));
    idleEngines.erase(idleEngines.begin(), idleEngines.begin() + std::ptrdiff_t(surplus));
  }
}

void giveBack(Engine engine) {
  {
    const std::lock_guard lock(enginesMutex);
    idleEngines.push_back(std::move(engine));
  }
  keepIdle(kMostEngines);
}

RecognitionOutcome<Engine*> startEngine(const QStringList& languages, const Settings& settings,
                                        const QString& key, Engine& engine) {
  // Failures come back as values; the engine's diagnostics would only fill the log.
  std::vector<std::string> names{"debug_file"};
  std::vector<std::string> values{"/dev/null"};
  if (!settings.languageCorrection) {
    // Only settable when the engine starts.
    names.insert(names.end(), {"load_system_dawg", "load_freq_dawg"});
    values.insert(values.end(), {"0", "0"});
  }
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // Languages after the first whose data is missing are dropped silently: fine for
  // the default set, an error when the caller named them.
  if (api->Init(nullptr, languages.join(QLatin1Char('+')).toUtf8().constData(), tesseract::OEM_LSTM_ONLY,
                nullptr, 0, &names, &values, false) != 0) {
    return RecognitionError::languageDataMissing;
  }
  if (!settings.languages.isEmpty()) {
    std::vector<std::string> loaded;
    api->GetLoadedLanguagesAsVector(&loaded);
    for (const QString& code : languages) {
      if (std::find(loaded.begin(), loaded.end(), code.toStdString()) == loaded.end()) {
        return RecognitionError::languageDataMissing;
      }
    }
  }
  // Whole-page layout analysis without orientation detection: the image is upright.
  api->SetPageSegMode(tesseract::PSM_AUTO);
  engine = {key, std::move(api)};
  return &engine;
}

// An idle engine for `key`, taken out of the kept ones, or a new one.
RecognitionOutcome<Engine*> engineFor(const QStringList& languages, const Settings& settings,
                                      const QString& key, Engine& engine) {
  {
    const std::lock_guard lock(enginesMutex);
    const auto found =
        std::find_if(idleEngines.rbegin(), idleEngines.rend(), [&](const Engine& e) { return e.key == key; });
    if (found != idleEngines.rend()) {
      engine = std::move(*found);
      idleEngines.erase(std::next(found).base());
      return &engine;
    }
  }
  return startEngine(languages, settings, key, engine);
}

Rect boxAt(const tesseract::ResultIterator& it, PageIteratorLevel level) {
  int left = 0, top = 0, right = 0, bottom = 0;
  it.BoundingBox(level, &left, &top, &right, &bottom);
  // Right and bottom are exclusive.
  return Rect(left, top, right - left, bottom - top);
}

// Builds each line from its words and symbols, so that every symbol knows its range.
std::vector<Line> readLines(tesseract::TessBaseAPI& api) {
  std::vector<Line> lines;
  const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it || it->Empty(tesseract::RIL_TEXTLINE)) return lines;
  do {
    Line line;
    line.box = boxAt(*it, tesseract::RIL_TEXTLINE);
    do {
      QString word;
      std::vector<Symbol> symbols;
      do {
        const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        if (!text) continue;
        const QString symbol = QString::fromUtf8(text.get()).trimmed();
        if (symbol.isEmpty()) continue;
        symbols.push_back({word.size(), symbol.size(), boxAt(*it, tesseract::RIL_SYMBOL)});
        word += symbol;
      } while (!it->IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) &&
               it->Next(tesseract::RIL_SYMBOL));
      if (word.isEmpty()) continue;
      if (!line.text.isEmpty()) line.text += QLatin1Char(' ');
      for (Symbol& s : symbols) s.start += line.text.size();
      line.symbols.insert(line.symbols.end(), symbols.begin(), symbols.end());
      line.text += word;
    } while (!it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) &&
             it->Next(tesseract::RIL_WORD));
    if (!line.text.isEmpty()) lines.push_back(std::move(line));
  } while (it->Next(tesseract::RIL_TEXTLINE));
  return lines;
}

int resolutionOf(const QImage& image) {
  const int dpi = qRound(image.dotsPerMeterX() * 0.0254);
  return dpi >= kMinimumDpi ? dpi : kScreenDpi;
}

// Set as the process ends; readings in progress look at it between words.
std::atomic<bool> stopping = false;

RecognitionOutcome<std::vector<Line>> readPage(const QImage& grey, const QStringList& languages,
                                               const Settings& settings, const QString& key) {
  if (stopping) return RecognitionError::recognitionFailed;
  Engine reader;
  if (const auto found = engineFor(languages, settings, key, reader); !found) return found.error();
  tesseract::TessBaseAPI& api = *reader.api;
  // Tesseract's OpenMP threads cost far more than they gain (five times slower on
  // two cores); this applies to the calling thread, so it is set before every call.
  omp_set_max_active_levels(0);
  // One byte a pixel: the engine takes it without converting.
  api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
  api.SetSourceResolution(resolutionOf(grey));
  std::optional<std::vector<Line>> lines;
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = [](void*, int) { return stopping.load(); };
  try {
    // A reading cut short has read part of the page: it is no reading.
    if (api.Recognize(&monitor) == 0 && !stopping) lines = readLines(api);
  } catch (const std::exception&) {
    // Out of memory on a very large image, as a rule; the engine stays usable.
  }
  api.Clear();
  giveBack(std::move(reader));
  if (!lines) return RecognitionError::recognitionFailed;
  return std::move(*lines);
}

void endIdleEngines(std::size_t count) {
  keepIdle(count);
  // An engine is many small blocks; without a trim their pages stay with the process.
  malloc_trim(0);
}

}  // namespace

}  // namespace tovi::OcrEngine

extern "C" __attribute__((visibility("default"))) const tovi::OcrModule pictavoModule{
    &tovi::OcrEngine::readPage, &tovi::OcrEngine::endIdleEngines, [] { tovi::OcrEngine::stopping = true; }};
