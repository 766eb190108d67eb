// What a thumbnail offers and shows, read from its widgets and its pure parts without
// painting: button titles and the More menu by capture, the badges at rest and under the
// pointer, and the share of the countdown its bar shows.
#include "Tovi/QuickAccess/ThumbnailView.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/QuickAccess/DragSourceView.h"
#include "Tovi/QuickAccess/QuickAccessSettings.h"
#include "Tovi/QuickAccess/ThumbnailControls.h"
#include "Tovi/QuickAccess/ThumbnailModel.h"

#include "Support/FakeApplicationWindows.h"
#include "Support/FakeCaptureActions.h"
#include "Support/FakeHistorySink.h"
#include "Support/FakeRecordingResults.h"
#include "Support/ScratchPreferences.h"
#include "ThumbnailTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QToolButton>

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Item = std::shared_ptr<CaptureItem>;

// Titles in order, separators as "-".
QStringList titles(const QMenu& menu) {
  QStringList titles;
  for (const QAction* action : menu.actions()) titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return titles;
}

// Holds everything a model needs and builds a model with its view on request. The order of the
// members matters: they are constructed from top to bottom and destroyed in reverse, so the
// settings find their preferences, the fakes find the log, and the view goes before the model it
// points to.
class ThumbnailViewTest : public ::testing::Test {
 protected:
  // The view of a thumbnail of `item`, with no panel around it.
  ThumbnailView& view(const Item& item) {
    // Each call replaces the model and the view, so a reference kept from an earlier call dangles.
    // Loops over cases therefore fetch both anew for every case.
    model_ = std::make_unique<ThumbnailModel>(item, test::loggingServices(*settings_, log_), actions_,
                                              notifier_, history_, recordings_, windows_);
    view_ = std::make_unique<ThumbnailView>(model_.get());
    // No panel sets a size here, so the view gets the 240 x 160 that the end-to-end test expects
    // of a thumbnail on the screen.
    view_->resize(240, 160);
    return *view_;
  }
  // Valid only after view() has been called; until then there is no model to dereference.
  ThumbnailModel& model() { return *model_; }

 private:
  test::ScratchPreferences prefs_;
  std::unique_ptr<QuickAccessSettings> settings_ = PreferenceViews::quickAccess(*prefs_);
  QStringList log_;
  test::FakeCaptureActions actions_{&log_};
  test::LoggingNotifier notifier_{log_};
  test::FakeHistorySink history_{&log_};
  test::FakeRecordingResults recordings_{&log_};
  test::FakeApplicationWindows windows_{&log_};
  std::unique_ptr<ThumbnailModel> model_;
  std::unique_ptr<ThumbnailView> view_;
};

// Checks each case twice against the same expected menu: through the widgets of a built view, then
// through ThumbnailControls::of, which needs neither. A difference between the two results shows
// whether the rule or the view's use of it has changed.
TEST_F(ThumbnailViewTest, ButtonsAndMenuFollowTheCapture) {
  const QStringList videoMenu{QStringLiteral("Save As…"), QStringLiteral("Make a GIF"),
                              QStringLiteral("Compact for Messengers"), QStringLiteral("Show in History"),
                              QStringLiteral("-"), QStringLiteral("Delete")};
  // A GIF capture's own GIF is what a conversion would replace: no "Make a GIF" for it.
  const QStringList gifMenu{QStringLiteral("Save As…"), QStringLiteral("Compact for Messengers"),
                            QStringLiteral("Show in History"), QStringLiteral("-"), QStringLiteral("Delete")};
  const QStringList stillMenu{QStringLiteral("Save As…"), QStringLiteral("Copy Text"),
                              QStringLiteral("Hide Sensitive Data"), QStringLiteral("Show in History"),
                              QStringLiteral("-"), QStringLiteral("Delete")};
  struct Case {
    const char* name;
    Item item;
    bool saved;
    QStringList buttons;
    QStringList menu;
  };
  // Every case has its own capture, so marking one as saved cannot leak into the next. Saving
  // changes only the second button, from "Save" to "Show in Folder"; the menu stays the same.
  const std::vector<Case> cases{
      {"still", test::still(400, 300), false,
       {"Copy", "Save", "Edit", "Pin to Screen", "More"}, stillMenu},
      {"saved still", test::still(400, 300), true,
       {"Copy", "Show in Folder", "Edit", "Pin to Screen", "More"}, stillMenu},
      {"recording", test::recording(12, QStringLiteral("/tmp/a.mp4")), false,
       {"Copy", "Save", "Trim", "Pin to Screen", "More"}, videoMenu},
      {"saved recording", test::recording(12, QStringLiteral("/tmp/a.mp4")), true,
       {"Copy", "Show in Folder", "Trim", "Pin to Screen", "More"}, videoMenu},
      {"GIF capture", test::recording(12, QStringLiteral("/tmp/a.mp4"), true), false,
       {"Copy", "Save", "Trim", "Pin to Screen", "More"}, gifMenu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before view() so that the view is built from a capture already saved. The case is const,
    // but the capture it points to is not.
    if (c.saved) c.item->savedURL = QStringLiteral("/tmp/saved.png");
    const ThumbnailView& shown = view(c.item);
    QStringList tooltips;
    // Collected in the order of the bar, so the comparison also fails when buttons swap places.
    for (const QToolButton* button : shown.barButtons()) tooltips << button->toolTip();
    EXPECT_EQ(tooltips, c.buttons);
    EXPECT_EQ(titles(*shown.moreMenu()), c.menu);
    EXPECT_EQ(shown.closeButton()->toolTip(), QStringLiteral("Close"));

    // The same from the capture alone.
    const ThumbnailControls controls = ThumbnailControls::of(c.item->isVideo(), c.item->kind, c.saved);
    QStringList menu;
    // An entry without an action stands for a separator and becomes "-", as in titles(), which
    // lets one expected list serve both checks.
    for (const auto& item : controls.menu) menu << (item.action ? item.title : QStringLiteral("-"));
    EXPECT_EQ(menu, c.menu);
  }
}

// The event is sent straight to the drag source, so no real pointer is involved. `at` is in that
// widget's coordinates and the menu's position in global ones, hence the mapping on both sides.
TEST_F(ThumbnailViewTest, ARightClickOnThePictureOpensTheMoreMenuThere) {
  ThumbnailView& shown = view(test::still(400, 300));
  shown.show();
  const QPoint at(60, 50);
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, shown.dragSource()->mapToGlobal(at));
  // sendEvent() returns once the handler has run, so the menu can be checked at once. A handler
  // that blocked until the menu closed would never reach the checks.
  QApplication::sendEvent(shown.dragSource(), &click);
  ASSERT_TRUE(shown.moreMenu()->isVisible());
  EXPECT_EQ(shown.moreMenu()->pos(), shown.dragSource()->mapToGlobal(at));
  EXPECT_EQ(titles(*shown.moreMenu()).first(), QStringLiteral("Save As…"));
  // An open popup takes mouse and keyboard input, so it is closed before the test ends.
  shown.moreMenu()->hide();
}

TEST_F(ThumbnailViewTest, TheSecondButtonReadsShowInFinderOnceSavedUnderThePointer) {
  const Item item = test::still(400, 300);
  ThumbnailView& shown = view(item);
  // The badge shows only under the pointer, so hovering comes first; otherwise its absence before
  // saving would prove nothing.
  model().hoverChanged(true);
  EXPECT_FALSE(shown.showsSavedBadge());
  // Saving sets the file through the services; the view reads it again after the action.
  item->savedURL = QStringLiteral("/tmp/saved.png");
  // Nothing here writes a file: the click on the second button only runs the action after which
  // the view looks at the capture again. The button is fetched anew afterwards, not kept across
  // the click.
  shown.barButtons()[1]->click();
  EXPECT_EQ(shown.barButtons()[1]->toolTip(), QStringLiteral("Show in Folder"));
  EXPECT_TRUE(shown.showsSavedBadge());
}

// The two badges take turns: the kind of capture shows at rest, the saved state under the pointer.
// A saved GIF capture goes from Glyph::gif to the saved badge, and back to Glyph::gif when the
// pointer leaves.
TEST_F(ThumbnailViewTest, BadgesAtRestAndUnderThePointer) {
  struct Case {
    const char* name;
    Item item;
    bool saved;
    // Empty for stills, which have no duration to show.
    std::optional<Glyph> resting;
    bool savedBadgeWhenHovered;
  };
  const std::vector<Case> cases{
      {"still", test::still(400, 300), false, std::nullopt, false},
      {"saved still", test::still(400, 300), true, std::nullopt, true},
      {"recording", test::recording(75, QStringLiteral("/tmp/a.mp4")), false, Glyph::record, false},
      {"GIF capture", test::recording(75, QStringLiteral("/tmp/a.mp4"), true), true, Glyph::gif, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.saved) c.item->savedURL = QStringLiteral("/tmp/saved.png");
    const ThumbnailView& shown = view(c.item);
    EXPECT_EQ(shown.durationBadge(), c.resting);
    EXPECT_FALSE(shown.showsSavedBadge());
    // model() is the one that view() has just made for this case, so the hover reaches the view
    // being checked.
    model().hoverChanged(true);
    EXPECT_EQ(shown.durationBadge(), std::nullopt);
    EXPECT_EQ(shown.showsSavedBadge(), c.savedBadgeWhenHovered);
    model().hoverChanged(false);
    EXPECT_EQ(shown.durationBadge(), c.resting);
  }
}

TEST(ThumbnailViewCountdown, ShowsTheTimeLeftOverTheCountdownsLength) {
  // A fixed instant passed in as the current time keeps the results independent of the clock.
  const Async::TimePoint now{100s};
  struct Case {
    const char* name;
    std::optional<Async::TimePoint> deadline;
    double length;
    double fraction;
  };
  // The expected share is the time left divided by the length: 3.5 s of 7 s gives 0.5. Resuming
  // with 3 s left and a length of 3 s starts from a full bar again. A deadline 2 s ago gives 0,
  // not a negative share, and a length of 0 is taken as 0.1 s, so 50 ms left gives 0.5.
  const std::vector<Case> cases{
      {"just started", now + 7s, 7, 1},
      {"half way", now + 3500ms, 7, 0.5},
      {"resumed longer than it was", now + 3s, 3, 1},
      {"deadline now", now, 7, 0},
      {"deadline passed while open", now - 2s, 7, 0},
      {"length zero counts as a tenth of a second", now + 50ms, 0, 0.5},
      {"no countdown", std::nullopt, 7, 0},
  };
  // Compared with a tolerance because a quotient such as 0.05 / 0.1 need not be exact in floating
  // point.
  for (const Case& c : cases)
    EXPECT_NEAR(ThumbnailView::countdownFraction(c.deadline, c.length, now), c.fraction, 1e-9) << c.name;
}

}  // namespace
}  // namespace tovi
