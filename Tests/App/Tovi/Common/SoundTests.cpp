// The shutter sound follows the sound preference.
#include "Tovi/Common/Sound.h"

#include "Platform/SystemSound.h"
#include "Tovi/Common/Preferences.h"

#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>

#include <vector>

namespace tovi {
namespace {

TEST(Sound, TheShutterPlaysOnlyWhileTheSoundPreferenceIsOn) {
  std::vector<QString> heard;
  SystemSound::setPlayer([&](const QString& name) { heard.push_back(name); });
  Preferences& preferences = Preferences::shared();

  preferences.setPlaySound(true);
  Sound::playShutter(preferences);
  Sound::playShutter(preferences);
  EXPECT_EQ(heard, (std::vector<QString>{"shutter", "shutter"}));

  preferences.setPlaySound(false);
  Sound::playShutter(preferences);
  EXPECT_EQ(heard.size(), 2u);

  // The real output, with no audio device here: silent, and nothing breaks.
  SystemSound::setPlayer({});
  preferences.setPlaySound(true);
  Sound::playShutter(preferences);
  Sound::playShutter(preferences);
}

TEST(Sound, TheShutterIsAShortSoundOfOurOwn) {
  const std::optional<QString> file = SystemSound::file(QStringLiteral("shutter"));
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(file->endsWith(QStringLiteral("shutter.wav")));
}

// A sound server of the test's own with one null output, in the test's runtime folder.
class SoundServer {
 public:
  SoundServer() {
    server_.start(QStringLiteral("pulseaudio"),
                  {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                   "--load=module-null-sink sink_name=shutter_test", "--load=module-native-protocol-unix"});
    running_ = server_.waitForStarted() && test::waitUntil([] { return pactl({"info"}).has_value(); });
  }
  ~SoundServer() {
    server_.terminate();
    server_.waitForFinished();
  }
  bool running() const { return running_; }
  // The streams playing into the output now.
  static int streams() {
    const std::optional<QByteArray> list = pactl({"list", "short", "sink-inputs"});
    return list ? int(list->count('\n')) : -1;
  }

 private:
  static std::optional<QByteArray> pactl(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("pactl"), arguments);
    if (!p.waitForFinished(3000) || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
  }

  QProcess server_;
  bool running_ = false;
};

TEST(Sound, TheShutterReallyPlaysOnAnAudioOutput) {
  SoundServer server;
  ASSERT_TRUE(server.running());
  if (QMediaDevices::audioOutputs().isEmpty())
    GTEST_SKIP() << "the audio devices were listed before the sound server ran (not a process of its own)";
  Preferences::shared().setPlaySound(false);
  Sound::playShutter(Preferences::shared());
  EXPECT_FALSE(test::waitUntil([] { return SoundServer::streams() > 0; }, 500));

  Preferences::shared().setPlaySound(true);
  Sound::playShutter(Preferences::shared());
  EXPECT_TRUE(test::waitUntil([] { return SoundServer::streams() > 0; }, 3000));
  // A short sound: its stream ends by itself.
  EXPECT_TRUE(test::waitUntil([] { return SoundServer::streams() == 0; }, 3000));
}

}  // namespace
}  // namespace tovi
