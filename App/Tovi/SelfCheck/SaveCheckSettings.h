#pragma once

#include <QString>

namespace tovi {

// The settings the save self-check sets up in its first launch and reads back in its
// second. Main thread only.
class SaveCheckSettings {
 public:
  virtual ~SaveCheckSettings() = default;

  // Chooses `folder` for saving, and what follows each capture as the check expects it:
  // saved, not copied, shown as a thumbnail, renamed after its content.
  virtual void chooseFolder(const QString& folder) = 0;
  // The save folder as chosen, or the system's screenshot folder when none is.
  virtual QString chosenFolder() const = 0;
  // The folder captures are saved in, a leading "~" expanded.
  virtual QString saveFolder() const = 0;
};

}  // namespace tovi
