#include "Platform/SystemSound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <utility>

// The application's resources live in a static library: nothing else pulls them in.
static void initAppResources() { Q_INIT_RESOURCE(Resources); }

namespace tovi::SystemSound {

namespace {

Player& standIn() {
  static Player player;
  return player;
}

// Qt Multimedia's FFmpeg backend crashes when it plays with no audio device.
void playThroughAudioOutput(const QString& name, const QString& path, float volume) {
  if (QMediaDevices::audioOutputs().isEmpty()) return;
  static QHash<QString, QSoundEffect*> effects;
  QSoundEffect*& effect = effects[name];
  if (!effect) {
    effect = new QSoundEffect(QCoreApplication::instance());
    effect->setSource(QUrl(QStringLiteral("qrc") + path));
  }
  effect->stop();
  effect->setVolume(volume);
  effect->play();
}

}  // namespace

std::optional<QString> file(const QString& name) {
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
    playThroughAudioOutput(name, *path, volume);
}

Player setPlayer(Player player) { return std::exchange(standIn(), std::move(player)); }

}  // namespace tovi::SystemSound
