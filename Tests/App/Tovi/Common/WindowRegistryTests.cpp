/*
 * Checks that presented windows hold the application's activation policy at regular and that it
 * falls back to accessory once the last one has closed. The registry and the preferences are
 * shared by the whole process, so the fixture turns the Dock setting off and demands an empty
 * registry before each test. Closing a window untracks it immediately, while the policy follows on
 * a later turn of the event loop; tests therefore look at the policy both before and after
 * settle().
 */
#include "Tovi/Common/WindowRegistry.h"

#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/Preferences.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

using Policy = ActivationPolicy;

// Runs what was left for the next turns of the event loop.
void settle() {
  // One pass may post further work, so several are made. None of them waits: work that is not yet
  // due stays undone.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// A window that refuses to close, like an editor asking about unsaved work.
class StubbornWindow : public QWidget {
 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

class WindowRegistryTest : public ::testing::Test {
 protected:
  // The setting comes first because a true value would keep the policy regular with no window
  // open. Settling then runs updates left over from an earlier test before the starting state is
  // asserted.
  void SetUp() override {
    test::standardPreferences().setShowInDock(false);
    settle();
    ASSERT_EQ(WindowRegistry::trackedCount(), 0);
    ASSERT_EQ(WindowRegistry::activationPolicy(), Policy::accessory);
  }
  // The test's local windows are already destroyed here, so the updates they left run while the
  // setting is still off.
  void TearDown() override {
    settle();
    test::standardPreferences().setShowInDock(true);
  }
};

TEST_F(WindowRegistryTest, WindowKeepsTheApplicationRegularUntilItHasClosed) {
  QWidget history;
  WindowRegistry::present(&history);
  EXPECT_TRUE(history.isVisible());
  EXPECT_TRUE(WindowRegistry::isTracked(&history));
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::regular);
  EXPECT_TRUE(test::waitUntil([&] { return history.isActiveWindow(); }));

  history.close();
  EXPECT_FALSE(WindowRegistry::isTracked(&history));
  // Still closing: the policy follows on the next turn.
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::regular);
  settle();
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::accessory);
}

TEST_F(WindowRegistryTest, LastOfSeveralWindowsDecides) {
  QWidget editor;
  QWidget settings;
  WindowRegistry::present(&editor);
  WindowRegistry::present(&settings);
  EXPECT_EQ(WindowRegistry::trackedCount(), 2);

  editor.close();
  settle();
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::regular);
  settings.close();
  settle();
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::accessory);
}

TEST_F(WindowRegistryTest, ShowInDockSettlesThePolicyAtOnce) {
  test::standardPreferences().setShowInDock(true);
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::regular);
  test::standardPreferences().setShowInDock(false);
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::accessory);

  // Setting the value it already has settles too: here before the deferred update.
  QWidget window;
  WindowRegistry::present(&window);
  window.close();
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::regular);
  // No settle() comes before this, so the update deferred by close() is still waiting and only the
  // setter can have changed the policy.
  test::standardPreferences().setShowInDock(false);
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::accessory);
}

TEST_F(WindowRegistryTest, PresentingTwiceTracksOnceAndClosingUntracksOnce) {
  QWidget window;
  WindowRegistry::present(&window);
  WindowRegistry::present(&window);
  // A second entry for the same window would survive the single close below and keep the policy
  // regular.
  EXPECT_EQ(WindowRegistry::trackedCount(), 1);
  window.close();
  EXPECT_EQ(WindowRegistry::trackedCount(), 0);
  settle();
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::accessory);

  // A closed window presented again is tracked again.
  WindowRegistry::present(&window);
  EXPECT_TRUE(WindowRegistry::isTracked(&window));
  window.close();
}

TEST_F(WindowRegistryTest, OnlyAClosingWindowIsUntracked) {
  StubbornWindow stubborn;
  WindowRegistry::present(&stubborn);
  // The ignored event makes close() fail and leaves the window visible, so its entry has to stay.
  stubborn.close();
  settle();
  EXPECT_TRUE(stubborn.isVisible());
  EXPECT_TRUE(WindowRegistry::isTracked(&stubborn));

  // A hidden window has not closed: it stays tracked until it is closed.
  QWidget hidden;
  WindowRegistry::present(&hidden);
  hidden.hide();
  settle();
  EXPECT_TRUE(WindowRegistry::isTracked(&hidden));
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::regular);
  hidden.close();
  EXPECT_FALSE(WindowRegistry::isTracked(&hidden));
}

TEST_F(WindowRegistryTest, DestroyedWindowLeavesNoEntryBehind) {
  auto window = std::make_unique<QWidget>();
  WindowRegistry::present(window.get());
  // Deleted without a call to close(): the entry must go with the object, or the registry would
  // keep a dangling pointer.
  window.reset();
  EXPECT_EQ(WindowRegistry::trackedCount(), 0);
  settle();
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::accessory);

  QPointer<QWidget> deleteOnClose = new QWidget;
  deleteOnClose->setAttribute(Qt::WA_DeleteOnClose);
  WindowRegistry::present(deleteOnClose);
  deleteOnClose->close();
  // The entry is gone as soon as close() returns, before the deferred deletion that the QPointer
  // waits for below.
  EXPECT_EQ(WindowRegistry::trackedCount(), 0);
  EXPECT_TRUE(test::waitUntil([&] { return deleteOnClose.isNull(); }));
  EXPECT_EQ(WindowRegistry::activationPolicy(), Policy::accessory);

  // Null is accepted and adds no entry.
  WindowRegistry::present(nullptr);
  EXPECT_EQ(WindowRegistry::trackedCount(), 0);
}

}  // namespace
}  // namespace tovi
