/*
 * Forwards to the platform's sound player only when switched on.
 */
#include "Tovi/Common/Sound.h"

#include "Platform/SystemSound.h"

namespace tovi::Sound {

void playShutter(bool on) {
  if (on) SystemSound::play(QStringLiteral("shutter"), 0.6f);
}

}  // namespace tovi::Sound
