// The Capture page over scratch preferences: its switches, what shows a detail, and the
// background presets under "Put windows on a background".
#include "Tovi/Settings/CapturePane.h"

#include "Platform/DefaultsStore.h"
#include "SettingsTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Settings/SettingRow.h"
#include "Tovi/Settings/ToggleRow.h"
#include "Tovi/Widgets/ToggleSwitch.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

namespace tovi {
namespace {

using Preset = BackgroundStyle::Preset;

// Drives the Capture page by clicks and by changes to its preferences, and checks that the page
// and the stored values agree in both directions. Each test builds a page over scratch preferences
// of its own; the two helpers read back a row's label texts and the presets whose swatches are
// checked. Switches are reached by their position in page.rows(), so adding or moving a row on the
// page shifts the indexes used in these tests.
QStringList texts(const QWidget& row) {
  QStringList t;
  for (const QLabel* label : row.findChildren<QLabel*>()) t << label->text();
  return t;
}

// Collects all checked swatches instead of stopping at the first, so comparing with a list of one
// also fails when two are checked or none is.
std::vector<Preset> ringed(const CapturePane& page) {
  std::vector<Preset> chosen;
  for (const QAbstractButton* swatch : page.swatches()) {
    if (swatch->isChecked()) chosen.push_back(CapturePane::preset(*swatch));
  }
  return chosen;
}

class CapturePage : public ::testing::Test {
 protected:
  test::ScratchPreferences prefs;
};

TEST_F(CapturePage, EverySwitchStoresItsSetting) {
  CapturePane page(*prefs);
  struct Row {
    const char* title;
    // A pointer to the getter lets one loop read a different setting for each row.
    bool (Preferences::*setting)() const;
    bool initially;
    bool hasDetail;
  };
  const Row rows[] = {
      {"Freeze the screen", &Preferences::freezeScreen, true, true},
      {"Magnifier", &Preferences::showMagnifier, true, true},
      {"Window shadow", &Preferences::windowShadow, true, false},
      {"Put windows on a background", &Preferences::windowBackground, false, true},
      {"Hide sensitive data automatically", &Preferences::autoRedact, false, true},
  };
  // The two switches X11 cannot honour come between the magnifier and the window shadow.
  const std::size_t positions[] = {0, 1, 4, 5, 6};
  // The five rows listed here and the two for X11 make seven. A switch added to the page fails
  // this check until it is listed too.
  ASSERT_EQ(page.rows().size(), std::size(rows) + 2);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.title);
    ToggleRow& toggle = *page.rows()[positions[i]];
    EXPECT_TRUE(texts(toggle).contains(QString::fromUtf8(row.title)));
    // A row without a detail tells its subtitle when the pointer rests on it.
    EXPECT_EQ(toggle.toolTip() != toggle.subtitle(), row.hasDetail);
    EXPECT_EQ(toggle.toggle()->isChecked(), row.initially);
    toggle.toggle()->click();
    // The star before prefs binds first and gives the Preferences, to which the member pointer is
    // then applied. The outer brackets are needed because a call binds tighter than the member
    // pointer operator.
    EXPECT_EQ((*prefs.*row.setting)(), !row.initially);
    EXPECT_EQ(toggle.toggle()->isChecked(), !row.initially);
  }
}

// An X11 grab holds every window on the screen: leaving desktop icons or notification
// banners out cannot work, so those switches show off, cannot be changed and say why.
TEST_F(CapturePage, TheLeaveOutSwitchesSayWhyTheyCannotWork) {
  CapturePane page(*prefs);
  page.show();
  const std::pair<const char*, bool (Preferences::*)() const> rows[] = {
      {"Desktop icons", &Preferences::hideDesktopIcons},
      {"Notifications", &Preferences::hideNotifications},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const auto& [title, setting] = rows[i];
    SCOPED_TRACE(title);
    // The magnifier is at position 1, so these two rows are at 2 and 3.
    ToggleRow& toggle = *page.rows()[2 + i];
    EXPECT_TRUE(texts(toggle).contains(QString::fromUtf8(title)));
    EXPECT_TRUE(toggle.subtitle().startsWith(QStringLiteral("X11 captures every window on the screen: ")));
    EXPECT_FALSE(toggle.toggle()->isEnabled());
    EXPECT_FALSE(toggle.toggle()->isChecked());
    // The stored value is compared with itself before and after the click, not with false: the
    // switch shows off whatever the preference holds.
    const bool stored = (*prefs.*setting)();
    test::click(*toggle.toggle());
    EXPECT_EQ((*prefs.*setting)(), stored);
    EXPECT_FALSE(toggle.toggle()->isChecked());
  }
}

TEST_F(CapturePage, ThePresetsComeAndGoWithTheBackgroundSwitch) {
  CapturePane page(*prefs);
  page.resize(620, 900);
  page.show();
  // A child of a page that is not shown is never visible, so the page has to be shown first for
  // this to say anything about the picker.
  EXPECT_FALSE(page.presetPicker()->isVisible());

  // Position 5 is "Put windows on a background", as in the list of positions above.
  ToggleSwitch& background = *page.rows()[5]->toggle();
  background.click();
  EXPECT_TRUE(page.presetPicker()->isVisible());
  std::vector<Preset> shown;
  for (const QAbstractButton* swatch : page.swatches()) {
    shown.push_back(CapturePane::preset(*swatch));
    // The swatch comes to 51 by 39 in all.
    EXPECT_EQ(swatch->size(), QSize(40, 28) + QSize(11, 11)) << "the face with room for the ring";
  }
  EXPECT_EQ(shown, (std::vector<Preset>{Preset::dusk, Preset::ocean, Preset::meadow, Preset::sunrise,
                                        Preset::graphite, Preset::paper}));
  EXPECT_EQ(ringed(page), std::vector{Preset::dusk});
  EXPECT_TRUE(test::looksAsItsPicture(page, QStringLiteral("capture")));

  page.swatches()[1]->click();
  EXPECT_EQ(prefs->windowBackgroundPreset(), Preset::ocean);
  EXPECT_EQ(ringed(page), std::vector{Preset::ocean});
  // A second click on the chosen swatch keeps it chosen.
  page.swatches()[1]->click();
  EXPECT_EQ(ringed(page), std::vector{Preset::ocean});

  background.click();
  EXPECT_FALSE(page.presetPicker()->isVisible());
  // Switching the background off only hides the picker; the preset stays stored and is ringed
  // again when the switch comes back on.
  EXPECT_EQ(prefs->windowBackgroundPreset(), Preset::ocean);
  background.click();
  EXPECT_EQ(ringed(page), std::vector{Preset::ocean});
}

TEST_F(CapturePage, TheRingIsDrawnInTheAccentAroundTheChosenSwatch) {
  prefs->setWindowBackground(true);
  prefs->setWindowBackgroundPreset(Preset::paper);
  CapturePane page(*prefs);
  // The swatches keep the order dusk to paper, so the last is the preset just stored and the first
  // is an unchosen one.
  QAbstractButton& chosen = *page.swatches().back();
  QAbstractButton& other = *page.swatches().front();
  const QColor accent = chosen.palette().color(QPalette::Highlight);
  const auto ring = [&](QWidget& swatch) {
    return test::countPixels(swatch.grab().toImage(), [&](QColor c) { return test::near(c, accent, 40); });
  };
  EXPECT_GT(ring(chosen), 40);
  EXPECT_EQ(ring(other), 0);
}

TEST_F(CapturePage, FollowsChangesMadeElsewhere) {
  CapturePane page(*prefs);
  page.show();
  // No event loop runs between these setters and the checks, so the page has to follow within the
  // calls themselves.
  prefs->setWindowBackground(true);
  prefs->setWindowBackgroundPreset(Preset::meadow);
  prefs->setFreezeScreen(false);
  EXPECT_TRUE(page.presetPicker()->isVisible());
  EXPECT_EQ(ringed(page), std::vector{Preset::meadow});
  EXPECT_FALSE(page.rows()[0]->toggle()->isChecked());
  prefs->resetToDefaults();
  EXPECT_FALSE(page.presetPicker()->isVisible());
  EXPECT_TRUE(page.rows()[0]->toggle()->isChecked());
  EXPECT_EQ(ringed(page), std::vector{Preset::dusk});
}

TEST_F(CapturePage, AnUnknownStoredPresetReadsAsDuskAndStaysStored) {
  // The name goes straight into the store, because the setter takes a Preset and could not write
  // one that is unknown.
  prefs.store()->set(QStringLiteral("windowBackgroundPreset"), PlistValue(QStringLiteral("aurora")));
  prefs.store()->set(QStringLiteral("windowBackground"), PlistValue(true));
  // Made after both values are stored, so that it meets them as preferences do when they are first
  // read.
  Preferences reread(prefs.store());
  CapturePane page(reread);
  EXPECT_EQ(ringed(page), std::vector{Preset::dusk});
  // Dusk is a fallback for reading only: building the page must not write it over the unknown
  // name.
  EXPECT_EQ(prefs.store()->get<QString>(QStringLiteral("windowBackgroundPreset")), QStringLiteral("aurora"));
}

}  // namespace
}  // namespace tovi
