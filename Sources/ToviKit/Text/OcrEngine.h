#pragma once

#include "ToviKit/Model/Rect.h"
#include "ToviKit/Text/RecognitionOutcome.h"

#include <QImage>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

// Reads the text lines of an image with Tesseract, each with its pixel box and the
// boxes of its characters. Engines are kept between readings (they are slow to start);
// each reads one image at a time, so readings on several threads each get their own.
namespace tovi::OcrEngine {

struct Settings {
  // Tesseract language codes in priority order. Empty means the default set:
  // English plus the system language, each where its data is installed.
  QStringList languages;
  // Dictionaries steer the reading towards known words.
  bool languageCorrection = true;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// One character (or ligature) of a line: its UTF-16 range in the line's text.
struct Symbol {
  qsizetype start = 0;
  qsizetype length = 0;
  Rect box;

  friend bool operator==(const Symbol&, const Symbol&) = default;
};

struct Line {
  // The words of the line, separated by single spaces.
  QString text;
  // Pixels of the image, origin top-left.
  Rect box;
  // In text order; the spaces between words have none.
  std::vector<Symbol> symbols;

  // The box of the characters within a UTF-16 range of the text: the union of the
  // symbols the range touches; nothing when it touches none (spaces only).
  std::optional<Rect> boundingBox(qsizetype start, qsizetype length) const;

  friend bool operator==(const Line&, const Line&) = default;
};

// The longest side the engine accepts, in pixels.
inline constexpr int maximumSide = 32767;

// The lines of an 8-bit grey image in the engine's order; lines without text are
// left out. An image of any other format is refused as invalid.
RecognitionOutcome<std::vector<Line>> recognize(const QImage& grey, const Settings& settings);

// Ends the engines kept between readings but the `count` used most recently, and gives
// their memory back to the system.
void keepIdleEngines(std::size_t count);

// Cuts short the readings in progress and fails every later one as `recognitionFailed`:
// the process is ending, and a reading of a large picture on a busy machine takes long
// enough to hold its end up.
void stopReadings();

// The Tesseract code of a locale's language ("eng", "deu", "chi_tra"); empty when
// there is none.
QString languageCode(const QLocale& locale);

// Names everything that decides the engine's output besides the pixels: the data
// folder, the languages and the options. Equal keys read equal images equally.
QString settingsKey(const Settings& settings);

}  // namespace tovi::OcrEngine
