// The global command table: which hot keys are registered under which ids, what each
// command sets going in the capture coordinator, and the launch's take-over decision.
#include "Tovi/CommandTable.h"

#include "Platform/Async.h"
#include "Support/FakeCaptureActions.h"
#include "Support/FakeHotkeyBackend.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeShortcutsDesktop.h"
#include "Support/LogCapture.h"
#include "Support/ScratchPreferences.h"
#include "Support/SettingsPrograms.h"
#include "Tovi/Capture/CaptureCoordinator.h"
#include "Tovi/Capture/CaptureSettings.h"
#include "Tovi/Capture/Recorder.h"
#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/StandardKeys.h"
#include "Tovi/PreferenceViews.h"
#include "ToviKit/Model/RawValue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <map>

namespace tovi {
namespace {

// The test is the coordinator's screen, follow-up and recorder: one display, whose
// captures finish at once, writing what they reach to the log.
class CommandTableTest : public ::testing::Test,
                         public CaptureCoordinator::Screen,
                         public CaptureCoordinator::FollowUp,
                         public Recorder {
 protected:
  // Builds from the bottom up: the backend goes into the hot-key center, then the services are
  // filled in, and the coordinator comes last because it takes them over by move.
  void SetUp() override {
    auto owned = std::make_unique<FakeHotkeyBackend>();
    // No combination starts out as held by another program; a test that wants a refusal sets this
    // itself.
    owned->taken.reset();
    // Ownership moves to the center on the next line, so this plain pointer is taken first. It
    // stays valid only as long as center_ lives, and it lets tests read the held keys and press
    // them.
    backend_ = owned.get();
    center_ = std::make_unique<HotkeyCenter>(std::move(owned));
    center_->install();
    CaptureCoordinator::Services s;
    s.settings = settings_.get();
    s.makeSelection = [this](SelectionPurpose purpose, const CaptureCoordinator::FrozenImages&, bool,
                             bool windowMode, CaptureCoordinator::Completion completion) {
      // Indexed by the numeric value of SelectionPurpose, so the order here has to follow that
      // enum. A value beyond the five names would read past the array.
      static const char* names[] = {"screenshot", "text", "allInOne", "record", "scroll"};
      log << QStringLiteral("select %1 window=%2").arg(names[static_cast<int>(purpose)]).arg(windowMode);
      struct Immediate : CaptureCoordinator::Selection {
        CaptureCoordinator::Completion completion;
        // The selection answers from inside begin(), with no user step. Display 1 is the id that
        // content() and displayUnderMouse() also report, so the coordinator can find it.
        void begin() override { completion(SelectionOutcome::FullScreen{1, SelectionAction::capture()}); }
        void finish(const SelectionOutcome&) override {}
      };
      auto selection = std::make_unique<Immediate>();
      selection->completion = std::move(completion);
      return std::unique_ptr<CaptureCoordinator::Selection>(std::move(selection));
    };
    // A countdown ends at once whatever its length, so no command waits for one.
    s.countdown = [](int) -> QCoro::Task<> { co_return; };
    // The fixture is passed three times because it plays three parts: screen, follow-up and
    // recorder.
    coordinator_ =
        std::make_unique<CaptureCoordinator>(std::move(s), *this, *this, *this, actions_, notifier);
  }
  // Drops the coordinator while the fixture it calls back into, with its log and notifier, is
  // still whole.
  void TearDown() override { coordinator_.reset(); }

  bool screenAccessGranted() override { return true; }
  void showPermissionOnboarding() override { log << QStringLiteral("onboarding"); }
  QCoro::Task<Result<ShareableContent, CaptureError>> content() override {
    ShareableContent content;
    // One display of 100 by 100 at scale 1, which agrees with the 100 by 100 pixel image from
    // grab() and the 1.0 from pixelScale().
    content.displays = {{1, QStringLiteral("A"), {0, 0, 100, 100}, {0, 0, 100, 100}, 1}};
    co_return content;
  }
  QCoro::Task<Result<QImage, CaptureError>> grab(Display, std::optional<Rect>, ScreenGrabber::Options,
                                                 const ShareableContent*) override {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    co_return image;
  }
  std::uint32_t displayUnderMouse() override { return 1; }
  double pixelScale(std::uint32_t) override { return 1.0; }
  bool liveScreenShowsThrough() override { return true; }
  std::optional<QString> frontAppName() override { return std::nullopt; }

  CaptureCoordinator::Item makeItem(CaptureKind, const QImage&, double,
                                    const std::optional<QString>&) override {
    return CaptureCoordinator::Item{};
  }
  // No command captures a window, reads text, scrolls or records: the selection takes the
  // whole display.
  QCoro::Task<Result<CaptureCoordinator::Item, CaptureError>> windowItem(ShareableWindow,
                                                                         std::optional<QString>) override {
    co_return CaptureCoordinator::Item{};
  }
  QCoro::Task<> recognizeText(QImage) override { co_return; }
  // The log line is how a test sees a capture end. Only the clipboard flag goes into it; the item
  // and the first flag are dropped.
  void deliver(const CaptureCoordinator::Item&, bool, bool clipboardOnly) override {
    log << QStringLiteral("deliver clipboard=%1").arg(clipboardOnly);
  }
  void startScrolling(const Display&, const Rect&, const ShareableContent&,
                      const std::optional<QString>&) override {}
  bool isActive() const override { return false; }
  void start(const RecordTarget&, bool) override {}
  void stop() override {}

  // Lets a pressed command run to its end: five rounds of event handling, each followed by 50 ms
  // on the manual clock, 250 ms in all. No real time is waited for.
  void settle() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      clock.advance(std::chrono::milliseconds(50));
    }
  }

  // Builds the id-to-keys map a scheme should lead to. Ids are the action's place in allCases,
  // counted from 1.
  std::map<std::uint32_t, KeyCombo> expected(std::optional<KeyCombo> (*scheme)(HotkeyAction)) {
    std::map<std::uint32_t, KeyCombo> combos;
    std::uint32_t id = 0;
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
      // Counted before the scheme is asked, so an action without keys still uses up its id. With
      // the own scheme ids 11 and 12 are simply absent, and no later action would slide into their
      // place.
      ++id;
      if (const auto combo = scheme(action)) combos[id] = *combo;
    }
    return combos;
  }

  // Makes a fresh table on each call. Its handlers reach into the coordinator and this fixture, so
  // they must not be run after TearDown. History is not a coordinator command here, so its
  // callback just writes a log line.
  HotkeyCommands table() {
    return CommandTable::actions(*coordinator_, [this] { log << QStringLiteral("history"); });
  }

  // Member order matters from here on: the clock is built first and destroyed last, settings_ is
  // made from prefs_, and notifier takes the address of log. Moving one above what it uses would
  // hand it an object that is not built yet.
  Async::ManualClock clock;
  test::ScratchPreferences prefs_;
  std::unique_ptr<CaptureSettings> settings_ = PreferenceViews::capture(*prefs_);
  // Not owned; center_ owns it.
  FakeHotkeyBackend* backend_ = nullptr;
  std::unique_ptr<HotkeyCenter> center_;
  test::FakeCaptureActions actions_;
  QStringList log;
  test::FakeNotifier notifier{&log};
  std::unique_ptr<CaptureCoordinator> coordinator_;
};

TEST_F(CommandTableTest, StandardKeysRegisterAllTwelveCommands) {
  // Never chosen counts as on.
  CommandTable::registerHotkeys(*center_, *prefs_, table());
  EXPECT_EQ(backend_->held, expected(standardCombo));
  EXPECT_EQ(backend_->held.size(), 12u);
  // Fixed ids are checked besides the whole map, because expected() numbers by enum order. If the
  // enum were reordered, both sides of the map comparison could shift together, and these lines
  // would show it.
  EXPECT_EQ(backend_->held.at(1), KeyCombo::systemArea);
  EXPECT_EQ(backend_->held.at(2), KeyCombo::systemScreen);
  EXPECT_EQ(backend_->held.at(11), KeyCombo::systemScreenCopy);
  EXPECT_EQ(backend_->held.at(12), KeyCombo::systemAreaCopy);
}

TEST_F(CommandTableTest, OwnSchemeLeavesTheClipboardCommandsWithoutKeys) {
  // An explicit false selects the program's own scheme; leaving the choice unset does not.
  prefs_->setUseStandardKeysStored(false);
  CommandTable::registerHotkeys(*center_, *prefs_, table());
  EXPECT_EQ(backend_->held, expected(defaultCombo));
  // Ten of the twelve actions have keys in this scheme; the two without are ids 11 and 12, the
  // clipboard commands.
  EXPECT_EQ(backend_->held.size(), 10u);
  EXPECT_EQ(backend_->held.at(1), KeyCombo::area);
  EXPECT_FALSE(backend_->held.count(11) || backend_->held.count(12));
}

TEST_F(CommandTableTest, SwitchedOffRefusedAndRepeatedRegistrations) {
  // An empty combination switches the command off. captureWindow has id 3, the id erased from the
  // expected map below.
  prefs_->setCombo(std::nullopt, HotkeyAction::captureWindow);
  // Makes the backend refuse the keys of id 2 as if another program held them.
  backend_->taken = KeyCombo::systemScreen;
  {
    test::LogCapture logged;
    // Cleared so that the comparison sees only what this one registration logs.
    test::LogCapture::lines().clear();
    CommandTable::registerHotkeys(*center_, *prefs_, table());
    // The refused keys are named once; the switched-off command is not refused.
    EXPECT_EQ(test::LogCapture::lines(),
              QStringList{QStringLiteral("Pictavo: %1 cannot be registered: another program holds it")
                              .arg(KeyCombo::systemScreen.displayString())});
  }
  auto want = expected(standardCombo);
  want.erase(3);
  want.erase(2);
  EXPECT_EQ(backend_->held, want);

  // Again after the desktop let go of the combination: one registration per command.
  backend_->taken.reset();
  // Registered twice in a row on purpose: the second call has to replace the first, not add to it.
  // A map of held keys could not show a doubled id, so the list from registeredIds() is compared
  // as well. Id 2 is back, while id 3 stays out because its command is still switched off.
  CommandTable::registerHotkeys(*center_, *prefs_, table());
  CommandTable::registerHotkeys(*center_, *prefs_, table());
  want[2] = KeyCombo::systemScreen;
  EXPECT_EQ(backend_->held, want);
  EXPECT_EQ(center_->registeredIds(), (std::vector<std::uint32_t>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// Each hot key, pressed, sets its command going; the clipboard commands mark only their own capture.
TEST_F(CommandTableTest, EachHotKeyRunsItsCommand) {
  CommandTable::registerHotkeys(*center_, *prefs_, table());
  // Order matters: each clipboard command comes right before its plain twin, so "clipboard=0" in
  // the second row proves that the mark did not carry over to the next capture. The two screen
  // commands log no "select" line because they take the display without a selection, and history
  // never reaches the coordinator.
  const std::vector<std::pair<HotkeyAction, QStringList>> cases{
      {HotkeyAction::captureAreaToClipboard, {"select screenshot window=0", "deliver clipboard=1"}},
      {HotkeyAction::captureArea, {"select screenshot window=0", "deliver clipboard=0"}},
      {HotkeyAction::captureScreenToClipboard, {"deliver clipboard=1"}},
      {HotkeyAction::captureScreen, {"deliver clipboard=0"}},
      {HotkeyAction::captureWindow, {"select screenshot window=1", "deliver clipboard=0"}},
      {HotkeyAction::allInOne, {"select allInOne window=0", "deliver clipboard=0"}},
      {HotkeyAction::repeatArea, {"select screenshot window=0", "deliver clipboard=0"}},
      {HotkeyAction::captureText, {"select text window=0", "deliver clipboard=0"}},
      {HotkeyAction::scrolling, {"select scroll window=0", "deliver clipboard=0"}},
      {HotkeyAction::recordGIF, {"select record window=0", "deliver clipboard=0"}},
      {HotkeyAction::recordVideo, {"select record window=0", "deliver clipboard=0"}},
      {HotkeyAction::openHistory, {"history"}},
  };
  for (const auto& [action, want] : cases) {
    SCOPED_TRACE(rawValue(action).toStdString());
    log.clear();
    // The registered id is the enum value plus one, the same numbering as in expected(): the
    // action with value 0 is pressed as id 1.
    backend_->press(static_cast<std::uint32_t>(action) + 1);
    settle();
    EXPECT_EQ(log, want);
    // The capture must be over before the next row, or the next key would be pressed while this
    // one is still running.
    EXPECT_FALSE(coordinator_->isRunning());
    // The two recording commands share the "record" selection and differ in the format they store.
    // GIF runs first, so the video row also proves that a stored gif is changed to mp4.
    if (action == HotkeyAction::recordGIF || action == HotkeyAction::recordVideo) {
      EXPECT_EQ(prefs_->recordFormat(),
                action == HotkeyAction::recordGIF ? VideoFormat::gif : VideoFormat::mp4);
    }
  }
}

// One launch: the choice, onboarding and desktop state going in, then the toasts, counts and
// stored choice expected to come out.
struct TakeOverCase {
  const char* name;
  std::optional<bool> choice;
  bool onboardingDone;
  // Whether the desktop can switch its shortcuts off, and whether they are taken over
  // already, with 30 back in force.
  bool desktopObeys;
  bool takenOver;
  QStringList told;
  // The settings writes, the shortcuts switched off live and the hot-key registrations
  // of the launch.
  int writes;
  int switchedOff;
  int registrations;
  // An unset choice becomes true once the launch has acted on it, and stays unset while onboarding
  // is open.
  std::optional<bool> choiceAfter;
};

TEST_F(CommandTableTest, TakeOverAtLaunch) {
  const QString announced =
      "toast Pictavo now takes screenshots with Ctrl+Shift+3, Ctrl+Shift+4 and Ctrl+Shift+5 | The system's "
      "screenshot keys are off while this is on. Change it in Settings › Shortcuts. | keyboard | 6";
  const QString byHand =
      "toast Turn off the system's screenshot shortcuts | In your desktop's keyboard settings, switch them "
      "off; Pictavo then takes Ctrl+Shift+3, Ctrl+Shift+4 and Ctrl+Shift+5. | keyboard | 6";
  // When the desktop refuses, no shortcut is switched off live, so the toast asks the user to do
  // it and the keys are registered once. When the keys are already taken over, only shortcut 30,
  // which came back, is switched off again, with no new write. The row with false must stay last,
  // because the check after the loop reads the choice it leaves in the store.
  const std::vector<TakeOverCase> cases{
      {"never chosen, onboarded, taken over", std::nullopt, true, true, false, {announced}, 1, 6, 0, true},
      {"never chosen, onboarded, refused", std::nullopt, true, false, false, {byHand}, 2, 0, 1, true},
      {"never chosen, onboarding open", std::nullopt, false, true, false, {}, 0, 0, 0, std::nullopt},
      {"on, not taken over", true, true, false, false, {}, 1, 0, 0, true},
      {"on, taken over", true, false, true, true, {}, 0, 1, 0, true},
      {"off", false, true, true, false, {}, 0, 0, 0, false},
  };
  test::LogCapture failures;
  test::SettingsPrograms programs;
  for (const TakeOverCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The desktop, the notifier and the store behind StandardKeys are new for each row, so counts
    // start at zero and no backup reaches the next row. prefs_ is shared, which is why both of its
    // values are set in every row.
    test::ScratchPreferences scratch;
    test::FakeShortcutsDesktop desktop;
    QStringList told;
    test::FakeNotifier launchNotifier(&told);
    int registrations = 0;
    StandardKeys keys(desktop, *scratch.store(), launchNotifier, [&] { ++registrations; });
    // The earlier take-over runs before canSet is assigned, while the desktop is still in its
    // starting state. Writes and sets are then cleared so only the launch is counted. The toasts
    // and registrations are not cleared, so this set-up must cause none.
    if (c.takenOver) {
      ASSERT_TRUE(keys.takeOver());
      desktop.live[30] = true;
      desktop.writes = 0;
      desktop.sets.clear();
    }
    desktop.canSet = c.desktopObeys;
    prefs_->setUseStandardKeysStored(c.choice);
    prefs_->setOnboardingDone(c.onboardingDone);

    CommandTable::takeStandardKeysIfNeeded(*prefs_, keys, launchNotifier);
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(desktop.writes, c.writes);
    // Each entry pairs a shortcut's id with its new state, so counting false gives the shortcuts
    // switched off and leaves out those switched on.
    EXPECT_EQ(std::ranges::count(desktop.sets, false, &std::pair<qint64, bool>::second), c.switchedOff);
    EXPECT_EQ(registrations, c.registrations);
    EXPECT_EQ(keys.isTakenOver(), c.writes > 0 || c.takenOver) << "a take-over keeps its backup";
    EXPECT_EQ(prefs_->useStandardKeysStored(), c.choiceAfter);
  }
  // Written through: the next launch sees the choice and shows no toast.
  EXPECT_EQ(Preferences(prefs_.store()).useStandardKeysStored(), std::optional<bool>(false));
}

}  // namespace
}  // namespace tovi
