#include "Support/FakeScreenStream.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

namespace tovi {
namespace {

// Records the signals in order of arrival. The lambdas keep this object's address and the
// connections last as long as the stream, so it must stay in place and the stream must not signal
// after it is gone.
struct Heard {
  std::vector<CaptureError> stopped;
  std::vector<std::optional<CaptureError>> finished;

  explicit Heard(FakeScreenStream& stream) {
    QObject::connect(&stream, &ScreenStream::stopped, [this](const CaptureError& e) { stopped.push_back(e); });
    QObject::connect(&stream, &ScreenStream::finished,
                     [this](const std::optional<CaptureError>& e) { finished.push_back(e); });
  }
};

ScreenStream::Configuration configuration() {
  ScreenStream::Configuration made;
  made.source = ScreenStream::Area{Rect(0, 0, 200, 100)};
  made.size = {200, 100};
  made.outputPath = QStringLiteral("/tmp/fake.mp4");
  return made;
}

// The finished() of a stop comes as scripted: queued, on release, or never; a stream that
// never started gives none.
TEST(FakeScreenStream, FinishesAsScripted) {
  using Finish = FakeScreenStream::Finish;
  for (const Finish finish : {Finish::promptly, Finish::onRelease, Finish::never}) {
    FakeScreenStream stream;
    Heard heard(stream);
    stream.finishOutcome = finish;
    stream.finishError = CaptureError::failed(QStringLiteral("short"));
    // Too early to finish anything, but still counted, hence the two stops at the end.
    stream.stop();
    // An empty result means the start went well.
    ASSERT_FALSE(QCoro::waitFor(stream.start(configuration())));
    EXPECT_EQ(stream.starts, std::vector{configuration()});
    stream.stop();
    EXPECT_TRUE(heard.finished.empty());  // queued, never sent from within stop()
    // Called for all three outcomes: it must not bring a finish where the script says never.
    stream.releaseFinish();
    const bool comes = finish != Finish::never;
    // An expected signal ends the wait as it arrives; for never, the whole 100 ms must pass
    // without one.
    EXPECT_EQ(test::waitUntil([&] { return !heard.finished.empty(); }, comes ? test::eventBound : 100),
              comes);
    if (comes) {
      EXPECT_EQ(heard.finished, std::vector<std::optional<CaptureError>>{stream.finishError});
    }
    EXPECT_EQ(stream.stops, 2);
  }
}

TEST(FakeScreenStream, StartsAsScripted) {
  FakeScreenStream failing;
  failing.startOutcome = FakeScreenStream::Start::fails;
  EXPECT_EQ(QCoro::waitFor(failing.start(configuration())), failing.startError);

  FakeScreenStream waiting;
  Heard heard(waiting);
  waiting.startOutcome = FakeScreenStream::Start::waits;
  // The task stays open until releaseStart(), whose argument becomes its result: an error the
  // first time, none the second. The same stream can be started again after a refusal.
  auto started = waiting.start(configuration());
  EXPECT_FALSE(started.isReady());
  const CaptureError refused = CaptureError::failed(QStringLiteral("no"));
  waiting.releaseStart(refused);
  EXPECT_EQ(QCoro::waitFor(started), refused);
  auto second = waiting.start(configuration());
  waiting.releaseStart();
  EXPECT_EQ(QCoro::waitFor(second), std::nullopt);

  // An end nobody asked for is heard through stopped, not finished, and carries the error given.
  waiting.stopOnItsOwn(refused);
  ASSERT_TRUE(test::waitUntil([&] { return !heard.stopped.empty(); }));
  EXPECT_EQ(heard.stopped, std::vector{refused});
}

}  // namespace
}  // namespace tovi
