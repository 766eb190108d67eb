// The shutter sound follows the sound preference.
#include "Tovi/Common/Sound.h"

#include "Platform/SystemSound.h"
#include "Tovi/Common/Preferences.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovi {
namespace {

TEST(Sound, TheShutterPlaysOnlyWhileTheSoundPreferenceIsOn) {
  std::vector<QString> heard;
  SystemSound::setPlayer([&](const QString& name) { heard.push_back(name); });
  Preferences& preferences = Preferences::shared();

  preferences.setPlaySound(true);
  Sound::playShutter();
  Sound::playShutter();
  EXPECT_EQ(heard, (std::vector<QString>{"shutter", "shutter"}));

  preferences.setPlaySound(false);
  Sound::playShutter();
  EXPECT_EQ(heard.size(), 2u);

  // The real output, with no audio device here: silent, and nothing breaks.
  SystemSound::setPlayer({});
  preferences.setPlaySound(true);
  Sound::playShutter();
  Sound::playShutter();
}

TEST(Sound, TheShutterIsAShortSoundOfOurOwn) {
  const std::optional<QString> file = SystemSound::file(QStringLiteral("shutter"));
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(file->endsWith(QStringLiteral("shutter.wav")));
}

}  // namespace
}  // namespace tovi
