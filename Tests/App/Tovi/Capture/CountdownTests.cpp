/*
 * Follows a countdown from its first number to the moment its caller resumes, checking the
 * numbers, sounds, timing, place and look of the panel. Countdown::run returns a task; while it
 * runs, Countdown::panel() gives the panel, whose model holds the number. Most tests put a manual
 * clock in place before starting the task and then advance it by hand, so that they can look just
 * before and just after a second ends. The sound player is shared state, which HeardSounds takes
 * over for the length of a test.
 */
#include "Tovi/Capture/Countdown.h"

#include "Platform/Async.h"
#include "Platform/SystemSound.h"
#include "Tovi/Capture/CountdownModel.h"
#include "Tovi/Capture/CountdownView.h"

#include "Support/ChildRun.h"
#include "Support/ReferencePicture.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

namespace tovi {
namespace {

using namespace std::chrono_literals;

// Hears the sounds that would be played.
class HeardSounds {
 public:
  HeardSounds() {
    SystemSound::setPlayer([this](const QString& name) { names.push_back(name); });
  }
  // The player holds a pointer to this object, so it has to be taken out before the list of names
  // goes.
  ~HeardSounds() { SystemSound::setPlayer({}); }
  std::vector<QString> names;
};

// The numbers the panel showed, in order.
void shown(std::vector<int>& log) {
  // The current number is logged by hand because the signal reports later changes only: a
  // countdown from 3 logs 3 here, then 2 and 1. The panel is the context of the connection, which
  // therefore ends with it; the log has to live at least that long.
  if (CountdownView* panel = Countdown::panel()) {
    log.push_back(panel->model()->value());
    QObject::connect(panel->model(), &CountdownModel::valueChanged, panel,
                     [&log](int v) { log.push_back(v); });
  }
}

// Differs from QRect::center(), which works from the last pixel inside: for a width of 150 from 0
// that gives 74, and this gives 75.
QPoint centreOf(const QRect& r) { return r.topLeft() + QPoint(r.width() / 2, r.height() / 2); }

// Without an X server nothing is drawn again where the panel was: the countdown returns
// the moment its panel goes (what it waits for on X is CountdownOnX11's).
TEST(Countdown, ShowsEachNumberForASecondThenLeavesAndReturns) {
  Async::ManualClock clock;
  HeardSounds sounds;
  std::vector<int> values;
  const Async::TimePoint start = clock.now();

  auto task = Countdown::run(3);
  // A QPointer turns null when its object is destroyed, so the check at the end can tell a deleted
  // panel from one that is merely hidden.
  QPointer<CountdownView> panel = Countdown::panel();
  ASSERT_NE(panel, nullptr);
  shown(values);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->size(), QSize(150, 150));
  // The added pixel makes up for QRect::center() rounding down on a panel of even size.
  EXPECT_EQ(panel->geometry().center() + QPoint(1, 1),
            centreOf(QGuiApplication::primaryScreen()->geometry()));
  EXPECT_TRUE(panel->windowFlags().testFlags(Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                                             Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint));
  // The first sound comes with the first number, before the clock has moved.
  EXPECT_EQ(sounds.names, std::vector<QString>{"Tink"});

  clock.advance(999ms);
  EXPECT_EQ(values, std::vector<int>{3});
  clock.advance(1ms);
  EXPECT_EQ(values, (std::vector<int>{3, 2}));
  EXPECT_EQ(sounds.names.size(), 2u);
  clock.advance(1s);
  EXPECT_EQ(values, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(sounds.names.size(), 3u);
  // One panel serves all the numbers; it is not made anew for each.
  ASSERT_EQ(Countdown::panel(), panel);

  // After the last second the panel goes, and the caller resumes.
  clock.advance(999ms);
  // At 2999 ms the 1 is still up. The end at 3000 ms brings neither a 0 nor a fourth sound.
  EXPECT_FALSE(task.isReady());
  clock.advance(1ms);
  EXPECT_EQ(Countdown::panel(), nullptr);
  EXPECT_EQ(panel, nullptr);
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(clock.now() - start, 3000ms);
  EXPECT_EQ(values, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(sounds.names.size(), 3u);
}

TEST(Countdown, FewerThanOneSecondShowsNothing) {
  Async::ManualClock clock;
  HeardSounds sounds;
  // The smallest int is tried too, as counting down from it would overflow.
  for (const int seconds : {0, -1, std::numeric_limits<int>::min()}) {
    auto task = Countdown::run(seconds);
    EXPECT_TRUE(task.isReady()) << seconds;
    EXPECT_EQ(Countdown::panel(), nullptr);
  }
  EXPECT_TRUE(sounds.names.empty());
  EXPECT_EQ(clock.pending(), 0u);
}

TEST(Countdown, OneSecondShowsOneAndTakesOneSecond) {
  Async::ManualClock clock;
  HeardSounds sounds;
  std::vector<int> values;
  auto task = Countdown::run(1);
  shown(values);
  clock.advance(999ms);
  EXPECT_FALSE(task.isReady());
  EXPECT_NE(Countdown::panel(), nullptr);
  clock.advance(1ms);
  EXPECT_TRUE(task.isReady());
  EXPECT_EQ(Countdown::panel(), nullptr);
  EXPECT_EQ(values, std::vector<int>{1});
  EXPECT_EQ(sounds.names.size(), 1u);
}

TEST(Countdown, AStopRunsTheRemainingNumbersThroughAndEndsIt) {
  Async::ManualClock clock;
  HeardSounds sounds;
  std::vector<int> values;
  std::stop_source stop;
  auto task = Countdown::run(5, stop.get_token());
  QPointer<CountdownView> panel = Countdown::panel();
  shown(values);
  clock.advance(1s);
  // The clock stands at one second and is not advanced again, so 3, 2 and 1 can only come from the
  // stop. Each still changes the model and plays its sound.
  stop.request_stop();
  ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
  EXPECT_EQ(values, (std::vector<int>{5, 4, 3, 2, 1}));
  EXPECT_EQ(sounds.names.size(), 5u);
  EXPECT_EQ(panel, nullptr);
  EXPECT_EQ(Countdown::panel(), nullptr);
}

TEST(Countdown, TheLaterOfTwoCountdownsOwnsThePanelAccessor) {
  Async::ManualClock clock;
  HeardSounds sounds;
  auto first = Countdown::run(1);
  clock.advance(500ms);
  auto second = Countdown::run(2);
  CountdownView* secondPanel = Countdown::panel();
  ASSERT_NE(secondPanel, nullptr);
  EXPECT_EQ(secondPanel->model()->value(), 2);
  // The clock is now at 1100 ms: the first countdown ended at 1000, while the second, begun at
  // 500, runs until 2500. The end of the first must not clear the accessor that the second has
  // taken over.
  clock.advance(600ms);  // the first one's panel leaves
  EXPECT_EQ(Countdown::panel(), secondPanel);
  clock.advance(2s);
  EXPECT_TRUE(first.isReady());
  EXPECT_TRUE(second.isReady());
  EXPECT_EQ(Countdown::panel(), nullptr);
}

// No manual clock here, so this takes a real second. Only the lower bound is checked, because a
// busy machine may resume the task late.
TEST(Countdown, RunsOnTheSteadyClock) {
  HeardSounds sounds;
  const auto start = std::chrono::steady_clock::now();
  auto task = Countdown::run(1);
  ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
  EXPECT_EQ(Countdown::panel(), nullptr);
  EXPECT_EQ(sounds.names.size(), 1u);
}

TEST(Countdown, AppearsOnTheDisplayUnderThePointer) {
  // The screens are fixed by the -platform argument when the program starts, so the test runs
  // itself again in a child process that has two displays.
  if (!test::inChild())
    return test::runInChild(
        {QStringLiteral("-platform"), test::offscreenScreens(QStringLiteral("two-displays"))}, {});
  Async::ManualClock clock;
  HeardSounds sounds;
  // The last point is right of the left display and below the right one, whose rows end at 799.
  for (const QPoint pointer : {QPoint(1500, 700), QPoint(10, 10), QPoint(1500, 850)}) {
    QCursor::setPos(pointer);
    auto task = Countdown::run(1);
    ASSERT_NE(Countdown::panel(), nullptr);
    // Right: 1280 x 800 from x 1440; Left (also under no screen): 1440 x 900.
    const QPoint expected = pointer == QPoint(1500, 700) ? QPoint(2080, 400) : QPoint(720, 450);
    // Half of the 150-pixel panel is taken off the centre: 2080 - 75 = 2005 across and 400 - 75 =
    // 325 down on the right display.
    EXPECT_EQ(Countdown::panel()->geometry().topLeft(), expected - QPoint(75, 75));
    clock.advance(2s);
    EXPECT_TRUE(task.isReady());
  }
}

TEST(Countdown, DrawsWhiteDigitsOnARoundedTranslucentSquare) {
  Async::ManualClock clock;
  HeardSounds sounds;
  auto task = Countdown::run(3);
  ASSERT_NE(Countdown::panel(), nullptr);
  const QImage image = Countdown::panel()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_TRUE(test::matchesReferencePicture(image, QStringLiteral("countdown-panel")));
  // The grabbed image is a copy, so the countdown can end before its pixels are read.
  clock.advance(4s);
  ASSERT_TRUE(task.isReady());

  ASSERT_EQ(image.size(), QSize(150, 150) * image.devicePixelRatio());
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // outside the rounded corner
  EXPECT_EQ(qAlpha(image.pixel(149, 149)), 0);
  // Halfway down the left side, clear of the rounded corners and of the digit.
  const QRgb plain = image.pixel(10, 75);  // the square's own colour
  // An alpha of 158 out of 255 is about 62 percent opaque; the margin of 2 allows for rounding.
  EXPECT_NEAR(qAlpha(plain), 158, 2);
  EXPECT_EQ(qRed(plain), 0);
  // Only opaque, nearly white pixels in the middle count, which leaves out the translucent square
  // and the blended edges of the digit.
  int white = 0;
  for (int y = 30; y < 120; ++y)
    for (int x = 40; x < 110; ++x)
      if (QColor::fromRgba(image.pixel(x, y)).lightness() > 240 && qAlpha(image.pixel(x, y)) == 255) ++white;
  EXPECT_GT(white, 300);  // the "3"
}

}  // namespace
}  // namespace tovi
