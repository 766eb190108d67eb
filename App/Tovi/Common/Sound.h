#pragma once

// The camera-shutter sound played after a capture.
namespace tovi {

namespace Sound {

// Plays the shutter sound from its beginning (one still playing starts again) when `on`
// (the playSound setting); nothing when it is off or no audio output exists.
void playShutter(bool on);

}  // namespace Sound

}  // namespace tovi
