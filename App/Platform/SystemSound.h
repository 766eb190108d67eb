#pragma once

#include <QString>

#include <functional>
#include <optional>

// The desktop's short named sounds ("Tink"), from sound files of our own in the application's
// resources, played through Qt Multimedia. Silent where a sound or an audio output is missing.
namespace tovi::SystemSound {

// The resource holding the named sound; none when there is no such sound.
std::optional<QString> file(const QString& name);

// Plays the named sound once at `volume` (0...1), restarting it when it still plays. GUI
// thread.
void play(const QString& name, float volume = 1.0f);

// What plays an existing sound: the audio output, or a stand-in a test puts in place to
// hear what would be played. An empty function puts the audio output back. Returns the
// stand-in it replaces (empty for the audio output).
using Player = std::function<void(const QString& name)>;
Player setPlayer(Player player);

}  // namespace tovi::SystemSound
