#include "Tovi/Capture/SaveSettings.h"

#include "Tovi/Common/Preferences.h"

namespace tovi {

SaveSettings SaveSettings::of(Preferences& preferences) {
  SaveSettings settings;
  settings.chosenFolder = preferences.saveFolderChosen();
  settings.imageFormat = preferences.imageFormat();
  settings.fileNamer = preferences.fileNamer();
  settings.nextCounter = preferences.nextFileCounter();
  settings.smartNames = preferences.smartNames();
  settings.recordCounter = [&preferences](qint64 counter) { preferences.setFileCounter(counter); };
  return settings;
}

SaveSettings::Target SaveSettings::target(const std::optional<QString>& folder,
                                          std::optional<ImageFormat> format) const {
  // The system's folder is a settings read of its own: only worked out when nothing else names one.
  return {folder ? *folder : Preferences::saveFolder(chosenFolder), format.value_or(imageFormat)};
}

}  // namespace tovi
