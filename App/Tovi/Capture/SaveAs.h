#pragma once

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/SaveSettings.h"
#include "Tovi/Common/Toast.h"
#include "ToviKit/Settings/ImageFormat.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// Save As: writes a copy of a capture item wherever the user chooses, asked in a dialog
// that can be stood in for (tests). Main thread only.
//
//   SaveAs::saveAs(item, window, settings);
namespace tovi::SaveAs {

// What the dialog proposes.
struct Proposal {
  // The folder it opens in.
  QString folder;
  // The file name; a still's without extension.
  QString name;
  // A still's format, preselected among the image formats; none for a recording, which
  // is copied as it is.
  std::optional<ImageFormat> format;

  friend bool operator==(const Proposal&, const Proposal&) = default;
};

// The user's answer: the file to write and, for a still, the format picked.
struct Choice {
  QString path;
  std::optional<ImageFormat> format;

  friend bool operator==(const Choice&, const Choice&) = default;
};

// What Save As shows the user.
struct Ui {
  using Done = std::function<void(std::optional<Choice> choice)>;
  // Asks where to save, window-modal over `window` (application-modal when none), and
  // calls `done` with the answer, none when the user cancelled.
  std::function<void(const Proposal& proposal, QWidget* window, Done done)> choose;
  // Shows why Save As failed in a modal alert.
  std::function<void(const QString& text, QWidget* window)> alert;
  // Says where the copy went.
  Toast::Show toast;
};

// The choice as it is written: a still's file name ends in an extension of its format.
// A typed extension of an image format picks that format, as the user asked for it; any
// other name gets the picked format's extension added. A recording's is left as it is.
Choice settled(Choice choice);

// The file dialog and a warning message box.
Ui dialogUi();
// Puts `ui` in place (of dialogUi() at start); returns the one replaced.
Ui setUi(Ui ui);

// Asks where to save a copy of the item, proposing the folder and format the settings
// pick for a save (the format for a still only) and the item's file name. A still's
// rendered picture is written in the format picked, a recording's movie (a GIF
// recording's GIF) is copied; an existing file there is replaced once the new one is
// whole, and choosing the recording's own file leaves it as it is. The name is settled
// first (see settled()). On success the item's savedURL names the new file, so later
// marks reach it when the editor closes, and a toast says where it went; a failure is
// shown in an alert and changes nothing. Cancelling does nothing. `saved`, when given, is
// told the new file's path.
void saveAs(const std::shared_ptr<CaptureItem>& item, QWidget* window, const SaveSettings& settings,
            std::function<void(const QString& path)> saved = {});

}  // namespace tovi::SaveAs
