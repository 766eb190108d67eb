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
  running_ = server_.waitForStarted() && waitUntil([] { return pactl({"info"}).has_value(); });
}

SoundServer::~SoundServer() {
  server_.terminate();
  server_.waitForFinished(eventBound);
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

QString SoundServer::microphoneTone(int hertz) {
  return QStringLiteral("module-sine-source source_name=test_microphone rate=48000 frequency=%1").arg(hertz);
}

}  // namespace tovi::test
