// The segmented choice of the settings pages: which segment shows a stored value, and
// what a click stores.
#include "Tovi/Settings/SegmentedPicker.h"

#include "SettingsTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/Preferences.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(SegmentedPicker, ShowsTheStoredValueAndStoresTheChosenOne) {
  test::ScratchPreferences prefs;
  SegmentedPicker picker({"A", "B", "Never"}, SegmentedPicker::over<qint64>(
                                                  {5, 7, 0}, bind(*prefs, &Preferences::quickAccessAutoClose,
                                                                  &Preferences::setQuickAccessAutoClose)));
  ASSERT_EQ(picker.count(), 3);
  EXPECT_EQ(picker.segment(2)->text(), QStringLiteral("Never"));
  // The default of 7 seconds.
  EXPECT_EQ(picker.chosen(), 1);

  picker.segment(2)->click();
  EXPECT_EQ(prefs->quickAccessAutoClose(), 0);
  EXPECT_EQ(picker.chosen(), 2);
  // Clicking the chosen segment again keeps it chosen.
  picker.segment(2)->click();
  EXPECT_EQ(picker.chosen(), 2);

  // A value no segment has: none chosen, and nothing stored over it.
  prefs->setQuickAccessAutoClose(12);
  picker.refresh();
  EXPECT_EQ(picker.chosen(), std::nullopt);
  EXPECT_EQ(prefs->quickAccessAutoClose(), 12);
  EXPECT_TRUE(test::looksAsItsPicture(picker, QStringLiteral("segments-none")));
  EXPECT_EQ(prefs->quickAccessAutoClose(), 12);

  picker.segment(0)->click();
  EXPECT_EQ(prefs->quickAccessAutoClose(), 5);
  EXPECT_EQ(picker.chosen(), 0);
}

}  // namespace
}  // namespace tovi
