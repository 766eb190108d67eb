#include "Tovi/Common/Sound.h"

#include "Platform/SystemSound.h"
#include "Tovi/Common/Preferences.h"

namespace tovi::Sound {

void playShutter(const Preferences& prefs) {
  if (prefs.playSound()) SystemSound::play(QStringLiteral("shutter"), 0.6f);
}

}  // namespace tovi::Sound
