#pragma once

#include "Platform/Microphones.h"

#include <QString>

#include <vector>

// What SystemSound and Microphones need of Qt Multimedia, in the module "sound" (see LazyModule): Qt
// Multimedia and Qt Network are loaded with the first sound, not at start.
namespace tovi {

struct SoundModule {
  // Plays the sound file at `path` (a resource) under `name` through the audio output,
  // restarting it when it still plays; nothing when there is no output. GUI thread.
  void (*play)(const QString& name, const QString& path, float volume);
  // The attached audio inputs, in the platform's order. GUI thread.
  std::vector<Microphones::Device> (*microphones)();
};

}  // namespace tovi
