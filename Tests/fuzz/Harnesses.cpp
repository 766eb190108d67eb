/*
 * Keeps the table from which the corpus replay makes one test per row, so an entry left out of it
 * is not replayed.
 */
#include "Harnesses.h"

#include <array>

namespace tovi::fuzz {

std::span<const Harness> harnesses() {
  // Static because the returned span only points into the array, which must outlive the call.
  static constexpr std::array<Harness, 12> all{{
      {"image", &image},
      {"binary-plist", &binaryPropertyList},
      {"xml-plist", &xmlPropertyList},
      {"defaults-store", &defaultsStore},
      {"setting-json", &settingJson},
      {"key-combo", &keyCombo},
      {"shortcuts-backup", &shortcutsBackup},
      {"history", &history},
      {"video", &video},
      {"video-conversion", &videoConversion},
      {"gif", &gif},
      {"history-thumbnail", &historyThumbnail},
  }};
  return all;
}

}  // namespace tovi::fuzz
