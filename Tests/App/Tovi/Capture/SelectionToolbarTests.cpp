// The toolbar of a confirmed selection, pressed as a user would, on the offscreen platform.
#include "Tovi/Capture/SelectionToolbar.h"

#include "Tovi/Capture/SelectionToolbarModel.h"
#include "Tovi/Capture/SelectionView.h"
#include "Tovi/Common/Preferences.h"

#include "SelectionTestSupport.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Capture/SelectionSettings.h"
#include "Tovi/PreferenceViews.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <stdexcept>
#include <vector>

namespace tovi {
namespace {

constexpr std::uint32_t displayID = 3;
const Rect chosen(300, 100, 200, 50);

// A view of an 800 x 400 display with `chosen` confirmed and its toolbar shown.
struct Confirmed {
  // Members are built in the order they are declared: the settings need the preferences, the view
  // takes the settings by reference, and the log connects to the view. Reordering them would hand
  // an unbuilt object to the next one.
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);

  explicit Confirmed(SelectionPurpose purpose, std::vector<SelectionView::Window> windows = {})
      : view(purpose, {displayID, QString(), {0, 0, 800, 400}, {0, 0, 800, 400}, 1}, std::nullopt, false,
             std::move(windows), *selection),
        log(view) {
    // Drags from (300, 100) to (500, 150), which gives `chosen`. Letting go confirms the selection
    // for the purposes used here, and that is what brings up the toolbar that `toolbar()` and
    // `model()` dereference without a check.
    dragOut(view, {chosen.minX(), chosen.minY()}, {chosen.maxX(), chosen.maxY()});
  }
  SelectionToolbar& toolbar() { return *view.toolbar(); }
  SelectionToolbarModel& model() { return *view.toolbarModel(); }
  SelectionOutcome area(SelectionAction action) const {
    return SelectionOutcome::Area{displayID, chosen, action};
  }

  SelectionView view;
  OutcomeLog log;
};

// What a button says: its hover help, or the title it shows.
QString label(const QToolButton* button) {
  // Hover help comes first because a title can change: the timer button reads "Timer" and later "5
  // s", yet is still found as "Capture after a delay".
  return button->toolTip().isEmpty() ? button->text() : button->toolTip();
}

// The buttons come in the order of the toolbar's children, so comparing this list checks their
// order as well as their names.
std::vector<QString> labels(const SelectionToolbar& toolbar) {
  std::vector<QString> result;
  for (const QToolButton* b : toolbar.findChildren<QToolButton*>()) result.push_back(label(b));
  return result;
}

// `skip` is how many buttons of that name to pass over. It is lowered only on a match, because the
// name is compared first: with "Capture" and 1, the first match leaves 0 and the second is
// returned. A missing button throws, as a reference can't be empty.
QToolButton& button(const SelectionToolbar& toolbar, const QString& name, int skip = 0) {
  for (QToolButton* b : toolbar.findChildren<QToolButton*>())
    if (label(b) == name && skip-- == 0) return *b;
  throw std::runtime_error("no button " + name.toStdString());
}

// Returns nothing because FAIL() needs a void function. A missing item fails the test but leaves
// only this helper, so the caller runs on.
void choose(QToolButton& menuButton, const QString& item) {
  for (QAction* action : menuButton.menu()->actions())
    if (action->text() == item) return action->trigger();
  FAIL() << "no menu item " << item.toStdString();
}

TEST(SelectionToolbar, LaysOutTheChoicesOfEachPurpose) {
  const QString cancel = QStringLiteral("Cancel");
  Confirmed allInOne(SelectionPurpose::allInOne);
  // "Capture" is listed twice, first and eighth, which is why `button` can skip a match.
  EXPECT_EQ(labels(allInOne.toolbar()),
            (std::vector<QString>{"Capture", "Copy Text", "Pin to Screen", "Scrolling Capture",
                                  "Record Video", "Record GIF", "Capture after a delay", "Capture", cancel}));
  Confirmed record(SelectionPurpose::record);
  EXPECT_EQ(labels(record.toolbar()),
            (std::vector<QString>{"Show clicks", "Show keystrokes", "Record computer audio",
                                  "Record microphone", "Video", "GIF", "Record", cancel}));
  Confirmed scroll(SelectionPurpose::scroll);
  EXPECT_EQ(labels(scroll.toolbar()), (std::vector<QString>{"Start Scrolling Capture", cancel}));

  // The keys stay with the view whatever is pressed on the bar.
  for (const QToolButton* b : allInOne.toolbar().findChildren<QToolButton*>())
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << label(b).toStdString();
  EXPECT_EQ(allInOne.toolbar().findChildren<QToolButton*>().front()->size(), QSize(30, 26));
}

TEST(SelectionToolbar, TheTimerMenuSetsTheDelayOfCaptureAndReturn) {
  Confirmed c(SelectionPurpose::allInOne);
  QToolButton& timer = button(c.toolbar(), QStringLiteral("Capture after a delay"));
  EXPECT_EQ(timer.text(), QStringLiteral("Timer"));

  // Picking from the menu has to reach three places: the button's title, the view's delay and the
  // actions reported below.
  choose(timer, QStringLiteral("5 Seconds"));
  EXPECT_EQ(timer.text(), QStringLiteral("5 s"));
  EXPECT_EQ(c.view.timerSeconds(), 5);
  // Reporting an outcome leaves the selection and its toolbar in place, so the same view can be
  // asked again by Return and by the other button.
  button(c.toolbar(), QStringLiteral("Capture"), 1).click();  // the primary one
  key(c.view, Qt::Key_Return);
  // The copy-glyph "Capture" ignores the delay.
  button(c.toolbar(), QStringLiteral("Capture")).click();
  EXPECT_EQ(c.log.outcomes, (std::vector<SelectionOutcome>{c.area(SelectionAction::timer(5)),
                                                           c.area(SelectionAction::timer(5)),
                                                           c.area(SelectionAction::capture())}));

  // The same choice again changes no title but still tells the view.
  std::vector<int> changes;
  QObject::connect(&c.model(), &SelectionToolbarModel::timerChanged, &c.view,
                   [&](int s) { changes.push_back(s); });
  // Changes the view's delay without telling the model, which still holds 5. Picking 5 seconds
  // again is then no change to the model, so it signals nothing, but the view must get its 5 back.
  c.view.setTimerSeconds(0);
  choose(timer, QStringLiteral("5 Seconds"));
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(c.view.timerSeconds(), 5);

  choose(timer, QStringLiteral("10 Seconds"));
  EXPECT_EQ(timer.text(), QStringLiteral("10 s"));
  choose(timer, QStringLiteral("No Timer"));
  EXPECT_EQ(timer.text(), QStringLiteral("Timer"));
  // Just the two real changes are signalled, 5 to 10 and 10 to 0; the repeated 5 left no entry.
  EXPECT_EQ(changes, (std::vector<int>{10, 0}));
  // Emptied so that the last comparison covers the presses after "No Timer" alone. With no delay
  // the primary button and Enter report a plain capture, not a timer of 0 seconds.
  c.log.outcomes.clear();
  button(c.toolbar(), QStringLiteral("Capture"), 1).click();
  key(c.view, Qt::Key_Enter);
  EXPECT_EQ(c.log.outcomes, (std::vector<SelectionOutcome>{c.area(SelectionAction::capture()),
                                                           c.area(SelectionAction::capture())}));
}

TEST(SelectionToolbar, EachActionButtonReportsItsAction) {
  const std::vector<std::pair<QString, SelectionAction>> cases{
      {"Copy Text", SelectionAction::text()},           {"Pin to Screen", SelectionAction::pin()},
      {"Scrolling Capture", SelectionAction::scroll()}, {"Record Video", SelectionAction::recordVideo()},
      {"Record GIF", SelectionAction::recordGIF()},
  };
  for (const auto& [name, action] : cases) {
    // A fresh view for each case, so the log must hold exactly one outcome.
    Confirmed c(SelectionPurpose::allInOne);
    button(c.toolbar(), name).click();
    EXPECT_EQ(c.log.outcomes, std::vector<SelectionOutcome>{c.area(action)}) << name.toStdString();
  }
}

// A window picked by a click stays a window for "Pin to Screen".
TEST(SelectionToolbar, PinningAPickedWindowPinsTheWindow) {
  test::ScratchPreferences prefs;
  std::unique_ptr<SelectionSettings> selection = PreferenceViews::selection(*prefs);
  // The window begins 20 points left of the display. The outcome expected below carries this whole
  // rectangle, not the part cut to the display.
  const Rect mail(-20, 40, 300, 200);
  SelectionView view(SelectionPurpose::allInOne,
                     {displayID, QString(), {0, 0, 800, 400}, {0, 0, 800, 400}, 1}, std::nullopt, false,
                     {{42, mail, QStringLiteral("Mail")}}, *selection);
  OutcomeLog log(view);
  // Press, move and release at one point make a click, and (100, 100) lies inside the window,
  // which spans -20 to 280 across and 40 to 240 down.
  dragOut(view, {100, 100}, {100, 100});
  ASSERT_NE(view.toolbar(), nullptr);
  button(*view.toolbar(), QStringLiteral("Pin to Screen")).click();
  const SelectionOutcome pinned = SelectionOutcome::Window{42, displayID, mail, SelectionAction::pin()};
  EXPECT_EQ(log.outcomes, std::vector<SelectionOutcome>{pinned});
}

TEST(SelectionToolbar, RecordingSwitchesAndTheFormatWriteThePreferencesAtOnce) {
  Confirmed c(SelectionPurpose::record);
  Preferences& prefs = *c.prefs;
  // The clicks below toggle, so the starting values matter: had they been the other way round,
  // each later expectation would be reversed.
  ASSERT_TRUE(prefs.recordShowClicks());
  ASSERT_FALSE(prefs.recordShowKeys());
  QToolButton& clicks = button(c.toolbar(), QStringLiteral("Show clicks"));
  QToolButton& keys = button(c.toolbar(), QStringLiteral("Show keystrokes"));
  EXPECT_TRUE(clicks.isChecked());
  // Nothing runs between the clicks and the checks, so each switch must write its preference
  // within the click itself.
  clicks.click();
  keys.click();
  button(c.toolbar(), QStringLiteral("Record computer audio")).click();
  button(c.toolbar(), QStringLiteral("Record microphone")).click();
  EXPECT_FALSE(prefs.recordShowClicks());
  EXPECT_TRUE(prefs.recordShowKeys());
  EXPECT_TRUE(prefs.recordSystemAudio());
  EXPECT_TRUE(prefs.recordMicrophone());
  EXPECT_FALSE(clicks.isChecked());
  EXPECT_TRUE(keys.isChecked());
  // Changed elsewhere, shown here.
  prefs.setRecordShowKeys(false);
  EXPECT_FALSE(keys.isChecked());

  QToolButton& gif = button(c.toolbar(), QStringLiteral("GIF"));
  QToolButton& video = button(c.toolbar(), QStringLiteral("Video"));
  // Video is the format at the start, so pressing GIF is a real change and must also release the
  // Video button.
  EXPECT_TRUE(video.isChecked());
  gif.click();
  EXPECT_EQ(prefs.recordFormat(), VideoFormat::gif);
  EXPECT_FALSE(video.isChecked());
  button(c.toolbar(), QStringLiteral("Record")).click();
  // Return has to agree with the Record button: both report the format picked on the bar, here
  // GIF.
  key(c.view, Qt::Key_Return);
  video.click();
  EXPECT_EQ(prefs.recordFormat(), VideoFormat::mp4);
  button(c.toolbar(), QStringLiteral("Record")).click();
  EXPECT_EQ(c.log.outcomes, (std::vector<SelectionOutcome>{c.area(SelectionAction::recordGIF()),
                                                           c.area(SelectionAction::recordGIF()),
                                                           c.area(SelectionAction::recordVideo())}));
}

TEST(SelectionToolbar, StartsAScrollingCaptureAndCancelsFromEveryPurpose) {
  Confirmed scroll(SelectionPurpose::scroll);
  button(scroll.toolbar(), QStringLiteral("Start Scrolling Capture")).click();
  EXPECT_EQ(scroll.log.outcomes, std::vector<SelectionOutcome>{scroll.area(SelectionAction::scroll())});

  for (const SelectionPurpose purpose :
       {SelectionPurpose::allInOne, SelectionPurpose::record, SelectionPurpose::scroll}) {
    // Built anew for each purpose, so the single Cancelled in the log comes from this press.
    Confirmed c(purpose);
    button(c.toolbar(), QStringLiteral("Cancel")).click();
    EXPECT_EQ(c.log.outcomes, std::vector<SelectionOutcome>{SelectionOutcome::Cancelled{}}) << int(purpose);
  }
}

// The three layouts, with a delay chosen and GIF picked, over a mid-grey picture.
TEST(SelectionToolbar, DrawsTheThreeLayouts) {
  Confirmed allInOne(SelectionPurpose::allInOne);
  // The delay goes in through the model and the format through the preferences, both after the
  // toolbars exist, so the drawing also shows that the bars follow later changes.
  allInOne.model().setTimer(5);
  Confirmed record(SelectionPurpose::record);
  record.prefs->setRecordFormat(VideoFormat::gif);
  Confirmed scroll(SelectionPurpose::scroll);

  std::vector<SelectionToolbar*> bars{&allInOne.toolbar(), &record.toolbar(), &scroll.toolbar()};
  // The sheet is as wide as the widest bar plus 20 points on either side, and 3 × 60 + 20 = 200
  // points high. Bars 40 high at 20, 80 and 140 leave 20 points between them and below the last.
  // Doubling gives two pixels per point.
  int width = 0;
  for (const SelectionToolbar* bar : bars) width = std::max(width, bar->sizeHint().width());
  QImage sheet(QSize(width + 40, 3 * 60 + 20) * 2, QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(2);
  sheet.fill(QColor(110, 120, 135));
  QPainter p(&sheet);
  for (int i = 0; i < 3; ++i) {
    const QSize size = bars[i]->sizeHint();
    EXPECT_EQ(size.height(), 40);
    // Drawing the children without the window background lets the sheet's grey show wherever the
    // bar paints nothing.
    bars[i]->render(&p, QPoint(20, 20 + 60 * i), QRegion(), QWidget::DrawChildren);
  }
  p.end();
  EXPECT_TRUE(test::matchesReferencePicture(test::halved(sheet), QStringLiteral("selection-toolbars")));
  // The capsule is dark; its rounded ends leave the corners to the background.
  const QImage plain = sheet.convertToFormat(QImage::Format_RGB32);
  // `pixel` counts device pixels, hence the doubling. Point (20, 20) is the first bar's outer
  // corner; (60, 24) is 4 points below its top edge and well past the rounding.
  EXPECT_EQ(plain.pixel(2 * 20, 2 * 20), qRgb(110, 120, 135));
  EXPECT_LT(qRed(plain.pixel(2 * 60, 2 * 24)), 40);
}

}  // namespace
}  // namespace tovi
