#pragma once

// The camera-shutter sound played after a capture.
namespace tovi {

class Preferences;

namespace Sound {

// Plays the shutter sound from its beginning (one still playing starts again) when the
// playSound preference is on; nothing when it is off or no audio output exists.
void playShutter(const Preferences& prefs);

}  // namespace Sound

}  // namespace tovi
