#include "Harnesses.h"

#include "ToviKit/Hotkeys/SystemScreenshotShortcuts.h"

namespace tovi::fuzz {

void shortcutsBackup(QByteArrayView bytes) {
  namespace S = SystemScreenshotShortcuts;
  const std::optional<S::Backup> backup = S::decode(bytes);
  if (!backup) return;
  // Restoring from what was read must be possible, and so must keeping it again.
  (void)S::restored({}, *backup);
  const std::optional<QByteArray> written = S::encode(*backup);
  require(written.has_value(), "a backup that was read can be written");
  require(S::decode(*written).has_value(), "a written backup reads back");
}

}  // namespace tovi::fuzz
