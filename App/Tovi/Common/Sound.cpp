#include "Tovi/Common/Sound.h"

#include "Platform/SystemSound.h"
#include "Tovi/Common/Preferences.h"

namespace tovi::Sound {

void playShutter() {
  if (Preferences::shared().playSound()) SystemSound::play(QStringLiteral("shutter"), 0.6f);
}

}  // namespace tovi::Sound
