#include "Platform/SystemSound.h"

#include "Platform/SoundModule.h"
#include "ToviKit/Modules/LazyModule.h"

#include <QFile>

#include <utility>

// The application's resources live in a static library: nothing else pulls them in.
static void initAppResources() { Q_INIT_RESOURCE(Resources); }

namespace tovi::SystemSound {

namespace {

Player& standIn() {
  static Player player;
  return player;
}

}  // namespace

std::optional<QString> file(const QString& name) {
  // The comma expression registers the resources on the first call, before the exists() check that
  // needs them.
  static const bool loaded = (initAppResources(), true);
  Q_UNUSED(loaded);
  const QString path = QStringLiteral(":/Sounds/") + name + QStringLiteral(".wav");
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || !QFile::exists(path)) return std::nullopt;
  return path;
}

void play(const QString& name, float volume) {
  const std::optional<QString> path = file(name);
  if (!path) return;
  if (standIn())
    standIn()(name);
  else
    LazyModule::api<SoundModule>("sound").play(name, *path, volume);
}

// Hands back the previous player so that a caller can restore it.
Player setPlayer(Player player) { return std::exchange(standIn(), std::move(player)); }

}  // namespace tovi::SystemSound
