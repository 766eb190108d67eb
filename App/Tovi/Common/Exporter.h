#pragma once

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/ExportError.h"
#include "ToviKit/Model/Result.h"
#include "ToviKit/Settings/ImageFormat.h"

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Turns capture items into files in the save folder and into clipboard contents. Saving
// names files from the template with a running counter, never replaces a file, and, with
// smart names on, renames a saved still after its content once a title is found. Main
// thread only.
//
//   const auto saved = Exporter::save(item, std::nullopt, std::nullopt, true);
//   if (!saved) show(saved.error().errorDescription());
namespace tovi::Exporter {

// A save that failed, as every caller of save() shows it.
struct SaveError {
  // The folder the save was aimed at.
  QString folder;
  // The underlying error's text.
  QString reason;

  // "Couldn't save to “<folder's name>”: <reason>".
  QString errorDescription() const;

  friend bool operator==(const SaveError&, const SaveError&) = default;
};

// saveUnchecked() with its failures as a SaveError about `folder` (the save folder when
// none is given).
Result<QString, SaveError> save(const std::shared_ptr<CaptureItem>& item,
                                const std::optional<QString>& folder, std::optional<ImageFormat> format,
                                bool announce);
// Saves the item into `folder` (the save folder when none; made when missing) under a
// free name from the template and the next file counter: a still's rendered picture in
// `format` (the preference when none) with its scale suffix, or a copy of a recording's
// movie or GIF. Then stores the counter in the preferences and the item, starts smart
// naming for a still when smart names are on and it has no title yet, and with
// `announce` shows the "Saved" toast. The path of the new file; on failure nothing is
// changed.
Result<QString, ExportError> saveUnchecked(const std::shared_ptr<CaptureItem>& item,
                                           const std::optional<QString>& folder,
                                           std::optional<ImageFormat> format, bool announce);

// Looks for a title for the just-saved still and, when one comes, records it and moves
// the saved file in `folder` to a free name built with it, then hands the title to the
// history. Only the file this save wrote is moved: once the item's savedURL names
// another file (a later save, Save As), or the file is gone, nothing is renamed. Returns
// at its first wait; nothing has to await it. Failures are only logged.
QCoro::Task<> nameSmartly(std::shared_ptr<CaptureItem> item, QString folder);

// Puts the item on the clipboard: a recording's movie (a GIF recording's GIF) as a file
// URL alone, else its rendered picture as copy(image, scale) does.
void copy(const CaptureItem& item);
// Puts one picture on the clipboard as PNG and TIFF, in that order, at 72 x scale dots per
// inch. A format that cannot be encoded is left out.
void copy(const QImage& image, double scale);

// Appends a smart title to the searchable text of the item's history row. Does nothing
// until the history is built; replaceable, so callers can be observed.
inline std::function<void(const std::shared_ptr<CaptureItem>& item, const QString& title)> addHistoryTitle =
    [](const std::shared_ptr<CaptureItem>&, const QString&) {};

}  // namespace tovi::Exporter
