#include "Support/SoundServer.h"

#include "Support/ChildProcess.h"
#include "Support/X11Helpers.h"

#include <QtGlobal>

namespace tovi::test {

SoundServer::SoundServer(const QStringList& modules) {
  QStringList arguments{"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                        "--load=module-null-sink sink_name=test_output",
                        // Anonymous: children with a home of their own connect too.
                        "--load=module-native-protocol-unix auth-anonymous=1"};
  for (const QString& module : modules) arguments << QStringLiteral("--load=") + module;
  endWithTheTest(server_);
  server_.start(QStringLiteral("pulseaudio"), arguments);
  running_ = server_.waitForStarted() && waitUntil([] { return pactl({"info"}).has_value(); }) &&
             pactl({"set-default-sink", "test_output"}).has_value() && listenToEverySource();
}

SoundServer::~SoundServer() {
  for (const auto& listener : listeners_) listener->terminate();
  server_.terminate();
  server_.waitForFinished(eventBound);
}

// An idle null output renders two seconds at a time, so a stream that starts then hears
// nothing until the next block; a device in use delivers within a fragment. Listening
// to every source at a low latency keeps them in use, as a desktop's are.
bool SoundServer::listenToEverySource() {
  const std::optional<QByteArray> sources = pactl({"list", "short", "sources"});
  if (!sources) return false;
  for (const QByteArray& line : sources->split('\n')) {
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() < 2) continue;
    auto& listener = listeners_.emplace_back(std::make_unique<QProcess>());
    endWithTheTest(*listener);
    listener->setStandardOutputFile(QProcess::nullDevice());
    listener->start(QStringLiteral("parec"), {QStringLiteral("--latency-msec=20"),
                                              QStringLiteral("--device=") + QString::fromUtf8(fields[1])});
    if (!listener->waitForStarted()) return false;
  }
  return true;
}

QString SoundServer::address() {
  return QStringLiteral("unix:") + qEnvironmentVariable("XDG_RUNTIME_DIR") +
         QStringLiteral("/pulse/native");
}

int SoundServer::streams() {
  const std::optional<QByteArray> list = pactl({"list", "short", "sink-inputs"});
  return list ? int(list->count('\n')) : -1;
}

std::optional<QByteArray> SoundServer::pactl(const QStringList& arguments) {
  QProcess p;
  p.start(QStringLiteral("pactl"), arguments);
  if (!p.waitForFinished(eventBound) || p.exitCode() != 0) return std::nullopt;
  return p.readAllStandardOutput();
}

QString SoundServer::playedTone(int hertz) {
  return QStringLiteral("module-sine sink=test_output frequency=%1").arg(hertz);
}

QStringList SoundServer::microphoneTone(int hertz) {
  // module-sine-source renders two seconds ahead in bursts, which no microphone can; a tone
  // played into a silent output of its own comes in real time, as a microphone's sound does.
  return {
      QStringLiteral("module-null-sink sink_name=test_microphone_input"),
      QStringLiteral("module-sine sink=test_microphone_input frequency=%1").arg(hertz),
      QStringLiteral("module-remap-source master=test_microphone_input.monitor source_name=test_microphone")};
}

}  // namespace tovi::test
