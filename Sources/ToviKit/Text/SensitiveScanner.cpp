/*
 * Turns an image into labelled redaction marks in two separate steps. A scan reads the lines
 * through OcrReadings, runs the detector on each line's text and pads a box around each match;
 * redactions then makes one mark per finding. The asynchronous scan only wraps the synchronous
 * one, so both follow the same path.
 */
#include "ToviKit/Text/SensitiveScanner.h"

#include "ToviKit/Model/RGBA.h"
#include "ToviKit/Text/OcrReadings.h"
#include "ToviKit/Text/PhoneNumberFinder.h"

#include <QUuid>

#include <algorithm>

namespace tovi::SensitiveScanner {

namespace {

constexpr double kMarginPerLineHeight = 0.18;
constexpr double kLeastMargin = 2;

}  // namespace

OcrEngine::Settings settings() {
  OcrEngine::Settings s;
  s.languageCorrection = false;
  return s;
}

Rect box(const Rect& characters, const Rect& line) {
  const double m = std::max(kMarginPerLineHeight * line.height(), kLeastMargin);
  const double top = std::min(characters.minY(), line.minY()) - m;
  // Down to the characters' bottom too, should they hang below the line.
  const double bottom = std::max(characters.maxY(), line.maxY()) + m;
  return Rect(characters.minX() - m, top, characters.width() + 2 * m, bottom - top).pixelAligned();
}

std::vector<Finding> findings(const std::vector<OcrEngine::Line>& lines) {
  // Built once and shared by all lines, so the system locale is looked up once per call rather
  // than per line.
  const PhoneNumberFinder phones(PhoneNumberFinder::systemRegion());
  std::vector<Finding> found;
  for (const OcrEngine::Line& line : lines) {
    for (const SensitiveDetector::Match& match : SensitiveDetector::matches(line.text, phones)) {
      const Rect characters = line.boundingBox(match.range.start, match.range.length()).value_or(line.box);
      found.push_back({match.kind, match.text, box(characters, line.box)});
    }
  }
  return found;
}

QFuture<Result<std::vector<Finding>, RecognitionError>> scan(const QImage& image) {
  // The lambda holds its own QImage, which shares the pixels, so the caller's may go away before
  // the worker runs.
  return OcrReadings::run([image] { return scanSynchronously(image); });
}

Result<std::vector<Finding>, RecognitionError> scanSynchronously(const QImage& image) {
  const auto reading = OcrReadings::read(image, settings(), false);
  if (!reading) return reading.error();
  return findings(reading->lines);
}

std::vector<Annotation> redactions(const std::vector<Finding>& findings, Annotation::Kind style) {
  std::vector<Annotation> marks;
  marks.reserve(findings.size());
  for (const Finding& f : findings) {
    marks.emplace_back(QUuid::createUuid(), style, Point{f.box.minX(), f.box.minY()},
                       Point{f.box.maxX(), f.box.maxY()}, std::vector<Point>{}, RGBA::Red(), 6, false,
                       QString(), 36, 0, SensitiveDetector::label(f.kind));
  }
  return marks;
}

}  // namespace tovi::SensitiveScanner
