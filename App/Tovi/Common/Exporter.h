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

class QWidget;

// Turns capture items into files in the save folder and into clipboard contents. Saving
// names files from the template with a running counter, never replaces a file, and, with
// smart names on, renames a saved still after its content once a title is found. Resave
// keeps a saved still's file in step with later edits; Save As writes a copy wherever the
// user chooses. Main thread only.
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

// Rewrites the file a still was saved to with its current rendered picture, in the format
// the file's extension names, replacing the file only once the new one is whole. Nothing
// happens to a recording, an item never saved, a file that is gone, or an extension that
// names no image format; a failure leaves the old file as it was and is only logged.
void resave(const CaptureItem& item);

// What the Save As dialog proposes.
struct SaveAsProposal {
  // The folder it opens in.
  QString folder;
  // The file name; a still's without extension.
  QString name;
  // A still's format, preselected among the image formats; none for a recording, which
  // is copied as it is.
  std::optional<ImageFormat> format;

  friend bool operator==(const SaveAsProposal&, const SaveAsProposal&) = default;
};

// The user's answer: the file to write and, for a still, the format picked.
struct SaveAsChoice {
  QString path;
  std::optional<ImageFormat> format;

  friend bool operator==(const SaveAsChoice&, const SaveAsChoice&) = default;
};

// What Save As shows the user. Each part can be stood in for (tests).
struct SaveAsUi {
  using Done = std::function<void(std::optional<SaveAsChoice> choice)>;
  // Asks where to save, window-modal over `window` (application-modal when none), and
  // calls `done` with the answer, none when the user cancelled.
  std::function<void(const SaveAsProposal& proposal, QWidget* window, Done done)> choose;
  // Shows why Save As failed in a modal alert.
  std::function<void(const QString& text, QWidget* window)> alert;
};

// The file dialog and a warning message box.
SaveAsUi dialogSaveAsUi();
// Puts `ui` in place (of dialogSaveAsUi() at start); returns the one replaced.
SaveAsUi setSaveAsUi(SaveAsUi ui);

// Asks where to save a copy of the item, proposing the save folder and the item's file
// name, and for a still the preferred format. A still's rendered picture is written in the
// format picked, a recording's movie (a GIF recording's GIF) is copied; an existing file
// there is replaced once the new one is whole, and choosing the recording's own file
// leaves it as it is. On success the item's savedURL names the new file; a failure is
// shown in an alert and changes nothing. Cancelling does nothing.
void saveAs(const std::shared_ptr<CaptureItem>& item, QWidget* window);

// Appends a smart title to the searchable text of the item's history row. Does nothing
// until the history is built; replaceable, so callers can be observed.
inline std::function<void(const std::shared_ptr<CaptureItem>& item, const QString& title)> addHistoryTitle =
    [](const std::shared_ptr<CaptureItem>&, const QString&) {};

}  // namespace tovi::Exporter
