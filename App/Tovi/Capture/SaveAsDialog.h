#pragma once

#include "Tovi/Capture/SaveAs.h"

#include <QFileDialog>

#include <optional>

namespace tovi {

// The file dialog of Save As: opened in the proposed folder on the proposed name and, for
// a still, with a "Format:" choice among the image formats, the proposed one picked. The
// name's extension follows the format picked; the answer is settled (SaveAs::settled())
// before the dialog asks about replacing a file.
//
//   SaveAsDialog::ask(proposal, window, [](std::optional<SaveAs::Choice> choice) {...});
class SaveAsDialog : public QFileDialog {
  Q_OBJECT

 public:
  SaveAsDialog(const SaveAs::Proposal& proposal, QWidget* parent);

  // Shows a dialog for `proposal`, window-modal over `window` (application-modal until
  // answered when none), and calls `done` with the answer, none when cancelled.
  static void ask(const SaveAs::Proposal& proposal, QWidget* window, SaveAs::Ui::Done done);

  // The format picked; none for a recording.
  std::optional<ImageFormat> format() const;
  // The file chosen and the format picked.
  SaveAs::Choice choice() const;

  void accept() override;

 private:
  bool offersFormats_;
};

}  // namespace tovi
