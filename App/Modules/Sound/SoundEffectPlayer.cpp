// Qt Multimedia's part of the desktop's sounds and audio inputs.
#include "Platform/SoundModule.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QHash>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace tovi {

namespace {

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

std::vector<Microphones::Device> audioInputs() {
  std::vector<Microphones::Device> devices;
  for (const QAudioDevice& input : QMediaDevices::audioInputs())
    devices.push_back({QString::fromUtf8(input.id()), input.description()});
  return devices;
}

}  // namespace

}  // namespace tovi

extern "C" __attribute__((visibility("default")))
const tovi::SoundModule pictavoModule{&tovi::playThroughAudioOutput, &tovi::audioInputs};
