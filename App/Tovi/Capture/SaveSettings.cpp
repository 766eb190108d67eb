/*
 * Fills in the settings' folder or format where the caller gives none, each separately.
 */
#include "Tovi/Capture/SaveSettings.h"

namespace tovi {

SaveSettings::Target SaveSettings::target(const std::optional<QString>& folder,
                                          std::optional<ImageFormat> format) const {
  return {folder.value_or(saveFolder), format.value_or(imageFormat)};
}

}  // namespace tovi
