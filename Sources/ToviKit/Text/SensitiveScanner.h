#pragma once

#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Result.h"
#include "ToviKit/Text/OcrEngine.h"
#include "ToviKit/Text/RecognitionError.h"
#include "ToviKit/Text/SensitiveDetector.h"

#include <QFuture>
#include <QImage>
#include <QString>

#include <vector>

// Finds the sensitive items on a captured image (the text recognised on it, line by line,
// through SensitiveDetector) with a padded box for each, and turns them into redaction
// marks. The redaction marks carry the item's label, by which later runs know what is
// already hidden.
//
//   const auto found = co_await SensitiveScanner::scan(item->original);
//   if (found) marks = SensitiveScanner::redactions(found.value(), Annotation::Kind::pixelate);
namespace tovi::SensitiveScanner {

struct Finding {
  SensitiveDetector::Kind kind = SensitiveDetector::Kind::email;
  // The matched characters.
  QString text;
  // Where to hide it: pixels of the scanned image, top-left origin, whole pixels. Not
  // clipped: it may reach past the image's edges.
  Rect box;

  friend bool operator==(const Finding&, const Finding&) = default;
};

// How the scan reads: without dictionaries, which would bend keys and addresses into
// words, in the default languages.
OcrEngine::Settings settings();

// Where to hide an item whose characters lie in `characters`, on a line whose box is
// `line`: the characters grown by a margin of 0.18 of the line's height (at least 2
// pixels), reaching at least the margin above and below the whole line, widened to whole
// pixels.
Rect box(const Rect& characters, const Rect& line);

// The findings on recognised lines, in line order and, within a line, in the detector's.
// An item's characters are those of its range on the line; the whole line when the range
// has none.
std::vector<Finding> findings(const std::vector<OcrEngine::Line>& lines);

// Reads `image` on a worker; the future (which a coroutine can co_await) holds the
// findings or the reason there are none. A reading of the same pixels with the same
// settings by TextRecognizer serves here too, and the other way round.
QFuture<Result<std::vector<Finding>, RecognitionError>> scan(const QImage& image);
// The same work on the calling thread, which it blocks for as long as it takes.
Result<std::vector<Finding>, RecognitionError> scanSynchronously(const QImage& image);

// One redaction mark of kind `style` over each finding's box, in the same order: red,
// line width 6, font size 36, labelled with the kind's label. The box is in pixels
// already, so nothing is scaled.
std::vector<Annotation> redactions(const std::vector<Finding>& findings, Annotation::Kind style);

}  // namespace tovi::SensitiveScanner
