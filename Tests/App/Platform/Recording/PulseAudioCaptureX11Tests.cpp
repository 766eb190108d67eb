// The sound of a screen recording: the system's output, a microphone, or both mixed into
// one AAC track, from a sound server of the test's own.
#include "Platform/Recording/PulseAudioCapture.h"

#include "MediaTools.h"
#include "StreamRecording.h"
#include "Support/LogCapture.h"
#include "Support/SoundServer.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Configuration = ScreenStream::Configuration;

constexpr int kSystemTone = 440;
constexpr int kMicrophoneTone = 880;

// Whether the capture comes to deliver sound that is not silence.
bool heard(PulseAudioCapture& capture) {
  return test::waitUntil([&] {
    const std::vector<float> samples = capture.mix(480);
    return std::any_of(samples.begin(), samples.end(), [](float s) { return s != 0.0f; });
  });
}

// A server whose output plays the system tone and whose default source is the microphone
// tone, both already heard: a server just started on a loaded machine can take longer to
// play than a short recording lasts.
std::unique_ptr<test::SoundServer> tonesServer() {
  auto server = std::make_unique<test::SoundServer>(QStringList{test::SoundServer::playedTone(kSystemTone)} +
                                                    test::SoundServer::microphoneTone(kMicrophoneTone));
  if (!server->running()) return server;
  test::SoundServer::pactl({"set-default-source", "test_microphone"});
  for (const PulseAudioCapture::Sources& sources :
       {PulseAudioCapture::Sources{.system = true, .microphone = false, .microphoneID = {}},
        PulseAudioCapture::Sources{.system = false, .microphone = true, .microphoneID = {}}}) {
    auto capture = PulseAudioCapture::start(sources);
    EXPECT_TRUE(capture && heard(*capture.value())) << "the sound server never played";
  }
  return server;
}

Configuration soundConfiguration(const QString& path, bool system, bool microphone) {
  Configuration configuration;
  configuration.source = ScreenStream::Area{Rect(0, 0, 320, 240)};
  configuration.size = QSize(320, 240);
  configuration.showsCursor = false;
  configuration.capturesAudio = system;
  configuration.capturesMicrophone = microphone;
  configuration.outputPath = path;
  return configuration;
}

// The first sound track decoded, both channels averaged, at 48 kHz.
std::vector<float> decodedSound(const QString& path) {
  const test::ToolRun decoded = test::decode(path, "-map 0:a:0 -f f32le -ac 1 -ar 48000");
  std::vector<float> samples(std::size_t(decoded.out.size()) / sizeof(float));
  std::memcpy(samples.data(), decoded.out.constData(), samples.size() * sizeof(float));
  return samples;
}

// The share of the sound's energy at `hertz`, from 0 to 1 (a pure tone of it), averaged
// over blocks of 0.1 s (Goertzel's filter; both tones fill whole cycles in a block).
double shareAt(const std::vector<float>& samples, double hertz) {
  constexpr std::size_t block = 4800;
  const double coefficient = 2 * std::cos(2 * M_PI * hertz / 48000);
  double sum = 0;
  int blocks = 0;
  for (std::size_t at = 0; at + block <= samples.size(); at += block, ++blocks) {
    double s1 = 0, s2 = 0, energy = 0;
    for (std::size_t i = at; i < at + block; ++i) {
      const double s = samples[i] + coefficient * s1 - s2;
      s2 = s1;
      s1 = s;
      energy += double(samples[i]) * samples[i];
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    if (energy > 0) sum += 2 * power / (double(block) * energy);
  }
  return blocks ? sum / blocks : 0;
}

double durationOf(const QString& path, const char* streams) {
  const QJsonArray found = test::probeEntries(path, QStringLiteral("stream=duration"), QString::fromLatin1(streams));
  return found.isEmpty() ? -1 : found[0][QStringLiteral("duration")].toString().toDouble();
}

void expectOneStereoAACTrackAsLongAsTheVideo(const QString& path) {
  const QJsonArray sound =
      test::probeEntries(path, QStringLiteral("stream=codec_name,sample_rate,channels"), QStringLiteral("a"));
  ASSERT_EQ(sound.size(), 1);
  EXPECT_EQ(sound[0][QStringLiteral("codec_name")].toString(), QStringLiteral("aac"));
  EXPECT_EQ(sound[0][QStringLiteral("sample_rate")].toString(), QStringLiteral("48000"));
  EXPECT_EQ(sound[0][QStringLiteral("channels")].toInt(), 2);
  EXPECT_NEAR(durationOf(path, "a:0"), durationOf(path, "v:0"), 0.1);
}

// What a recording runs: from before its start to the moment it is told to stop.
struct TimedRun {
  test::Recording recording;
  QElapsedTimer wall;

  std::optional<CaptureError> start(const Configuration& configuration) {
    wall.start();
    return recording.start(configuration);
  }
  // Stops and waits for the file; the seconds it ran, or a negative number when the file
  // never came.
  double stop() {
    const double ranFor = wall.elapsed() / 1000.0;
    return recording.stop() ? ranFor : -1;
  }
};

// The video lasts from its first frame to the last one grabbed before the stop: at least
// what the test asked for, at most what it measured.
void expectVideoBetween(const QString& path, double asked, double ranFor) {
  const double video = durationOf(path, "v:0");
  EXPECT_GE(video, asked - 0.3);
  EXPECT_LE(video, ranFor + 0.2);
}

struct SoundCase {
  const char* name;
  bool system, microphone;
  bool systemHeard, microphoneHeard;
};

void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.name; }

class RecordsTheSystemTheMicrophoneOrBoth : public ::testing::TestWithParam<SoundCase> {};

TEST_P(RecordsTheSystemTheMicrophoneOrBoth, IntoOneTrack) {
  const SoundCase& c = GetParam();
  const auto server = tonesServer();
  ASSERT_TRUE(server->running());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sound.mp4"));
  TimedRun run;
  const auto started = run.start(soundConfiguration(path, c.system, c.microphone));
  ASSERT_FALSE(started) << started->errorDescription().toStdString();
  test::runFor(3000ms);
  const double ranFor = run.stop();
  ASSERT_GT(ranFor, 0);
  EXPECT_FALSE(run.recording.stopped);
  EXPECT_EQ(*run.recording.finished, std::nullopt);
  expectOneStereoAACTrackAsLongAsTheVideo(path);
  expectVideoBetween(path, 3.0, ranFor);
  const std::vector<float> sound = decodedSound(path);
  const double system = shareAt(sound, kSystemTone), microphone = shareAt(sound, kMicrophoneTone);
  EXPECT_EQ(system > 0.1, c.systemHeard) << system;
  EXPECT_EQ(microphone > 0.1, c.microphoneHeard) << microphone;
  EXPECT_LT(c.systemHeard ? 0 : system, 0.01);
  EXPECT_LT(c.microphoneHeard ? 0 : microphone, 0.01);
}

INSTANTIATE_TEST_SUITE_P(PulseAudioCapture, RecordsTheSystemTheMicrophoneOrBoth,
                         ::testing::Values(SoundCase{"system", true, false, true, false},
                                           SoundCase{"microphone", false, true, false, true},
                                           SoundCase{"both", true, true, true, true}),
                         [](const ::testing::TestParamInfo<SoundCase>& info) { return info.param.name; });

TEST(PulseAudioCapture, NoSoundAskedForMeansNoSoundTrack) {
  const auto server = tonesServer();
  ASSERT_TRUE(server->running());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("silent.mp4"));
  test::Recording recording;
  ASSERT_FALSE(recording.start(soundConfiguration(path, false, false)));
  test::runFor(1000ms);
  ASSERT_TRUE(recording.stop());
  EXPECT_EQ(test::streamTypes(path), QStringList{QStringLiteral("video")});
}

// A stream whose sound cannot be recorded does not start, says why and leaves no file.
TEST(PulseAudioCapture, MissingSoundStopsTheStartWithItsReason) {
  QTemporaryDir dir;
  {
    SCOPED_TRACE("no sound server");
    test::Recording recording;
    const auto started = recording.start(soundConfiguration(dir.filePath(QStringLiteral("a.mp4")), true, false));
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->errorDescription().contains(QStringLiteral("no sound server")))
        << started->errorDescription().toStdString();
  }
  const auto server = tonesServer();
  ASSERT_TRUE(server->running());
  {
    SCOPED_TRACE("a microphone that is not there");
    Configuration configuration = soundConfiguration(dir.filePath(QStringLiteral("b.mp4")), false, true);
    configuration.microphoneID = QStringLiteral("alsa_input.nowhere");
    test::Recording recording;
    const auto started = recording.start(configuration);
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->errorDescription().contains(QStringLiteral("alsa_input.nowhere")))
        << started->errorDescription().toStdString();
  }
  {
    SCOPED_TRACE("the microphone named");
    Configuration configuration = soundConfiguration(dir.filePath(QStringLiteral("c.mp4")), false, true);
    configuration.microphoneID = QStringLiteral("test_microphone");
    test::Recording recording;
    ASSERT_FALSE(recording.start(configuration));
    test::runFor(1000ms);
    ASSERT_TRUE(recording.stop());
    EXPECT_GT(shareAt(decodedSound(dir.filePath(QStringLiteral("c.mp4"))), kMicrophoneTone), 0.1);
    QFile::remove(dir.filePath(QStringLiteral("c.mp4")));
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The server delivers on its own thread until the very end: ending a capture while samples
// keep arriving must not let them land in sources already gone.
TEST(PulseAudioCapture, EndsWhileTheServerIsStillDelivering) {
  const auto server = tonesServer();
  ASSERT_TRUE(server->running());
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    auto started = PulseAudioCapture::start({.system = true, .microphone = true, .microphoneID = {}});
    ASSERT_TRUE(started) << started.error().toStdString();
    ASSERT_TRUE(heard(*started.value()));
  }
}

TEST(PulseAudioCapture, TheSoundServerGoneLeavesSilenceAndTheVideoGoesOn) {
  auto server = tonesServer();
  ASSERT_TRUE(server->running());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("gone.mp4"));
  test::LogCapture log;
  TimedRun run;
  ASSERT_FALSE(run.start(soundConfiguration(path, true, true)));
  test::runFor(2500ms);
  // The server's shutdown takes time of its own, which the recording also runs through.
  server.reset();
  test::runFor(1500ms);
  const double ranFor = run.stop();
  ASSERT_GT(ranFor, 0);
  EXPECT_FALSE(run.recording.stopped);
  EXPECT_EQ(*run.recording.finished, std::nullopt);
  expectVideoBetween(path, 4.0, ranFor);
  expectOneStereoAACTrackAsLongAsTheVideo(path);
  // The tones until the server went, silence after.
  const std::vector<float> sound = decodedSound(path);
  ASSERT_GE(sound.size(), 48000u * 3);
  // The test's sources start slowly (the output's monitor takes about a second): the
  // tones somewhere before the server went, silence in the last half second.
  const std::vector<float> before(sound.begin(), sound.begin() + 48000 * 2);
  const std::vector<float> after(sound.end() - 24000, sound.end());
  EXPECT_GT(shareAt(before, kSystemTone) + shareAt(before, kMicrophoneTone), 0.1);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float s) { return std::abs(s) < 1e-3f; }));
  EXPECT_EQ(test::LogCapture::lines().filter(QStringLiteral("sound server")).size(), 1)
      << test::LogCapture::lines().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace tovi
