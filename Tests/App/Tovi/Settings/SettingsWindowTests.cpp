// The settings window: its pages and sidebar, the one-window rule, the page last shown
// surviving a close, and the reset with its confirmation.
#include "Tovi/Settings/SettingsWindowController.h"

#include "SettingsTestSupport.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeShortcutsDesktop.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Application.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/StandardKeys.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/Settings/GeneralPane.h"
#include "Tovi/Settings/SettingsModel.h"
#include "Tovi/Settings/SettingsPage.h"
#include "Tovi/Settings/SettingsView.h"
#include "Tovi/Settings/ToggleRow.h"
#include "Tovi/Widgets/RowIcon.h"
#include "Tovi/Widgets/ToggleSwitch.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace tovi {
namespace {

using Tab = SettingsTab;

TEST(SettingsTab, RawValuesTitlesAndOrder) {
  using Mark = RowIcon::Mark;
  struct Case {
    Tab tab;
    const char* raw;
    const char* title;
    Mark icon;
  };
  // The order counts: it is compared with allCases, and clickRow uses a tab's number as its row in
  // the sidebar.
  const Case cases[] = {
      {Tab::general, "general", "General", Mark::symbol},
      {Tab::saving, "saving", "Saving", Mark::glyph},
      {Tab::thumbnails, "thumbnails", "Thumbnails", Mark::glyph},
      {Tab::capture, "capture", "Capture", Mark::glyph},
      {Tab::recording, "recording", "Recording", Mark::glyph},
      {Tab::shortcuts, "shortcuts", "Shortcuts", Mark::symbol},
      {Tab::history, "history", "History", Mark::glyph},
      {Tab::about, "about", "About", Mark::symbol},
  };
  // Parent of the icons made in the loop, which it deletes with itself.
  QWidget sidebar;
  const std::vector<Tab> all = allCases<Tab>();
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(cases[i].raw);
    EXPECT_EQ(all[i], cases[i].tab);
    EXPECT_EQ(rawValue(cases[i].tab), QLatin1String(cases[i].raw));
    EXPECT_EQ(fromRawValue<Tab>(QString::fromLatin1(cases[i].raw)), cases[i].tab);
    EXPECT_EQ(title(cases[i].tab), QLatin1String(cases[i].title));
    EXPECT_EQ(makeIcon(cases[i].tab, &sidebar)->mark(), cases[i].icon);
  }
  // Raw values match exactly: another case, an empty string or a leading space gives no tab, and
  // nothing is trimmed or guessed.
  for (const char* unknown : {"General", "", "appearance", " about"}) {
    EXPECT_EQ(fromRawValue<Tab>(QString::fromLatin1(unknown)), std::nullopt) << unknown;
  }
}

TEST(SettingsModel, AnnouncesOnlyChanges) {
  SettingsModel model;
  EXPECT_EQ(model.tab(), Tab::general);
  std::vector<Tab> announced;
  QObject::connect(&model, &SettingsModel::tabChanged, [&](Tab tab) { announced.push_back(tab); });
  // The model starts on General, so this call is silent, and so is the second one for History.
  // Four calls make two announcements.
  model.setTab(Tab::general);
  model.setTab(Tab::history);
  model.setTab(Tab::history);
  model.setTab(Tab::about);
  EXPECT_EQ(announced, (std::vector{Tab::history, Tab::about}));
}

// A press and release at a point of a widget.
void clickAt(QWidget& widget, QPoint point) {
  // Sent directly and handled before returning. Unlike test::click it takes a point, which picking
  // a row in a list needs.
  const QPointF global = widget.mapToGlobal(QPointF(point));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &release);
}

// The shared window over scratch preferences, with pages that say which tab they show
// and count how often one was built.
class SettingsWindow : public ::testing::Test {
 protected:
  // The window and the model are reached through static calls and outlast a test, so each one
  // starts with no window and on General. Without this a test would open on the page the one
  // before left.
  void SetUp() override {
    closeWindow();
    SettingsWindowController::model().setTab(Tab::general);
  }
  // Runs before the fixture's members are destroyed. The window holds pointers to the preferences
  // and the keys and a page factory that captures `this`, so it has to be gone by then.
  void TearDown() override { closeWindow(); }

  // Closing only schedules the deletion, and no event loop runs here to carry it out, so the
  // deferred deletes are delivered by hand. The QPointer turning null proves that the window is
  // really gone and not just hidden.
  static void closeWindow() {
    if (QPointer<QWidget> window = SettingsWindowController::window()) {
      window->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      ASSERT_TRUE(window.isNull());
    }
    EXPECT_EQ(SettingsWindowController::window(), nullptr);
  }

  SettingsView::Services services() {
    SettingsView::Services s;
    s.preferences = &*prefs;
    // Called by the view for each page it needs, so `pagesBuilt` tells a page built again from one
    // that was kept.
    s.page = [this](Tab tab) {
      ++pagesBuilt;
      // The General page is the real one, its login item a stand-in.
      QWidget* page = tab == Tab::general ? new GeneralPane(*prefs, {[] { return false; }, [](bool) {}})
                                          : new SettingsPage(title(tab), QString());
      // The raw value serves as the page's name, which shownPage() reads back.
      page->setObjectName(rawValue(tab));
      return page;
    };
    s.standardKeys = &keys;
    return s;
  }

  void show(std::optional<Tab> tab) { SettingsWindowController::show(tab, services()); }

  SettingsView& view() const {
    auto* view = qobject_cast<SettingsView*>(SettingsWindowController::window());
    EXPECT_NE(view, nullptr);
    return *view;
  }
  // The tab the window's page shows.
  QString shownPage() const { return view().page()->objectName(); }
  // Exactly one row may be selected. With none or several this gives "(none)", which is no tab's
  // raw value, so the comparison in the test fails.
  QString selectedRow() const {
    const QList<QListWidgetItem*> selected = view().sidebar()->selectedItems();
    return selected.size() == 1 ? selected.first()->data(Qt::UserRole).toString() : QStringLiteral("(none)");
  }
  void clickRow(Tab tab) const {
    QListWidget& list = *view().sidebar();
    // An item view takes its mouse events through the viewport, and visualItemRect is in the
    // viewport's coordinates, so the click goes there and not to the list itself.
    clickAt(*list.viewport(), list.visualItemRect(list.item(int(tab))).center());
  }

  // A snapshot taken inside the callback of `keys`. Reading the preferences after the reset could
  // not show in which order things were stored and announced.
  struct Applied {
    bool on;
    std::optional<bool> standardKeysStored;
    bool afterEditor;
  };

  // The order of these members matters: `keys` refers to the preferences, the desktop and the
  // notifier, and its callback fills `applied`, so it is declared after them and destroyed before
  // them.
  test::ScratchPreferences prefs;
  int pagesBuilt = 0;
  std::vector<Applied> applied;
  test::FakeShortcutsDesktop desktop;
  test::FakeNotifier notifier;
  // What the preferences hold once the keys are taken over: the reset comes first.
  StandardKeys keys{
      desktop, *prefs.store(), notifier, [this] {
        applied.push_back({keys.isTakenOver(), prefs->useStandardKeysStored(), prefs->afterEditor()});
      }};
};

TEST_F(SettingsWindow, OpensOnTheLastPageShown) {
  show(std::nullopt);
  QWidget* first = SettingsWindowController::window();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Pictavo Settings"));
  EXPECT_EQ(first->size(), QSize(860, 640));
  EXPECT_TRUE(WindowRegistry::isTracked(first));
  EXPECT_EQ(shownPage(), QStringLiteral("general"));
  // One row for each of the eight tabs.
  EXPECT_EQ(view().sidebar()->count(), 8);

  clickRow(Tab::history);
  EXPECT_EQ(SettingsWindowController::model().tab(), Tab::history);
  EXPECT_EQ(shownPage(), QStringLiteral("history"));
  closeWindow();

  // No tab is asked for, so the page comes from the model, which kept History while the window was
  // gone.
  show(std::nullopt);
  EXPECT_EQ(shownPage(), QStringLiteral("history"));
  EXPECT_EQ(selectedRow(), QStringLiteral("history"));
}

TEST_F(SettingsWindow, AShowWhileOpenSwitchesTheSameWindow) {
  show(Tab::saving);
  QPointer<QWidget> window = SettingsWindowController::window();
  // A size and a place other than those it opens with, so that a second show which resized or
  // moved the window would be noticed.
  window->resize(900, 700);
  window->move(40, 30);
  const int tracked = WindowRegistry::trackedCount();

  show(Tab::about);
  EXPECT_EQ(SettingsWindowController::window(), window.data());
  // The same count as before: the second show must not register the window again.
  EXPECT_EQ(WindowRegistry::trackedCount(), tracked);
  EXPECT_EQ(shownPage(), QStringLiteral("about"));
  EXPECT_EQ(selectedRow(), QStringLiteral("about"));
  EXPECT_EQ(window->size(), QSize(900, 700));
  EXPECT_EQ(window->pos(), QPoint(40, 30));
}

TEST_F(SettingsWindow, EveryPageIsBuiltAfreshAndTheSelectionNeverEmpties) {
  show(Tab::thumbnails);
  QPointer<QWidget> before = view().page();
  const int built = pagesBuilt;
  clickRow(Tab::capture);
  clickRow(Tab::thumbnails);
  // Going back to Thumbnails builds it a second time, so two clicks make two pages and none is
  // kept for reuse.
  EXPECT_EQ(pagesBuilt, built + 2);
  // The test delivers no deferred deletes here, so the old page must be gone by the time the
  // clicks return.
  EXPECT_TRUE(before.isNull());
  EXPECT_EQ(shownPage(), QStringLiteral("thumbnails"));

  // Below the last row: nothing there to select.
  QListWidget& list = *view().sidebar();
  const QRect last = list.visualItemRect(list.item(list.count() - 1));
  // Makes sure there is empty space 20 px below the last row; otherwise the click would miss the
  // viewport and prove nothing.
  ASSERT_LT(last.bottom() + 20, list.viewport()->height());
  clickAt(*list.viewport(), QPoint(last.center().x(), last.bottom() + 20));
  // A click into nothing and a clearing from code are both undone: the row stays selected and no
  // page is built for it.
  list.clearSelection();
  EXPECT_EQ(selectedRow(), QStringLiteral("thumbnails"));
  EXPECT_EQ(shownPage(), QStringLiteral("thumbnails"));
  EXPECT_EQ(pagesBuilt, built + 2);
}

TEST_F(SettingsWindow, RefusesToShrinkBelowItsMinimum) {
  show(std::nullopt);
  QWidget* window = SettingsWindowController::window();
  // Both sides are held at the minimum: 500 by 300 becomes 760 by 520. Growing is not limited at
  // 1200 by 900.
  window->resize(500, 300);
  EXPECT_EQ(window->size(), QSize(760, 520));
  window->resize(1200, 900);
  EXPECT_EQ(window->size(), QSize(1200, 900));
}

// There is no check for the stale reveals themselves. They could only do harm while waitUntil
// below runs events, so reaching the end is the result.
TEST_F(SettingsWindow, NoRevealFiresIntoAPageThatIsGone) {
  show(Tab::general);
  auto* general = qobject_cast<GeneralPane*>(view().page());
  ASSERT_NE(general, nullptr);
  test::hover(*general->rows().front(), true);
  // Another page at once, while the General row's reveal is waiting.
  clickRow(Tab::saving);
  clickRow(Tab::general);
  // The first General page went with the switch to Saving, so the pointer is fetched again before
  // use.
  general = qobject_cast<GeneralPane*>(view().page());
  ASSERT_NE(general, nullptr);
  test::hover(*general->rows()[1], true);
  // Then the window closed while this one's is waiting too.
  closeWindow();

  // A row that lives and was hovered after both: once it reveals, theirs would have fired.
  GeneralPane witness(*prefs, {[] { return false; }, [](bool) {}});
  witness.resize(650, 640);
  witness.show();
  test::hover(*witness.rows().front(), true);
  EXPECT_TRUE(test::waitUntil([&] { return witness.rows().front()->isDetailShown(); }));
}

// X11 has no dock to show the icon in: the page offers no switch, and the kept setting still
// settles the activation policy.
TEST_F(SettingsWindow, TheDockIconStaysWhileTheWindowIsOpen) {
  // Makes the activation policy follow these preferences, so it has to come before the settings
  // are changed below.
  Application::followSettings(*prefs);
  show(Tab::general);
  EXPECT_EQ(WindowRegistry::activationPolicy(), ActivationPolicy::regular);
  for (const QLabel* label : view().page()->findChildren<QLabel*>())
    EXPECT_FALSE(label->text().contains(QStringLiteral("Dock"))) << label->text().toStdString();
  // With the Dock setting off, the open window alone still keeps the policy regular. Closing it
  // lets the policy drop to accessory, and turning the setting on brings regular back with no
  // window at all.
  prefs->setShowInDock(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(WindowRegistry::activationPolicy(), ActivationPolicy::regular);
  closeWindow();
  EXPECT_TRUE(
      test::waitUntil([] { return WindowRegistry::activationPolicy() == ActivationPolicy::accessory; }));
  prefs->setShowInDock(true);
  EXPECT_EQ(WindowRegistry::activationPolicy(), ActivationPolicy::regular);
}

// Clicks the confirmation's button of `role`.
void answer(QMessageBox& box, QMessageBox::ButtonRole role) {
  // Buttons are found by role, so their wording can change freely. FAIL() returns from the
  // function, which is why this one returns nothing.
  for (QAbstractButton* button : box.buttons()) {
    if (box.buttonRole(button) == role) {
      button->click();
      return;
    }
  }
  FAIL() << "no button of role " << int(role);
}

TEST_F(SettingsWindow, CancellingTheResetChangesNothing) {
  // Values set on purpose before the reset, so that one which went through despite the cancel
  // would show.
  prefs->setHistoryDays(365);
  prefs->setFileCounter(12);
  prefs->setAfterEditor(true);
  prefs->setUseStandardKeysStored(false);
  show(std::nullopt);

  view().resetButton()->click();
  // The click returns while the box is still open, so the box does not block and the test can
  // answer it. The QPointer then shows that it is deleted.
  QPointer<QMessageBox> box = view().resetConfirmation();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(), QStringLiteral("Reset every setting to its default?"));
  EXPECT_EQ(box->informativeText(),
            QStringLiteral("Shortcuts, saving, thumbnails, recording and the editor go back "
                           "to how Pictavo comes. Your history and saved files stay."));
  answer(*box, QMessageBox::RejectRole);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(box.isNull());

  EXPECT_TRUE(prefs->afterEditor());
  // The stored value is optional: this demands a stored false and would fail if the value had been
  // cleared.
  EXPECT_EQ(prefs->useStandardKeysStored(), false);
  EXPECT_EQ(prefs->historyDays(), 365);
  EXPECT_EQ(prefs->fileCounter(), 12);
  EXPECT_TRUE(applied.empty());
  EXPECT_NE(SettingsWindowController::window(), nullptr);
}

TEST_F(SettingsWindow, TheResetKeepsHistoryCounterAndOnboardingAndTakesTheKeys) {
  prefs->setHistoryDays(365);
  prefs->setFileCounter(12);
  prefs->setOnboardingDone(true);
  prefs->setAfterEditor(true);
  prefs->setQuickAccessAutoClose(0);
  prefs->setUseStandardKeysStored(false);
  show(Tab::thumbnails);

  // The second round resets what is already at its defaults: the box must open anew and the keys
  // must be announced again, so `applied` holds one entry and then two.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    view().resetButton()->click();
    ASSERT_TRUE(view().resetConfirmation());
    answer(*view().resetConfirmation(), QMessageBox::DestructiveRole);
    // The answered box is only due for deletion; without this step the view could still report it
    // as open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view().resetConfirmation(), nullptr);

    EXPECT_FALSE(prefs->afterEditor());
    EXPECT_EQ(prefs->quickAccessAutoClose(), 7);
    EXPECT_EQ(prefs->useStandardKeysStored(), true);
    EXPECT_EQ(prefs->historyDays(), 365);
    EXPECT_EQ(prefs->fileCounter(), 12);
    EXPECT_TRUE(prefs->onboardingDone());
    ASSERT_EQ(applied.size(), std::size_t(round + 1));
    EXPECT_TRUE(applied.back().on);
    // When the callback ran, the stored choice was already true and the editor setting already
    // back to off, so the defaults are in place before the keys are taken over.
    EXPECT_EQ(applied.back().standardKeysStored, true);
    EXPECT_FALSE(applied.back().afterEditor);
  }
  // The reset changes settings, not the place in the window: the page shown stays Thumbnails.
  EXPECT_EQ(shownPage(), QStringLiteral("thumbnails"));
}

}  // namespace
}  // namespace tovi
