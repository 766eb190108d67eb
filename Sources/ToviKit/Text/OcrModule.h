#pragma once

#include "ToviKit/Text/OcrEngine.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

// What OcrEngine needs of Tesseract, in the module "ocr" (see LazyModule).
namespace tovi {

struct OcrModule {
  // The lines of a valid grey image, read by an idle engine for `key` (started with
  // `languages` in priority order when none is idle).
  RecognitionOutcome<std::vector<OcrEngine::Line>> (*recognize)(const QImage& grey,
                                                                const QStringList& languages,
                                                                const OcrEngine::Settings& settings,
                                                                const QString& key);
  // Ends the idle engines but the `count` used most recently, and gives their memory back.
  void (*keepIdleEngines)(std::size_t count);
  // Cuts short the readings in progress and fails every later one: the process is ending.
  void (*stopReadings)();
};

}  // namespace tovi
