#pragma once

#include "Tovi/Capture/ExportError.h"
#include "Tovi/Capture/SaveSettings.h"
#include "ToviKit/Annotation/EditorDocument.h"
#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Imaging/EncodedPicture.h"
#include "ToviKit/Model/CaptureKind.h"
#include "ToviKit/Model/Result.h"
#include "ToviKit/Settings/ImageFormat.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace tovi {

// One finished capture (a still, a scrolling page, a text capture's picture, a recording
// or a GIF) as it travels between the delivery, the editor, thumbnails, pins, the
// history and the exporter. It is shared, never copied: every holder keeps the same
// std::shared_ptr, so an edit, a saved file or a history id set by one is seen by all.
// File locations are local paths. Main thread only.
//
//   auto item = std::make_shared<CaptureItem>(CaptureKind::area, image, 2, app,
//   QDateTime::currentDateTime());
class CaptureItem {
 public:
  // A scale below 1 (or not a number) is stored as 1; the document starts empty at that
  // scale.
  CaptureItem(CaptureKind kind, const QImage& image, double pixelScale, std::optional<QString> appName,
              QDateTime created);
  // Removes the files exportFile() made: the drags and shares are over once no one holds
  // the item.
  ~CaptureItem();
  CaptureItem(const CaptureItem&) = delete;
  CaptureItem& operator=(const CaptureItem&) = delete;

  // Finds the item's editor, thumbnail and result windows; names its export folder.
  const QUuid id;
  const CaptureKind kind;
  const QDateTime created;
  // The application captured; none when unknown.
  const std::optional<QString> appName;
  // The captured pixels, never changed (a recording's poster frame).
  const QImage original;
  // Pixels per point of `original`; at least 1.
  const double pixelScale;

  // Marks, crop and frame added by the editor or the automatic redaction.
  EditorDocument document;
  // The recorded movie (MP4), also kept for GIF recordings.
  std::optional<QString> videoURL;
  std::optional<QString> gifURL;
  // Seconds of video; 0 for stills.
  double duration = 0;
  // For a recording that ended before it was stopped (its window closed, the disk full):
  // why, as a sentence for the user.
  std::optional<QString> cutShort;
  // A recording's frames in pixels, as stored; empty when unknown and for stills. Its
  // poster frame is made smaller.
  QSize videoSize;
  // The item's row in the capture history, once it has one.
  std::optional<QString> historyID;
  // The file last saved (save, Save As, smart rename), and the file counter its name used.
  std::optional<QString> savedURL;
  std::optional<qint64> savedCounter;
  // The title smart naming found for the content.
  std::optional<QString> smartTitle;

  // A message's detail line followed, for a recording cut short, by a line saying why:
  // the messages about such a recording tell the user why it is short.
  QString withWhyCutShort(const QString& detail) const;
  // A video or GIF file is set, whatever the kind says.
  bool isVideo() const;
  // The file a recording is saved from: a GIF recording's GIF, else its movie, else
  // whatever file it has; none for a still.
  std::optional<QString> recordingFile() const;
  // What leaves the application for this item: `original` while the document is empty,
  // else the renderer's final picture of the document (`original` when that fails).
  QImage renderedPicture() const;
  // The rendered picture at the item's scale with its encodings, made anew only after the
  // document changed: a save, an export and the clipboard share each encode.
  std::shared_ptr<EncodedPicture> encodedPicture() const;
  // The rendered picture's file contents in `format`, at the item's scale and the
  // quality of every still that leaves the application.
  Result<QByteArray, ImageEncoderError> encoded(ImageFormat format) const;
  // Writes encoded(format) to `path`, replacing a file there only once the new one is
  // whole; a new file readable as `access` says.
  Result<void, ExportError> writePicture(ImageFormat format, const QString& path,
                                         AtomicFile::Access access = AtomicFile::Access::usual) const;
  // The file name, without scale suffix or extension, under the settings' namer. With no
  // counter, the saved one; never saved, the number the next save will take.
  QString suggestedBaseName(const SaveSettings& settings, std::optional<qint64> counter) const;
  // A file holding this item, for dragging out and sharing: a GIF recording's GIF, a
  // recording's movie (neither copied), else the rendered picture in `format` (the
  // settings' when none, as a save picks it) in the item's private temporary folder,
  // replacing the file an earlier export left there.
  Result<QString, ExportError> exportFile(const SaveSettings& settings,
                                          std::optional<ImageFormat> format) const;
  // "Pictavo-<ID>" in the temporary folder, open to the user alone, as are its files.
  QString exportFolder() const;
  // Removes from `folder` the export folders of this user's items last written to more
  // than a day before `now`: what a process that ended early left there.
  static void removeStaleExports(const QString& folder, const QDateTime& now);

  static constexpr double quality = EncodedPicture::quality;

 private:
  mutable std::shared_ptr<EncodedPicture> encodedPicture_;
  // The document encodedPicture_ was rendered from.
  mutable EditorDocument encodedDocument_;
};

}  // namespace tovi
