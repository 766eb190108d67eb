// The shutter sound follows the sound preference.
#include "Tovi/Common/Sound.h"

#include "Platform/SystemSound.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/Preferences.h"

#include "Support/SoundServer.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>

#include <vector>

namespace tovi {
namespace {

TEST(Sound, TheShutterPlaysOnlyWhileTheSoundPreferenceIsOn) {
  std::vector<QString> heard;
  // The player captures `heard`, a local, by reference, so it must be replaced before this test
  // returns; the empty player set further down does that.
  SystemSound::setPlayer([&](const QString& name) { heard.push_back(name); });
  Preferences& preferences = test::standardPreferences();

  preferences.setPlaySound(true);
  Sound::playShutter(preferences.playSound());
  Sound::playShutter(preferences.playSound());
  // Two calls give two entries, so a repeated shot is not merged with the one before it.
  EXPECT_EQ(heard, (std::vector<QString>{"shutter", "shutter"}));

  preferences.setPlaySound(false);
  Sound::playShutter(preferences.playSound());
  // `heard` is not cleared in between, so the two entries are those of the first half and the call
  // with the preference off added none.
  EXPECT_EQ(heard.size(), 2u);

  // The real output, with no audio device here: silent, and nothing breaks.
  SystemSound::setPlayer({});
  preferences.setPlaySound(true);
  Sound::playShutter(preferences.playSound());
  Sound::playShutter(preferences.playSound());
}

TEST(Sound, TheShutterIsAShortSoundOfOurOwn) {
  const std::optional<QString> file = SystemSound::file(QStringLiteral("shutter"));
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(file->endsWith(QStringLiteral("shutter.wav")));
}

TEST(Sound, TheShutterReallyPlaysOnAnAudioOutput) {
  test::SoundServer server;
  ASSERT_TRUE(server.running());
  if (QMediaDevices::audioOutputs().isEmpty())
    GTEST_SKIP() << "the audio devices were listed before the sound server ran (not a process of its own)";
  test::standardPreferences().setPlaySound(false);
  Sound::playShutter(test::standardPreferences().playSound());
  // Silence is checked before anything has played, while no earlier stream of this test could be
  // counted; it shows only by letting the wait run out.
  EXPECT_FALSE(test::waitUntil([] { return test::SoundServer::streams() > 0; }, 500));

  test::standardPreferences().setPlaySound(true);
  Sound::playShutter(test::standardPreferences().playSound());
  // The stream has to be seen first: the count is also zero before playback starts, so the wait
  // for zero alone would pass at once.
  EXPECT_TRUE(test::waitUntil([] { return test::SoundServer::streams() > 0; }));
  // A short sound: its stream ends by itself.
  EXPECT_TRUE(test::waitUntil([] { return test::SoundServer::streams() == 0; }));
}

}  // namespace
}  // namespace tovi
