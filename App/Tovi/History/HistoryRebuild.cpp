/*
 * Walks a history's month folders and builds a row for each capture file the caller's list lacks,
 * going by file names, file times and image headers alone. A file is sifted by suffix, then name,
 * then list and time limit, then the GIF twin rule, so sizes are read only for the files that
 * stay. Nothing is written to disk, and the caller files the returned rows.
 */
#include "Tovi/History/HistoryRebuild.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace tovi::HistoryRebuild {

namespace {

// kindOf matches case exactly, so these stay lower case and unlisted lowers a file's suffix before
// asking.
const QStringList kStillSuffixes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                 QStringLiteral("heic"), QStringLiteral("pdf")};
const QStringList kVideoSuffixes{QStringLiteral("mp4"), QStringLiteral("mov")};

// The kind a file of `suffix` is filed as; none for a file that is no capture.
std::optional<CaptureKind> kindOf(const QString& suffix) {
  if (suffix == u"gif") return CaptureKind::gif;
  if (kVideoSuffixes.contains(suffix)) return CaptureKind::recording;
  if (kStillSuffixes.contains(suffix)) return CaptureKind::area;
  return std::nullopt;
}

}  // namespace

std::vector<HistoryItem> unlisted(const QString& folder, const QStringList& filed, const QDateTime& before) {
  const QSet<QString> listed(filed.begin(), filed.end());
  // Checks the shape only: 2024-13 passes, 2024-1 does not.
  static const QRegularExpression month(QStringLiteral("^\\d{4}-\\d{2}$"));
  std::vector<HistoryItem> rows;
  const QDir history(folder);
  for (const QString& monthName : history.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (!month.match(monthName).hasMatch()) continue;
    const QDir dir(history.filePath(monthName));
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files)) {
      // A thumbnail has a still's suffix too, but its base name ends in "-thumb", which the
      // upper-case test below turns away.
      const QString id = file.completeBaseName();
      const QString suffix = file.suffix().toLower();
      const std::optional<CaptureKind> kind = kindOf(suffix);
      // Names are ours: an upper-case UUID and one extension.
      if (!kind || QUuid::fromString(id).isNull() || id != id.toUpper()) continue;
      // Compared as an exact string, so `filed` must hold the same form, with a forward slash:
      // 2024-05/<UUID>.png.
      const QString name = monthName + QLatin1Char('/') + file.fileName();
      if (listed.contains(name) || file.lastModified() >= before) continue;
      // A GIF's twin, or the GIF with its twin already filed.
      const QString gif = monthName + QLatin1Char('/') + id + QStringLiteral(".gif");
      // Without this one GIF capture would come back as two rows. The list is asked as well
      // because a filed GIF may be gone from the folder.
      if (*kind == CaptureKind::recording &&
          (dir.exists(id + QStringLiteral(".gif")) || listed.contains(gif)))
        continue;
      const QString thumbnail = monthName + QLatin1Char('/') + id + QStringLiteral("-thumb.jpg");
      // A GIF counts as no still here, so it is sized from its thumbnail as a video is. A missing
      // or unreadable image gives -1 by -1, stored as 0 by 0.
      const bool still = *kind == CaptureKind::area;
      // A header's size costs no decoding.
      const QSize size = QImageReader(still ? file.filePath() : history.filePath(thumbnail)).size();
      // Not every file system records a birth time.
      const QDateTime taken = file.birthTime().isValid() ? file.birthTime() : file.lastModified();
      rows.push_back({id, taken.toUTC(), *kind, name, thumbnail, std::max(size.width(), 0),
                      std::max(size.height(), 0), 1, QString(), QString(), file.size(), 0});
    }
  }
  // The loops go by folder and file name, which says nothing of the order within a month.
  std::sort(rows.begin(), rows.end(),
            [](const HistoryItem& a, const HistoryItem& b) { return a.created < b.created; });
  return rows;
}

}  // namespace tovi::HistoryRebuild
