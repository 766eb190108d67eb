#include "ToviKit/Text/OcrEngine.h"

#include <omp.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

namespace tovi::OcrEngine {

namespace {

using tesseract::PageIteratorLevel;

// The lowest resolution Tesseract believes; screens report 72 or 96 dpi.
constexpr int kMinimumDpi = 70;
constexpr int kScreenDpi = 72;
// A thread rarely switches between more settings than the recogniser's and the scanner's.
constexpr std::size_t kEnginesPerThread = 2;

struct Engine {
  QString key;
  std::unique_ptr<tesseract::TessBaseAPI> api;
};

// Most recently used last.
thread_local std::vector<Engine> engines;

QStringList defaultLanguages() {
  QStringList codes{QStringLiteral("eng")};
  const QString system = languageCode(QLocale::system());
  if (!system.isEmpty() && !codes.contains(system)) codes << system;
  return codes;
}

QStringList languagesOf(const Settings& settings) {
  return settings.languages.isEmpty() ? defaultLanguages() : settings.languages;
}

RecognitionOutcome<tesseract::TessBaseAPI*> startEngine(const Settings& settings) {
  const QStringList languages = languagesOf(settings);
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
  if (engines.size() == kEnginesPerThread) engines.erase(engines.begin());
  engines.push_back({settingsKey(settings), std::move(api)});
  return engines.back().api.get();
}

RecognitionOutcome<tesseract::TessBaseAPI*> engineFor(const Settings& settings) {
  const QString key = settingsKey(settings);
  const auto found =
      std::find_if(engines.begin(), engines.end(), [&](const Engine& e) { return e.key == key; });
  if (found == engines.end()) return startEngine(settings);
  std::rotate(found, found + 1, engines.end());
  return engines.back().api.get();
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

}  // namespace

std::optional<Rect> Line::boundingBox(qsizetype start, qsizetype length) const {
  std::optional<Rect> box;
  for (const Symbol& s : symbols) {
    if (s.start < start + length && start < s.start + s.length) {
      box = box ? box->united(s.box) : s.box;
    }
  }
  return box;
}

RecognitionOutcome<std::vector<Line>> recognize(const QImage& grey, const Settings& settings) {
  if (grey.isNull() || grey.format() != QImage::Format_Grayscale8) {
    return RecognitionError::invalidImage;
  }
  if (grey.width() > maximumSide || grey.height() > maximumSide) {
    return RecognitionError::imageTooLarge;
  }
  const auto engine = engineFor(settings);
  if (!engine) return engine.error();
  tesseract::TessBaseAPI& api = *engine.value();
  // Tesseract's OpenMP threads cost far more than they gain (five times slower on
  // two cores); this applies to the calling thread, so it is set before every call.
  omp_set_max_active_levels(0);
  // One byte a pixel: the engine takes it without converting.
  api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
  api.SetSourceResolution(resolutionOf(grey));
  std::optional<std::vector<Line>> lines;
  try {
    if (api.Recognize(nullptr) == 0) lines = readLines(api);
  } catch (const std::exception&) {
    // Out of memory on a very large image, as a rule; the engine stays usable.
  }
  api.Clear();
  if (!lines) return RecognitionError::recognitionFailed;
  return std::move(*lines);
}

QString languageCode(const QLocale& locale) {
  switch (locale.language()) {
    case QLocale::AnyLanguage:
    case QLocale::C:
      return {};
    case QLocale::Chinese:
      return locale.script() == QLocale::TraditionalHanScript ? QStringLiteral("chi_tra")
                                                              : QStringLiteral("chi_sim");
    case QLocale::NorwegianBokmal:
    case QLocale::NorwegianNynorsk:
      return QStringLiteral("nor");
    case QLocale::Serbian:
      return locale.script() == QLocale::LatinScript ? QStringLiteral("srp_latn") : QStringLiteral("srp");
    default:
      // Tesseract's data files are named by the terminological ISO 639-2 codes.
      return QLocale::languageToCode(locale.language(), QLocale::ISO639Part2T);
  }
}

QString settingsKey(const Settings& settings) {
  // The default set and the same languages named explicitly differ: only the latter
  // must all be installed.
  return QStringLiteral("%1|%2%3|%4")
      .arg(qEnvironmentVariable("TESSDATA_PREFIX"),
           settings.languages.isEmpty() ? QStringLiteral("default:") : QString(),
           languagesOf(settings).join(QLatin1Char('+')),
           settings.languageCorrection ? QStringLiteral("dict") : QStringLiteral("nodict"));
}

}  // namespace tovi::OcrEngine
