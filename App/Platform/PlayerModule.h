#pragma once

#include <QString>

namespace tovi {

class MediaPlayer;

// What MediaPlayer needs of Qt Multimedia, in the module "player" (see LazyModule): Qt
// Multimedia, its widgets and their libraries are loaded with the first player, not at start.
struct PlayerModule {
  // A new player on `path` (see MediaPlayer::make); the caller owns it.
  MediaPlayer* (*make)(const QString& path);
};

}  // namespace tovi
