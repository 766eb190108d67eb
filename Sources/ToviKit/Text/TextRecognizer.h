#pragma once

#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Result.h"
#include "ToviKit/Text/OcrReadings.h"
#include "ToviKit/Text/RecognitionError.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

// Reads the text, and optionally the barcodes, of one captured image on the device,
// and gives the text as lines in reading order, each with its box in image pixels.
//
//   const auto outcome = co_await TextRecognizer::recognize(image, false, {}, true);
//   if (outcome) clipboard->setText(outcome->text());
namespace tovi::TextRecognizer {

// One recognised line: its text and where it lies, in pixels of the recognised
// image with the origin at the top-left corner.
struct Line {
  QString text;
  Rect box;

  friend bool operator==(const Line&, const Line&) = default;
};

// Hashes the text, then the components of the standardized box.
size_t qHash(const Line& line, size_t seed = 0);

struct Result {
  // In reading order.
  std::vector<Line> lines;
  // The barcodes' texts in the order found; empty when they were not asked for.
  QStringList codes;

  // The lines joined with "\n"; when that is empty, the codes joined with "\n" (so a
  // capture holding only a QR code gives its payload).
  QString text() const;
};

// Reads `image` on a worker thread; the future (which a coroutine can co_await)
// holds the result or the reason there is none. `fast` reads without dictionaries.
// Empty `languages` means English plus the system language where installed;
// otherwise every listed language must be installed, the first preferred. The
// barcodes are read after the text, when `includeCodes` is true. Reading the same
// pixels again with the same settings reuses the earlier result. Work nobody waits for
// runs at `OcrReadings::Priority::utility`.
QFuture<tovi::Result<Result, RecognitionError>> recognize(
    const QImage& image, bool fast, const QList<QLocale>& languages, bool includeCodes,
    OcrReadings::Priority priority = OcrReadings::Priority::userInitiated);

// The same work on the calling thread, which it blocks for as long as it takes
// (seconds on a large image): for callers already on a worker. A picture taller than
// tileHeight (a scrolling capture's page) is read in tiles tileOverlap apart, each line
// once.
tovi::Result<Result, RecognitionError> recognizeSynchronously(const QImage& image, bool fast,
                                                              const QList<QLocale>& languages,
                                                              bool includeCodes);

// The lines sorted by the vertical middles of their boxes, grouped into rows
// against each row's first line (a line joins when its middle is less than half the
// smaller height away), each row sorted by left edge.
std::vector<Line> readingOrder(std::vector<Line> lines);

// Pixels of a tall picture read at once, and how far two tiles overlap: more than twice
// the height of any line.
inline constexpr int tileHeight = 4096;
inline constexpr int tileOverlap = 400;

}  // namespace tovi::TextRecognizer
