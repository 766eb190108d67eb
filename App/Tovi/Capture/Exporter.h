#pragma once

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/ExportError.h"
#include "Tovi/Capture/SaveSettings.h"
#include "ToviKit/Model/Result.h"
#include "ToviKit/Settings/ImageFormat.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <optional>

// Saves capture items as new files into the save folder: names files from the template
// with a running counter, never replaces a file, and, with smart names on, starts renaming
// a saved still after its content (SmartNaming). Main thread only.
//
//   const auto saved = Exporter::save(item, std::nullopt, std::nullopt, &notifier, settings);
//   if (!saved) show(saved.error().errorDescription());
namespace tovi {
class Notifier;
}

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

// saveUnchecked() with its failures as a SaveError about the folder the save was aimed at.
Result<QString, SaveError> save(const std::shared_ptr<CaptureItem>& item,
                                const std::optional<QString>& folder, std::optional<ImageFormat> format,
                                Notifier* announce, const SaveSettings& settings);
// Saves the item into the folder and format `settings` pick for `folder` and `format`
// (the folder made when missing) under a free name from the settings' namer and next
// counter: a still's rendered picture with its scale suffix, or a copy of a recording's
// movie or GIF. Then records the counter through the settings and in the item, starts
// smart naming for a still when smart names are on and it has no title yet, and tells
// `announce`, when given, in the "Saved" toast. The path of the new file; on failure
// nothing is changed.
Result<QString, ExportError> saveUnchecked(const std::shared_ptr<CaptureItem>& item,
                                           const std::optional<QString>& folder,
                                           std::optional<ImageFormat> format, Notifier* announce,
                                           const SaveSettings& settings);
// save() into the save folder in the preferred format, a recording's copy made on a worker
// thread: the GUI thread goes on while a long movie is copied. A still is saved at once.
QCoro::Task<Result<QString, SaveError>> saveOffThread(std::shared_ptr<CaptureItem> item, Notifier* announce,
                                                      SaveSettings settings);

}  // namespace tovi::Exporter
