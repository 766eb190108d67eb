// Onboarding on the offscreen platform: the model's steps and finish over a scratch store
// and stand-ins for the desktop, the one window of the controller, and what each page
// shows.
#include "Tovi/Onboarding/OnboardingController.h"

#include "Platform/DefaultsStore.h"
#include "Support/FakeOnboardingDesktop.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/LoginItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Icons/Brand.h"
#include "Tovi/Onboarding/OnboardingModel.h"
#include "Tovi/Onboarding/OnboardingSettings.h"
#include "Tovi/Onboarding/OnboardingView.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/Widgets/Keycap.h"
#include "Tovi/Widgets/KeycapsView.h"
#include "Tovi/Widgets/ToggleSwitch.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovi {
namespace {

using Step = OnboardingStep;

using FakeDesktop = test::FakeOnboardingDesktop;

// How often a signal of a model fired.
class Spy {
 public:
  // Takes the address of a signal with whatever arguments it has; the slot ignores them, since
  // only the number of emissions matters.
  template <typename Signal>
  Spy(OnboardingModel* model, Signal signal) {
    QObject::connect(model, signal, &context_, [this] { ++count_; });
  }
  int size() const { return count_; }

 private:
  // The receiver of the connection. It dies with the spy, which ends the connection, so a model
  // that outlives its spy does not count into a dead object.
  QObject context_;
  int count_ = 0;
};

// The widget drawn at its size.
QImage rendered(QWidget& widget) {
  // Laid out anew first, as the window is before it paints.
  QCoreApplication::processEvents();
  return widget.grab().toImage();
}

// The caps' labels, a space between them.
QString keysOf(const KeycapsView& view) {
  QStringList keys;
  for (const Keycap* cap : view.caps()) keys << cap->label();
  return keys.join(QLatin1Char(' '));
}

// Null when there is no window or the window has no such view, so callers assert the result before
// using it.
OnboardingView* viewOf(QDialog* window) { return window ? window->findChild<OnboardingView*>() : nullptr; }

// Closes the window as the window manager's close button does, and lets it go.
void closeWindow() {
  // Turns null by itself once the dialog is deleted, which is what the last check here reads.
  QPointer<QDialog> window = OnboardingController::window();
  ASSERT_TRUE(window);
  window->close();
  // The dialog is deleted through a deferred delete, which waits for an event loop the test does
  // not return to. Sending these events by hand carries it out now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(window) << "the closed window is deleted";
}

// Counts top-level widgets that hold an onboarding view, hidden ones too, so a window that was
// only hidden and not deleted would still be found. Each comparison adds 0 or 1.
int onboardingWindows() {
  int count = 0;
  for (const QWidget* w : QApplication::topLevelWidgets()) count += w->findChild<OnboardingView*>() != nullptr;
  return count;
}

TEST(OnboardingStep, RawValuesAreThePagesOrderAndNothingElse) {
  EXPECT_EQ(OnboardingController::step(0), Step::welcome);
  EXPECT_EQ(OnboardingController::step(1), Step::permission);
  EXPECT_EQ(OnboardingController::step(2), Step::shortcuts);
  // A number outside the pages gives no step instead of the nearest one; -1 and 3 lie just beyond
  // either end.
  for (const int raw : {-1, 3, 100}) EXPECT_EQ(OnboardingController::step(raw), std::nullopt) << raw;
}

TEST(OnboardingModel, NextAndBackWalkThePagesAndBackStopsAtWelcome) {
  struct Case {
    Step from;
    Step afterBack;
    std::optional<Step> afterNext;  // none: finished
  };
  const Case cases[] = {
      {Step::welcome, Step::welcome, Step::permission},
      {Step::permission, Step::welcome, Step::shortcuts},
      {Step::shortcuts, Step::permission, std::nullopt},
  };
  for (const Case& c : cases) {
    // A new store for each case, so onboardingDone() tells what this case did and not an earlier
    // one.
    test::ScratchPreferences prefs;
    const auto settings = PreferenceViews::onboarding(*prefs);
    FakeDesktop desktop;
    desktop.granted = false;  // going on never waits for the permission
    // Back and next each get a model of their own, so both start from the same page.
    OnboardingModel back(c.from, *settings, desktop);
    Spy backChanges(&back, &OnboardingModel::stepChanged);
    back.back();
    EXPECT_EQ(back.step(), c.afterBack) << int(c.from);
    // Going back from the first page changes nothing, and so must not signal a change either.
    EXPECT_EQ(backChanges.size(), c.afterBack == c.from ? 0 : 1) << int(c.from);

    OnboardingModel next(c.from, *settings, desktop);
    Spy finished(&next, &OnboardingModel::finished);
    next.next();
    if (c.afterNext) {
      EXPECT_EQ(next.step(), *c.afterNext);
      EXPECT_EQ(finished.size(), 0);
      EXPECT_FALSE(prefs->onboardingDone());
    } else {
      // Finishing is no page of its own: the step stays at shortcuts while the signal and the
      // stored flag tell that it is over.
      EXPECT_EQ(next.step(), c.from);
      EXPECT_EQ(finished.size(), 1);
      EXPECT_TRUE(prefs->onboardingDone());
    }
  }
}

TEST(OnboardingModel, FinishStoresTheChoiceBeforeApplyingItAndANoIsStoredAsNo) {
  test::ScratchPreferences prefs;
  const auto settings = PreferenceViews::onboarding(*prefs);
  FakeDesktop desktop;
  OnboardingModel model(Step::shortcuts, *settings, desktop);
  Spy finished(&model, &OnboardingModel::finished);
  bool doneWhenApplied = false;
  std::optional<bool> storedWhenApplied;
  // Runs inside the fake's apply call and notes what the store holds at that moment. The order
  // being checked is: store both values, apply the keys, add the login item, then signal finished.
  desktop.duringApply = [&] {
    doneWhenApplied = prefs->onboardingDone();
    storedWhenApplied = prefs->useStandardKeysStored();
    EXPECT_EQ(finished.size(), 0) << "the window closes last";
  };
  model.setStandardKeys(false);
  model.finish();
  EXPECT_TRUE(doneWhenApplied);
  // The optional has to hold false. If nothing had been stored it would be empty, and an empty
  // optional does not equal false.
  EXPECT_EQ(storedWhenApplied, false);
  EXPECT_EQ(desktop.calls, (QStringList{"apply off", "login item on"})) << "the keys are given back";
  EXPECT_EQ(finished.size(), 1);
  // In the store itself: false, not absent.
  EXPECT_EQ(prefs.store()->get<bool>(QStringLiteral("useStandardKeys")), false);
  EXPECT_EQ(prefs.store()->get<bool>(QStringLiteral("onboardingDone")), true);
}

TEST(OnboardingModel, FinishAddsALoginItemOnlyWhenAskedAndNotThereAndNeverRemovesOne) {
  struct Case {
    const char* name;
    bool launchAtLogin;
    bool enabledBefore;
    QStringList calls;
    bool enabledAfter;
  };
  // The login item is touched in just one of the four combinations: wanted and not there yet. With
  // the box off an existing item stays, since onboarding would otherwise undo a choice made
  // elsewhere. The keys are applied in all four.
  const Case cases[] = {
      {"already enabled", true, true, {"apply on"}, true},
      {"not enabled", true, false, {"apply on", "login item on"}, true},
      {"off, an item there", false, true, {"apply on"}, true},
      {"off, none there", false, false, {"apply on"}, false},
  };
  for (const Case& c : cases) {
    test::ScratchPreferences prefs;
    const auto settings = PreferenceViews::onboarding(*prefs);
    FakeDesktop desktop;
    desktop.loginItem = c.enabledBefore;
    OnboardingModel model(Step::shortcuts, *settings, desktop);
    model.setLaunchAtLogin(c.launchAtLogin);
    // On the last page next() finishes, so this takes the same path as the button in the window.
    model.next();
    EXPECT_EQ(desktop.calls, c.calls) << c.name;
    EXPECT_EQ(desktop.loginItem, c.enabledAfter) << c.name;
    // The choice was never touched, yet it is stored as an explicit yes and no longer left absent.
    EXPECT_EQ(prefs->useStandardKeysStored(), true) << c.name;
  }
}

TEST(OnboardingModel, ALoginItemThatCannotBeWrittenDoesNotKeepOnboardingFromFinishing) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  // Redirects the autostart folder to the temporary directory, so that the real LoginItem used
  // below cannot touch the login items of whoever runs the test. The old value is put back at the
  // end.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  {
    // A file where the autostart folder would go.
    QFile blocker(config.filePath(QStringLiteral("autostart")));
    // The file is closed at the end of the block but stays on disk, and no folder of the same name
    // can be made while it is there.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  test::ScratchPreferences prefs;
  const auto settings = PreferenceViews::onboarding(*prefs);
  // The desktop's own login item.
  struct : FakeDesktop {
    // Only the login item is real here; applying the keys still goes to the fake.
    bool loginItemEnabled() override { return LoginItem::enabled(); }
    void setLoginItem(bool on) override { LoginItem::set(on); }
  } desktop;
  OnboardingModel model(Step::shortcuts, *settings, desktop);
  Spy finished(&model, &OnboardingModel::finished);
  model.next();
  // The failure to write stays without effect on the rest: onboarding is stored as done and the
  // signal comes, while no login item exists afterwards.
  EXPECT_EQ(finished.size(), 1);
  EXPECT_TRUE(prefs->onboardingDone());
  EXPECT_FALSE(LoginItem::enabled());
  qputenv("XDG_CONFIG_HOME", saved);
}

TEST(OnboardingModel, SettersSignalOnlyRealChanges) {
  test::ScratchPreferences prefs;
  const auto settings = PreferenceViews::onboarding(*prefs);
  FakeDesktop desktop;
  OnboardingModel model(Step::welcome, *settings, desktop);
  Spy step(&model, &OnboardingModel::stepChanged);
  Spy login(&model, &OnboardingModel::launchAtLoginChanged);
  Spy keys(&model, &OnboardingModel::standardKeysChanged);
  // The model starts at the given step with login on and, as nothing is stored, the standard keys
  // on. These three calls therefore set what is already there.
  model.setStep(Step::welcome);
  model.setLaunchAtLogin(true);
  model.setStandardKeys(true);
  // Counts cannot be negative, so a sum of zero means that none of the three fired.
  EXPECT_EQ(step.size() + login.size() + keys.size(), 0);
  model.setStep(Step::shortcuts);
  model.setLaunchAtLogin(false);
  model.setStandardKeys(false);
  EXPECT_EQ(step.size(), 1);
  EXPECT_EQ(login.size(), 1);
  EXPECT_EQ(keys.size(), 1);
  EXPECT_TRUE(desktop.calls.isEmpty()) << "nothing takes effect before finishing";
}

TEST(OnboardingModel, ThePermissionActionsGoToTheDesktopAndLeaveTheModelAlone) {
  struct Case {
    bool granted;
    void (OnboardingModel::*action)();
    QStringList calls;
    // Whether the desktop has settings of the permission to open.
    bool settings = true;
  };
  // Asking for the permission opens the settings only while it is missing, whereas opening the
  // settings does so even when it is granted. Where the desktop has no such settings, neither call
  // reaches it.
  const Case cases[] = {
      {false, &OnboardingModel::requestPermission, {"open settings"}},
      {true, &OnboardingModel::requestPermission, {}},
      {true, &OnboardingModel::openPermissionSettings, {"open settings"}},
      {false, &OnboardingModel::relaunch, {"relaunch"}},
      {false, &OnboardingModel::requestPermission, {}, false},
      {false, &OnboardingModel::openPermissionSettings, {}, false},
  };
  for (const Case& c : cases) {
    test::ScratchPreferences prefs;
    const auto settings = PreferenceViews::onboarding(*prefs);
    FakeDesktop desktop;
    desktop.granted = c.granted;
    desktop.permissionSettings = c.settings;
    OnboardingModel model(Step::permission, *settings, desktop);
    EXPECT_EQ(model.hasPermissionSettings(), c.settings);
    Spy granted(&model, &OnboardingModel::grantedChanged);
    (model.*c.action)();
    EXPECT_EQ(desktop.calls, c.calls);
    EXPECT_EQ(model.granted(), c.granted);
    EXPECT_EQ(model.step(), Step::permission);
    // The action only asks. The fake's answer stays as it was, so there is no change to signal.
    EXPECT_EQ(granted.size(), 0);
  }
}

TEST(OnboardingModel, ChoicesStartWithLoginOnAndTheStoredKeysChoice) {
  struct Case {
    std::optional<bool> stored;
    bool standardKeys;
  };
  // Nothing stored counts as yes; only a stored false starts the choice at off.
  for (const Case& c : {Case{std::nullopt, true}, Case{true, true}, Case{false, false}}) {
    test::ScratchPreferences prefs;
    const auto settings = PreferenceViews::onboarding(*prefs);
    // Stored before the model is made, because the starting choice is what is being checked.
    prefs->setUseStandardKeysStored(c.stored);
    FakeDesktop desktop;
    OnboardingModel model(Step::welcome, *settings, desktop);
    EXPECT_TRUE(model.launchAtLogin());
    EXPECT_EQ(model.standardKeys(), c.standardKeys);
  }
}

class OnboardingWindow : public ::testing::Test {
 protected:
  // The controller keeps its window outside the fixture, and that window goes on using settings_
  // and desktop_. It has to be closed before those are destroyed, or it would also be found open
  // by the next test.
  void TearDown() override {
    if (OnboardingController::window()) closeWindow();
  }
  test::ScratchPreferences prefs_;
  std::unique_ptr<OnboardingSettings> settings_ = PreferenceViews::onboarding(*prefs_);
  FakeDesktop desktop_;
};

TEST_F(OnboardingWindow, ShowingAgainMovesTheOneWindowOnlyWhenTheStepDiffers) {
  OnboardingController::show(Step::shortcuts, *settings_, desktop_);
  QPointer<QDialog> window = OnboardingController::window();
  ASSERT_TRUE(window);
  OnboardingModel* model = OnboardingController::model();
  ASSERT_TRUE(model);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Pictavo"));
  EXPECT_EQ(window->size(), QSize(620, 580));
  // Equal minimum and maximum sizes are how Qt fixes a window's size.
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
  EXPECT_TRUE(window->isVisible());

  // Connected after the first show, so that it counts just the changes made by showing again.
  Spy changes(model, &OnboardingModel::stepChanged);
  OnboardingController::show(Step::permission, *settings_, desktop_);
  EXPECT_EQ(model->step(), Step::permission) << "jumps back";
  EXPECT_EQ(changes.size(), 1);
  OnboardingController::show(Step::permission, *settings_, desktop_);
  EXPECT_EQ(changes.size(), 1) << "the same step is not set again";
  EXPECT_EQ(OnboardingController::window(), window.data());
  EXPECT_EQ(OnboardingController::model(), model);
  EXPECT_EQ(onboardingWindows(), 1);
  // Pages are indexed by the step's raw value, and permission is 1.
  EXPECT_EQ(viewOf(window)->currentPage(), viewOf(window)->page(1));
  // The title stays, whatever the page.
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Pictavo"));
}

TEST_F(OnboardingWindow, ClosingStoresNothingStopsThePollAndForgetsBoth) {
  OnboardingController::show(Step::welcome, *settings_, desktop_);
  QPointer<OnboardingModel> model = OnboardingController::model();
  ASSERT_TRUE(model);
  EXPECT_TRUE(model->isPolling());
  // Two changes to the model that must leave no trace, neither in the store nor in the window
  // opened later.
  model->setStandardKeys(false);
  model->setStep(Step::shortcuts);
  std::optional<bool> pollingAfterClose;
  // Read during the dialog's finished signal, because the model is deleted together with the
  // window and cannot be asked once closeWindow() returns.
  QObject::connect(OnboardingController::window(), &QDialog::finished, model,
                   [&] { pollingAfterClose = model->isPolling(); });
  closeWindow();
  EXPECT_EQ(pollingAfterClose, false);
  EXPECT_EQ(OnboardingController::window(), nullptr);
  EXPECT_EQ(OnboardingController::model(), nullptr);
  EXPECT_FALSE(model) << "the model went with its window";
  EXPECT_EQ(onboardingWindows(), 0);
  // Looks for the value itself: the key must be absent, and not stored as false, so that closing
  // does not count as an answer.
  EXPECT_FALSE(prefs_.store()->value(QStringLiteral("onboardingDone")).has_value());
  EXPECT_FALSE(prefs_.store()->value(QStringLiteral("useStandardKeys")).has_value());
  EXPECT_TRUE(desktop_.calls.isEmpty());

  // A later window starts over: nothing of the closed one carries over.
  OnboardingController::show(Step::welcome, *settings_, desktop_);
  ASSERT_TRUE(OnboardingController::model());
  EXPECT_TRUE(OnboardingController::model()->launchAtLogin());
  EXPECT_TRUE(OnboardingController::model()->standardKeys());
  EXPECT_EQ(OnboardingController::model()->step(), Step::welcome);
}

TEST_F(OnboardingWindow, FinishingClosesTheWindow) {
  OnboardingController::show(Step::shortcuts, *settings_, desktop_);
  QPointer<QDialog> window = OnboardingController::window();
  ASSERT_TRUE(window);
  viewOf(window)->primaryButton()->click();
  // The controller forgets the window at once, while the dialog is deleted later; hence the
  // pointer is checked only after the deferred deletes have run.
  EXPECT_EQ(OnboardingController::window(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(window);
  EXPECT_TRUE(prefs_->onboardingDone());
  EXPECT_EQ(desktop_.calls, (QStringList{"apply on", "login item on"}));
}

// X11 asks no permission to see the screen: the page says so, and where the desktop has no
// settings of the permission there is no button that would open them.
TEST_F(OnboardingWindow, ThePermissionPageSaysX11AsksNoneAndOffersNoSettingsWhereThereAreNone) {
  // Both are set before the window is shown, so the page is built for a desktop without settings
  // and without the permission.
  desktop_.granted = false;
  desktop_.permissionSettings = false;
  OnboardingController::show(Step::permission, *settings_, desktop_);
  OnboardingView* view = viewOf(OnboardingController::window());
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->allowButton()->isVisible());
  EXPECT_TRUE(view->reopenButton()->isVisible());
  EXPECT_FALSE(view->openSettingsButton()->isVisible());
  QStringList texts;
  // Searches the current page only, so the text cannot be found on a page that is not showing.
  for (const QLabel* label : view->currentPage()->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("X11 asks no permission to see the screen: Pictavo may from the start. "
                                            "Pictavo looks only when you take a capture or record, and nothing "
                                            "leaves this computer.")))
      << texts.join(u'\n').toStdString();
  // The button is still offered, but with no settings to open the click must not reach the
  // desktop.
  view->allowButton()->click();
  EXPECT_TRUE(desktop_.calls.isEmpty());
}

TEST_F(OnboardingWindow, APermissionGrantedWhileOpenSwapsTheButtonsForTheAllowedLabel) {
  desktop_.granted = false;
  OnboardingController::show(Step::permission, *settings_, desktop_);
  OnboardingView* view = viewOf(OnboardingController::window());
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->permissionButtons()->isVisible());
  EXPECT_TRUE(view->openSettingsButton()->isVisible());
  EXPECT_FALSE(view->allowedLabel()->isVisible());
  EXPECT_TRUE(
      test::matchesReferencePicture(rendered(*view), QStringLiteral("onboarding-permission-not-granted")));

  // Changed behind the model's back with the window open. Nothing tells the model, which finds out
  // by polling, so the test waits for the label.
  desktop_.granted = true;
  EXPECT_TRUE(test::waitUntil([&] { return view->allowedLabel()->isVisible(); }));
  EXPECT_FALSE(view->permissionButtons()->isVisible());
  // The allowed label is a container with labels inside it, and the last of them carries the text.
  EXPECT_TRUE(view->allowedLabel()->findChildren<QLabel*>().last()->text() ==
              QStringLiteral("Screen Recording is allowed"));
}

// The three pages as a person judged them, with the screen-recording permission there as
// X11 always has it and the standard keys on.
TEST_F(OnboardingWindow, ThePagesLookAsTheirPictures) {
  // The icon the launch gives the application.
  QApplication::setWindowIcon(Brand::applicationIcon());
  OnboardingController::show(Step::welcome, *settings_, desktop_);
  OnboardingView* view = viewOf(OnboardingController::window());
  ASSERT_TRUE(view);
  for (const auto& [step, name] : {std::pair{Step::welcome, "onboarding-welcome"},
                                   std::pair{Step::permission, "onboarding-permission"},
                                   std::pair{Step::shortcuts, "onboarding-shortcuts"}}) {
    // Moves the open window through the model instead of opening it anew for each page.
    OnboardingController::model()->setStep(step);
    EXPECT_TRUE(test::matchesReferencePicture(rendered(*view), QString::fromLatin1(name)));
  }
  // The icon belongs to the whole application, so it is taken away again before other tests draw
  // their windows.
  QApplication::setWindowIcon(QIcon());
}

TEST_F(OnboardingWindow, TheBottomBarPerStep) {
  struct Case {
    Step step;
    bool back;
    QString primary;
    const char* page;
  };
  // There is nothing to go back to on the first page, and only the last page names its button
  // after finishing.
  const Case cases[] = {
      {Step::welcome, false, "Continue", "onboarding-welcome"},
      {Step::permission, true, "Continue", "onboarding-permission"},
      {Step::shortcuts, true, "Start Using Pictavo", "onboarding-shortcuts"},
  };
  OnboardingController::show(Step::welcome, *settings_, desktop_);
  OnboardingView* view = viewOf(OnboardingController::window());
  ASSERT_TRUE(view);
  for (const Case& c : cases) {
    OnboardingController::model()->setStep(c.step);
    EXPECT_EQ(view->backButton()->isVisible(), c.back) << c.page;
    EXPECT_EQ(view->primaryButton()->text(), c.primary) << c.page;
    // The default button of a dialog is the one that Enter presses.
    EXPECT_TRUE(view->primaryButton()->isDefault());
    EXPECT_EQ(view->currentPage(), view->page(int(c.step)));
  }
  // On the permission page without the permission, going on is still offered.
  view->backButton()->click();
  // The loop ended on the shortcuts page, so one step back leads to permission.
  EXPECT_EQ(OnboardingController::model()->step(), Step::permission);
  EXPECT_TRUE(view->primaryButton()->isEnabled());
}

TEST_F(OnboardingWindow, TheStandardKeysSwitchChangesTheTextAndAllSixRows) {
  OnboardingController::show(Step::shortcuts, *settings_, desktop_);
  OnboardingView* view = viewOf(OnboardingController::window());
  ASSERT_TRUE(view);
  // Reads the caps anew on each call, so the same function gives the rows before and after the
  // switch.
  const auto rows = [&] {
    QStringList keys;
    for (const KeycapsView* caps : view->shortcutCaps()) keys << keysOf(*caps);
    return keys;
  };
  ASSERT_TRUE(view->standardKeysSwitch()->isChecked());
  // The first four rows depend on the switch and gain Alt when it is off; the last two, T and R,
  // have the same keys either way.
  EXPECT_EQ(rows(), (QStringList{"Ctrl Shift 4", "Ctrl Shift 3", "Ctrl Shift 5", "Ctrl Shift 6",
                                 "Ctrl Alt Shift T", "Ctrl Alt Shift R"}));
  EXPECT_EQ(view->standardKeysText()->text(),
            QStringLiteral("Pictavo takes Ctrl+Shift+3, Ctrl+Shift+4 and Ctrl+Shift+5. Turn this off any time in "
                           "Settings to give them back."));

  // A click on the switch has to reach the model. Further down the model is set instead and the
  // switch has to follow, which covers both directions.
  view->standardKeysSwitch()->click();
  EXPECT_FALSE(OnboardingController::model()->standardKeys());
  EXPECT_EQ(rows(), (QStringList{"Ctrl Alt Shift 4", "Ctrl Alt Shift 3", "Ctrl Alt Shift 5", "Ctrl Alt Shift 6",
                                 "Ctrl Alt Shift T", "Ctrl Alt Shift R"}));
  EXPECT_EQ(view->standardKeysText()->text(),
            QStringLiteral("Pictavo uses its own keys and leaves Ctrl+Shift+3, Ctrl+Shift+4 and Ctrl+Shift+5 to "
                           "other programs."));
  EXPECT_TRUE(
      test::matchesReferencePicture(rendered(*view), QStringLiteral("onboarding-shortcuts-own-keys")));

  // The login box is the model's choice, both ways.
  EXPECT_TRUE(view->launchAtLoginBox()->isChecked());
  view->launchAtLoginBox()->click();
  EXPECT_FALSE(OnboardingController::model()->launchAtLogin());
  OnboardingController::model()->setStandardKeys(true);
  EXPECT_TRUE(view->standardKeysSwitch()->isChecked());
  EXPECT_EQ(rows().first(), QStringLiteral("Ctrl Shift 4"));
  EXPECT_TRUE(desktop_.calls.isEmpty()) << "nothing takes effect before finishing";
}

TEST_F(OnboardingWindow, TheRowsShowTheBuiltInKeysNotRecordedOnes) {
  // Key code 0 is the letter a, so a row showing the recorded combo would read Ctrl Shift A. The
  // page presents the keys being offered, and so keeps Ctrl Shift 4.
  prefs_->setCombo(KeyCombo{/*keyCode*/ 0, KeyCombo::command | KeyCombo::shift}, HotkeyAction::captureArea);
  OnboardingController::show(Step::shortcuts, *settings_, desktop_);
  OnboardingView* view = viewOf(OnboardingController::window());
  ASSERT_TRUE(view);
  EXPECT_EQ(keysOf(*view->shortcutCaps().first()), QStringLiteral("Ctrl Shift 4"));
}

}  // namespace
}  // namespace tovi
