// The Shortcuts page: one row per command with its texts, icon and tint, dividers only
// between rows, and the standard-keys switch with its picture and warning line.
#include "Tovi/Settings/ShortcutsPane.h"

#include "SettingsTestSupport.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeShortcutsDesktop.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/StandardKeys.h"
#include "Tovi/Icons/GlyphView.h"
#include "Tovi/Settings/RowDivider.h"
#include "Tovi/Settings/ScreenshotKeysPicture.h"
#include "Tovi/Settings/SettingRow.h"
#include "Tovi/Settings/SettingsCard.h"
#include "Tovi/Settings/Tint.h"
#include "Tovi/Settings/ToggleRow.h"
#include "Tovi/Widgets/RowIcon.h"
#include "Tovi/Widgets/ToggleSwitch.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tovi {
namespace {

class Shortcuts : public ::testing::Test {
 protected:
  // The services capture the fixture, so a page must not outlive it. The recorder's part does
  // nothing: every combination probes as free and no key press yields a key code, so no test here
  // records a shortcut. The height comes from the column's size hint, so that a rendering holds
  // all the command rows and not only the first ones.
  std::unique_ptr<ShortcutsPane> make() {
    ShortcutsPane::Services s;
    s.systemKeysOff = [this] {
      ++keysAsked_;
      return keysOff_;
    };
    s.standardKeys = &keys_;
    s.openKeyboardShortcuts = [this] { ++opened_; };
    s.recorder.unregisterHotkeys = [] {};
    s.recorder.registerHotkeys = [] {};
    s.recorder.probe = [](const KeyCombo&) { return true; };
    s.recorder.keyCode = [](const QKeyEvent&) { return std::nullopt; };
    auto pane = std::make_unique<ShortcutsPane>(*prefs_, s);
    pane->resize(700, pane->column()->sizeHint().height());
    return pane;
  }

  // Asks for the warning's own hidden flag, not its visibility on screen, so the answer does not
  // depend on the page itself being shown.
  static bool warningShown(const ShortcutsPane& pane) { return !pane.warning()->isHidden(); }

  test::ScratchPreferences prefs_;
  // Read through the fixture at each asking, so a change reaches a page that already exists, but
  // only once that page asks again.
  bool keysOff_ = true;
  int keysAsked_ = 0;
  int opened_ = 0;
  // The switch's desktop; after each change, whether its keys are taken over.
  test::FakeShortcutsDesktop desktop_;
  test::FakeNotifier notifier_;
  std::vector<bool> applied_;
  // Stays the last member: it is built from the desktop, the store and the notifier above, and its
  // callback appends to the list above. The callback reads the state when it is called, so the
  // list holds the outcome of each change.
  StandardKeys keys_{desktop_, *prefs_.store(), notifier_,
                     [this] { applied_.push_back(keys_.isTakenOver()); }};
};

// The page as a person judged it: the standard keys' row over a PC keyboard's corner with
// Ctrl, Shift, 3, 4 and 5 lit, then the first commands with their keys as Linux writes them.
TEST_F(Shortcuts, LooksAsItsPicture) {
  auto pane = make();
  // Replaces the full height from make() with a fixed one, which the reference picture must share.
  pane->resize(700, 720);
  EXPECT_TRUE(test::matchesReferencePicture(test::rendered(*pane), QStringLiteral("settings-shortcuts")));
}

TEST_F(Shortcuts, OneRowPerCommandWithItsTextsIconAndTint) {
  struct Case {
    HotkeyAction action;
    const char* title;
    const char* subtitle;
    Glyph glyph;
    QColor tint;
  };
  // In the page's order from top to bottom, because rows and recorders are compared by index. A
  // new command needs its entry at the same place.
  const Case cases[] = {
      {HotkeyAction::captureArea, "Capture Area", "Drag over what you want.", Glyph::area, Tint::orange()},
      {HotkeyAction::captureScreen, "Capture Screen", "The screen under the pointer.", Glyph::screen,
       Tint::orange()},
      {HotkeyAction::captureWindow, "Capture Window", "Click a window.", Glyph::window, Tint::orange()},
      {HotkeyAction::allInOne, "All-in-One", "Choose an area, then capture, copy text, pin or record.",
       Glyph::allInOne, Tint::orange()},
      {HotkeyAction::repeatArea, "Capture Previous Area", "The same area as last time, at once.",
       Glyph::previous, Tint::orange()},
      {HotkeyAction::captureText, "Capture Text", "Select text anywhere and it's on the clipboard.",
       Glyph::captureText, Tint::indigo()},
      {HotkeyAction::scrolling, "Scrolling Capture", "A long page as one tall image.", Glyph::scrolling,
       Tint::orange()},
      {HotkeyAction::recordVideo, "Record Screen", "Start or stop a screen recording.", Glyph::record,
       Tint::red()},
      {HotkeyAction::recordGIF, "Record GIF", "Record a GIF.", Glyph::gif, Tint::red()},
      {HotkeyAction::openHistory, "Open History", "Every capture, searchable by its text.", Glyph::history,
       Tint::purple()},
      {HotkeyAction::captureScreenToClipboard, "Capture Screen to Clipboard",
       "The screen, straight to the clipboard.", Glyph::screen, Tint::green()},
      {HotkeyAction::captureAreaToClipboard, "Capture Area to Clipboard",
       "An area, straight to the clipboard.", Glyph::area, Tint::green()},
  };
  auto pane = make();
  const QImage picture = test::rendered(*pane);
  // Both lists must have the table's length before the loop indexes them.
  ASSERT_EQ(pane->commandRows().size(), std::size(cases));
  ASSERT_EQ(pane->recorders().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.title);
    EXPECT_EQ(subtitle(c.action), QString::fromUtf8(c.subtitle));
    QWidget* row = pane->commandRows()[i];
    QStringList texts;
    // The search goes through all descendants, so other labels in the row may add texts; the
    // checks below only require that title and subtitle are among them.
    for (const QLabel* label : row->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8(c.title)));
    EXPECT_TRUE(texts.contains(QString::fromUtf8(c.subtitle)));
    EXPECT_TRUE(row->isAncestorOf(pane->recorders()[i]));

    const auto* glyph = row->findChild<GlyphView*>();
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->glyph(), c.glyph);
    // The icon's square shows its tint (beside the white glyph, at its left edge).
    const auto* icon = row->findChild<RowIcon*>();
    // Three points in from the icon's left edge and halfway down, mapped to the page because the
    // picture was rendered from the whole page.
    const QPoint edge = icon->mapTo(pane.get(), QPoint(3, RowIcon::side / 2));
    const QColor shown = picture.pixelColor(edge);
    // Only the hue is compared, within 12 degrees, so shading of the square in lightness or
    // saturation does not matter.
    EXPECT_NEAR(shown.hslHue(), c.tint.hslHue(), 12) << shown.name().toStdString();
  }
}

TEST_F(Shortcuts, DividersOnlyBetweenCommandRows) {
  auto pane = make();
  // From the row up to the card's body, then to the card. Another widget nested between them makes
  // the cast yield null.
  auto* card = qobject_cast<SettingsCard*>(pane->commandRows().front()->parentWidget()->parentWidget());
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->caption(), nullptr);
  EXPECT_EQ(card->caption()->text(), "ALL SHORTCUTS");
  QLayout* rows = card->body()->layout();
  // Twelve rows and the eleven dividers between them. Even places hold rows, so place 22 is row 11
  // and the card ends without a divider.
  ASSERT_EQ(rows->count(), 23);
  for (int i = 0; i < rows->count(); ++i) {
    QWidget* item = rows->itemAt(i)->widget();
    if (i % 2 == 0)
      EXPECT_EQ(item, pane->commandRows()[i / 2]) << i;
    else
      EXPECT_NE(qobject_cast<RowDivider*>(item), nullptr) << i;
  }
}

TEST_F(Shortcuts, TheWarningShowsOnlyWhileTheKeysAreWantedAndStillTaken) {
  struct Case {
    const char* name;
    // An empty value means the user never decided, which must act like a stored true, not like
    // false.
    std::optional<bool> stored;
    bool keysOff;
    bool on;
    bool warning;
  };
  const Case cases[] = {
      {"never decided, keys still taken", std::nullopt, false, true, true},
      {"never decided, keys free", std::nullopt, true, true, false},
      {"on, keys still taken", true, false, true, true},
      {"on, keys free", true, true, true, false},
      {"off, keys still taken", false, false, false, false},
      {"off, keys free", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the page is built, so each case checks what a new page makes of the stored
    // choice.
    prefs_->setUseStandardKeysStored(c.stored);
    keysOff_ = c.keysOff;
    auto pane = make();
    pane->show();
    EXPECT_EQ(pane->standardKeysRow()->toggle()->isChecked(), c.on);
    EXPECT_EQ(pane->keysPicture()->isOn(), c.on);
    EXPECT_EQ(warningShown(*pane), c.warning);
  }
}

TEST_F(Shortcuts, TheSwitchStoresTheChoiceAppliesItAndAsksTheDesktopAgain) {
  keysOff_ = false;
  auto pane = make();
  pane->show();
  ASSERT_TRUE(warningShown(*pane));
  EXPECT_TRUE(test::looksAsItsPicture(*pane, QStringLiteral("shortcuts-warning")));
  const QString warningText = QStringLiteral("Another program still has these keys.");
  QStringList texts;
  for (const QLabel* label : pane->warning()->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(warningText));

  auto* open = pane->warning()->findChild<QPushButton*>();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text(), "Open Keyboard Shortcuts");
  open->click();
  EXPECT_EQ(opened_, 1);

  // Counted from here, because showing the page has already asked; the click must add exactly one
  // asking.
  const int asked = keysAsked_;
  pane->standardKeysRow()->toggle()->click();
  EXPECT_EQ(prefs_->useStandardKeysStored(), std::optional<bool>(false));
  EXPECT_EQ(applied_, std::vector<bool>{false});
  EXPECT_EQ(keysAsked_, asked + 1);
  // The desktop still keeps its keys at this point. The warning goes because the keys are no
  // longer wanted.
  EXPECT_FALSE(warningShown(*pane));
  EXPECT_FALSE(pane->keysPicture()->isOn());
  // The recorders show the commands' own scheme.
  EXPECT_EQ(prefs_->combo(HotkeyAction::captureArea), KeyCombo::area);

  // On again while the desktop keeps its keys: the warning is back.
  pane->standardKeysRow()->toggle()->click();
  EXPECT_EQ(prefs_->useStandardKeysStored(), std::optional<bool>(true));
  EXPECT_EQ(applied_, (std::vector<bool>{false, true}));
  EXPECT_TRUE(warningShown(*pane));
}

TEST_F(Shortcuts, TheDesktopIsAskedAgainEachTimeThePageIsShown) {
  keysOff_ = true;
  auto pane = make();
  pane->show();
  EXPECT_FALSE(warningShown(*pane));
  // Changing the answer alone must leave the warning as it is; only hiding and showing the page
  // again brings the new answer in.
  keysOff_ = false;
  EXPECT_FALSE(warningShown(*pane)) << "asked while the page stayed on screen";
  pane->hide();
  pane->show();
  EXPECT_TRUE(warningShown(*pane));
}

TEST_F(Shortcuts, AResetElsewhereShowsTheSwitchOnAgain) {
  prefs_->setUseStandardKeysStored(false);
  auto pane = make();
  // Without the switch being off first, the checks at the end would pass even if the page ignored
  // the change.
  ASSERT_FALSE(pane->standardKeysRow()->toggle()->isChecked());
  // The page is neither rebuilt nor shown again, so switch and picture must follow the change in
  // the preferences by themselves.
  prefs_->resetToDefaults();
  prefs_->setUseStandardKeysStored(true);
  EXPECT_TRUE(pane->standardKeysRow()->toggle()->isChecked());
  EXPECT_TRUE(pane->keysPicture()->isOn());
}

}  // namespace
}  // namespace tovi
