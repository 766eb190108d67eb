/*
 * Makes players through the "player" module, which is looked up on each call, and gives null when
 * it cannot be loaded.
 */
#include "Platform/MediaPlayer.h"

#include "Platform/PlayerModule.h"
#include "ToviKit/Modules/LazyModule.h"

namespace tovi {

std::unique_ptr<MediaPlayer> MediaPlayer::make(const QString& path) {
  const PlayerModule* module = LazyModule::apiIfLoadable<PlayerModule>("player");
  if (!module) return nullptr;
  return std::unique_ptr<MediaPlayer>(module->make(path));
}

}  // namespace tovi
