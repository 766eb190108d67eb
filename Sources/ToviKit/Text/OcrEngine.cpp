#include "ToviKit/Text/OcrEngine.h"

#include "ToviKit/Modules/LazyModule.h"
#include "ToviKit/Text/OcrModule.h"

namespace tovi::OcrEngine {

namespace {

QStringList defaultLanguages() {
  QStringList codes{QStringLiteral("eng")};
  const QString system = languageCode(QLocale::system());
  if (!system.isEmpty() && !codes.contains(system)) codes << system;
  return codes;
}

QStringList languagesOf(const Settings& settings) {
  return settings.languages.isEmpty() ? defaultLanguages() : settings.languages;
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
  return LazyModule::api<OcrModule>("ocr").recognize(grey, languagesOf(settings), settings,
                                                     settingsKey(settings));
}

void keepIdleEngines(std::size_t count) {
  // Without the module there are no engines: nothing to load for.
  if (LazyModule::isLoaded("ocr")) LazyModule::api<OcrModule>("ocr").keepIdleEngines(count);
}

void stopReadings() {
  // A reading loads the module before it starts: without it, none is in progress.
  if (LazyModule::isLoaded("ocr")) LazyModule::api<OcrModule>("ocr").stopReadings();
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
