// The Recording page over scratch preferences: format and frame rate, the switches, and
// the microphone picker over listed inputs (the desktop's own, and fakes).
#include "Tovi/Settings/RecordingPane.h"

#include "Platform/DefaultsStore.h"
#include "SettingsTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Settings/SegmentedPicker.h"
#include "Tovi/Settings/ToggleRow.h"
#include "Tovi/Widgets/ToggleSwitch.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace tovi {
namespace {

QStringList entries(const QComboBox& picker) {
  QStringList titles;
  for (int i = 0; i < picker.count(); ++i) titles << picker.itemText(i);
  return titles;
}

// Picks an entry as a user would. Qt sends `activated` only for a user's choice and not for
// setCurrentIndex, so it is emitted by hand after the index is set.
void choose(QComboBox& picker, int index) {
  picker.setCurrentIndex(index);
  emit picker.activated(index);
}

class RecordingPage : public ::testing::Test {
 protected:
  // Hands the page an input list that the test controls. The callback reads `devices` anew at each
  // call, so a test can plug something in midway, and it counts the calls. It holds the fixture's
  // `this`, so a page must not outlive the fixture.
  RecordingPane::Services fakeInputs() {
    return {[this] {
      ++listings;
      return devices;
    }};
  }

  test::ScratchPreferences prefs;
  std::vector<Microphones::Device> devices;
  int listings = 0;
};

TEST_F(RecordingPage, FormatAndFrameRateStoreTheirValues) {
  RecordingPane page(*prefs, fakeInputs());
  SegmentedPicker& format = *page.formatPicker();
  SegmentedPicker& rate = *page.frameRatePicker();
  // In fresh preferences the first format and the second frame rate are chosen.
  EXPECT_EQ(format.chosen(), 0);
  EXPECT_EQ(rate.chosen(), 1);
  format.segment(1)->click();
  EXPECT_EQ(prefs->recordFormat(), VideoFormat::gif);
  // The stored form is checked too, as the text "gif" is what a later run reads back.
  EXPECT_EQ(prefs.store()->get<QString>(QStringLiteral("recordFormat")), QStringLiteral("gif"));
  rate.segment(0)->click();
  EXPECT_EQ(prefs->recordFPS(), 30);

  // A rate no segment offers chooses none and stays.
  prefs->setRecordFPS(24);
  // The page follows the preference without being told to refresh. It must not turn 24 into a rate
  // it offers, since that would overwrite the user's value.
  EXPECT_EQ(rate.chosen(), std::nullopt);
  EXPECT_EQ(prefs->recordFPS(), 24);

  prefs->resetToDefaults();
  EXPECT_EQ(format.chosen(), 0);
  EXPECT_EQ(rate.chosen(), 1);
}

TEST_F(RecordingPage, EverySwitchStoresItsSetting) {
  RecordingPane page(*prefs, fakeInputs());
  struct Row {
    const char* title;
    // The getter that shows whether a click on the switch reached the preferences.
    bool (Preferences::*setting)() const;
    bool initially;
  };
  const Row rows[] = {
      {"Count down", &Preferences::recordCountdown, true},
      {"The pointer", &Preferences::recordShowCursor, true},
      {"Clicks", &Preferences::recordShowClicks, true},
      {"Keystrokes", &Preferences::recordShowKeys, false},
      {"Computer audio", &Preferences::recordSystemAudio, false},
      {"Microphone", &Preferences::recordMicrophone, false},
  };
  // Rows are matched by position below, so the page's order is part of the test.
  ASSERT_EQ(page.rows().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.title);
    ToggleRow& toggle = *page.rows()[i];
    QStringList texts;
    // A row may hold further labels besides its title, so the title only has to be among them.
    for (const QLabel* label : toggle.findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8(row.title)));
    EXPECT_EQ(toggle.toggle()->isChecked(), row.initially);
    toggle.toggle()->click();
    // The outer parentheses are needed: a call binds tighter than `.*`. `*prefs` is taken first
    // and gives the Preferences that the getter is called on.
    EXPECT_EQ((*prefs.*row.setting)(), !row.initially);
  }
}

TEST_F(RecordingPage, TheMicrophonePickerComesWithTheSwitchAndListsTheInputsWhenShown) {
  devices = {{QStringLiteral("alsa_input.usb-mic"), QStringLiteral("USB Microphone")},
             {QStringLiteral("alsa_input.pci-analog"), QStringLiteral("Built-in Audio")}};
  RecordingPane page(*prefs, fakeInputs());
  page.resize(620, 900);
  page.show();
  // Building and showing the page lists the inputs once in total, even while the microphone is off
  // and its line hidden.
  EXPECT_EQ(listings, 1);
  EXPECT_FALSE(page.microphoneLine()->isVisible());

  // The last row is the microphone switch.
  page.rows().back()->toggle()->click();
  EXPECT_TRUE(page.microphoneLine()->isVisible());
  QComboBox& picker = *page.microphonePicker();
  EXPECT_EQ(entries(picker), (QStringList{"System default", "USB Microphone", "Built-in Audio"}));
  EXPECT_EQ(picker.currentIndex(), 0);
  EXPECT_TRUE(test::looksAsItsPicture(page, QStringLiteral("recording")));

  // "System default" takes index 0, so index 2 is the second device, "Built-in Audio".
  choose(picker, 2);
  EXPECT_EQ(prefs->recordMicrophoneID(), QStringLiteral("alsa_input.pci-analog"));
  choose(picker, 0);
  // The system default is kept as the absence of an identifier, so choosing it removes the stored
  // key.
  EXPECT_EQ(prefs->recordMicrophoneID(), std::nullopt);
  EXPECT_FALSE(prefs.store()->value(QStringLiteral("recordMicrophoneID"))) << "removed, not stored empty";

  // An input plugged in while the page is open shows the next time it comes on screen.
  devices.push_back({QStringLiteral("bluez_input.headset"), QStringLiteral("Headset")});
  // Still the default and two devices: the open page does not list again by itself. Hiding and
  // showing it does, which brings in the headset.
  EXPECT_EQ(picker.count(), 3);
  page.hide();
  page.show();
  EXPECT_EQ(entries(picker).last(), QStringLiteral("Headset"));

  page.rows().back()->toggle()->click();
  EXPECT_FALSE(page.microphoneLine()->isVisible());
}

TEST_F(RecordingPage, AStoredInputThatIsNotAttachedChoosesNoneAndStays) {
  // The microphone is switched on and its input stored before the page is built, so the page meets
  // a choice that it cannot find in the list.
  prefs->setRecordMicrophone(true);
  prefs->setRecordMicrophoneID(QStringLiteral("unplugged"));
  devices = {{QStringLiteral("alsa_input.usb-mic"), QStringLiteral("USB Microphone")}};
  RecordingPane page(*prefs, fakeInputs());
  page.show();
  // -1 is a combo box without a current entry. Showing "System default" instead would claim a
  // choice the user did not make.
  EXPECT_EQ(page.microphonePicker()->currentIndex(), -1);
  // Showing the page must not write: the identifier stays, so the input is chosen again once it is
  // attached.
  EXPECT_EQ(prefs->recordMicrophoneID(), QStringLiteral("unplugged"));
  EXPECT_EQ(prefs.store()->get<QString>(QStringLiteral("recordMicrophoneID")), QStringLiteral("unplugged"));
}

TEST(RecordingPageInputs, WithoutASoundServerOnlyTheSystemDefaultIsOffered) {
  test::ScratchPreferences prefs;
  prefs->setRecordMicrophone(true);
  // The test environment has no sound server unless a test starts one.
  RecordingPane page(*prefs, {Microphones::attached});
  page.show();
  EXPECT_EQ(entries(*page.microphonePicker()), QStringList{"System default"});
  // With no identifier stored the default entry is chosen, unlike an input that is stored but
  // missing, which gives -1.
  EXPECT_EQ(page.microphonePicker()->currentIndex(), 0);
}

}  // namespace
}  // namespace tovi
