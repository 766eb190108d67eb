#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tovi::test {

// A sound server of the test's own, in the test's runtime folder, with one silent output
// ("test_output", the default) and the further `modules` loaded ("name arguments", one
// each): a tone played into the output, a tone as a microphone.
class SoundServer {
 public:
  explicit SoundServer(const QStringList& modules = {});
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool running() const { return running_; }
  // The server's address for PULSE_SERVER, which a child process with a runtime folder of
  // its own needs.
  static QString address();
  // The streams playing into the outputs now; -1 without an answer.
  static int streams();
  // pactl's output for `arguments`, none when it fails.
  static std::optional<QByteArray> pactl(const QStringList& arguments);

  // module-sine playing a tone of `hertz` into the output: the system's sound.
  static QString playedTone(int hertz);
  // The modules of a microphone, "test_microphone", that hears a tone of `hertz`.
  static QStringList microphoneTone(int hertz);

 private:
  bool listenToEverySource();

  QProcess server_;
  std::vector<std::unique_ptr<QProcess>> listeners_;
  bool running_ = false;
};

}  // namespace tovi::test
