#pragma once

#include "ToviKit/Model/CaptureKind.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

namespace tovi {

// One filed capture: a row of the capture history.
struct HistoryItem {
  // Upper-case UUID; also the stem of the capture's file names.
  QString id;
  // When the capture was taken (stored as seconds since 1970 with millisecond precision).
  QDateTime created;
  CaptureKind kind = CaptureKind::area;
  // Picture or video file, relative to the history folder ("2026-12/<id>.png").
  QString fileName;
  // JPEG thumbnail, relative to the history folder ("2026-12/<id>-thumb.jpg").
  QString thumbnailName;
  // Size of the image as taken (for a video, its poster frame).
  qint64 pixelWidth = 0;
  qint64 pixelHeight = 0;
  double pixelScale = 2;
  // The application the capture came from; "" when none.
  QString appName;
  // Searchable text: smart titles first, one per line, then the recognised text.
  QString text;
  // Size of the picture or video file.
  qint64 bytes = 0;
  // Seconds of a recording or GIF; 0 for stills.
  double duration = 0;

  friend bool operator==(const HistoryItem&, const HistoryItem&) = default;
};

// Hashes every field, as equality compares them.
size_t qHash(const HistoryItem& item, size_t seed = 0);

}  // namespace tovi
