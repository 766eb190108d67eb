// The General, Thumbnails and About pages over scratch preferences and a scratch
// autostart folder: what each control shows and stores, and the login switch's truth.
#include "Tovi/Settings/GeneralPane.h"

#include "SettingsTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchConfigHome.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/AppInfo.h"
#include "Tovi/Common/LoginItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Icons/Brand.h"
#include "Tovi/Settings/AboutPane.h"
#include "Tovi/Settings/SegmentedPicker.h"
#include "Tovi/Settings/SettingRow.h"
#include "Tovi/Settings/SettingsView.h"
#include "Tovi/Settings/ThumbnailPositionPicker.h"
#include "Tovi/Settings/ThumbnailsPane.h"
#include "Tovi/Settings/ToggleRow.h"
#include "Tovi/Widgets/ToggleSwitch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tovi {
namespace {

GeneralPane::Services realLoginItem() { return {LoginItem::enabled, LoginItem::set}; }

// Both members are made anew for each test, so no setting or autostart entry carries over. The
// pages are locals of the test bodies and therefore die before the preferences they were given.
class GeneralPage : public ::testing::Test {
 protected:
  test::ScratchPreferences prefs;
  test::ScratchConfigHome config;
};

TEST_F(GeneralPage, EverySwitchStoresItsSetting) {
  GeneralPane page(*prefs, realLoginItem());
  // The page's room in the settings window as it opens.
  page.resize(860 - SettingsView::sidebarWidth, 760);
  EXPECT_TRUE(test::looksAsItsPicture(page, QStringLiteral("general")));
  struct Row {
    const char* title;
    const char* subtitle;
    bool (Preferences::*setting)() const;
    bool initially;
  };
  // In the order of the page's rows: the loop pairs the two by index, and
  // FollowsAChangeMadeElsewhere relies on the same positions, 0 for saving and 3 for the editor.
  const Row rows[] = {
      {"Save a file", "Every capture becomes a file in your folder.", &Preferences::afterSave, true},
      {"Show the thumbnail", "A small preview in the corner to copy, drag, edit or pin.",
       &Preferences::afterQuickAccess, true},
      {"Copy to the clipboard", "Paste the capture right away with Ctrl+V.", &Preferences::afterCopy, true},
      {"Open in the editor", "Go straight to marking it up.", &Preferences::afterEditor, false},
      {"Play a sound", "A soft click when the capture is taken.", &Preferences::playSound, true},
  };
  // The one extra row is the login switch, the last on the page; other tests reach it with
  // rows().back().
  ASSERT_EQ(page.rows().size(), std::size(rows) + 1);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.title);
    ToggleRow& toggle = *page.rows()[i];
    const QStringList texts = [&] {
      QStringList t;
      for (const QLabel* label : toggle.findChildren<QLabel*>()) t << label->text();
      return t;
    }();
    EXPECT_TRUE(texts.contains(QString::fromUtf8(row.title)));
    EXPECT_TRUE(texts.contains(QString::fromUtf8(row.subtitle)));
    EXPECT_EQ(toggle.toggle()->isChecked(), row.initially);
    // The unary * binds tighter than .*, so this calls the getter on the Preferences object that
    // `prefs` holds.
    EXPECT_EQ((*prefs.*row.setting)(), row.initially);
    // One click flips the switch from its default, and both the store and the switch must follow.
    // After the loop the editor is on and the other four are off, which the last check builds on.
    toggle.toggle()->click();
    EXPECT_EQ((*prefs.*row.setting)(), !row.initially);
    EXPECT_EQ(toggle.toggle()->isChecked(), !row.initially);
  }
  // Every after-capture action off together is allowed.
  EXPECT_FALSE(prefs->afterSave() || prefs->afterQuickAccess() || prefs->afterCopy() || prefs->playSound());
}

TEST_F(GeneralPage, FollowsAChangeMadeElsewhere) {
  GeneralPane page(*prefs, realLoginItem());
  // No events are processed between these setters and the checks, so the switches have to follow
  // within the call itself.
  prefs->setAfterSave(false);
  prefs->setAfterEditor(true);
  EXPECT_FALSE(page.rows()[0]->toggle()->isChecked());
  EXPECT_TRUE(page.rows()[3]->toggle()->isChecked());
  prefs->resetToDefaults();
  EXPECT_TRUE(page.rows()[0]->toggle()->isChecked());
  EXPECT_FALSE(page.rows()[3]->toggle()->isChecked());
}

TEST_F(GeneralPage, TheLoginSwitchShowsTheEntryOnDisk) {
  struct Case {
    const char* name;
    std::optional<QByteArray> entry;
    bool on;
  };
  const Case cases[] = {
      {"absent", std::nullopt, false},
      {"present", QByteArray("[Desktop Entry]\nType=Application\nName=Pictavo\nExec=pictavo\n"), true},
      {"hidden", QByteArray("[Desktop Entry]\nType=Application\nName=Pictavo\nExec=pictavo\nHidden=true\n"),
       false},
  };
  // Hidden=true in an autostart entry means it counts as absent, so a file that merely exists is
  // not enough for the switch to be on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The three cases share one scratch folder, so the entry of the case before has to go first.
    QFile::remove(LoginItem::entryPath());
    if (c.entry) {
      ASSERT_TRUE(QDir().mkpath(QFileInfo(LoginItem::entryPath()).path()));
      // The file lives only in this block: its destructor flushes and closes it before the page
      // below reads the entry.
      QFile file(LoginItem::entryPath());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(*c.entry);
    }
    // Built after the entry is in place, so the check is of what a new page reads from disk.
    GeneralPane page(*prefs, realLoginItem());
    EXPECT_EQ(page.rows().back()->toggle()->isChecked(), c.on);
  }
}

TEST_F(GeneralPage, TheLoginSwitchRegistersAndShowsWhatHeld) {
  GeneralPane page(*prefs, realLoginItem());
  ToggleSwitch& login = *page.rows().back()->toggle();
  ASSERT_FALSE(login.isChecked());
  login.click();
  EXPECT_TRUE(login.isChecked());
  EXPECT_TRUE(LoginItem::enabled());
  login.click();
  EXPECT_FALSE(login.isChecked());
  // Switching off removes the file; it does not leave an entry marked as hidden.
  EXPECT_FALSE(QFile::exists(LoginItem::entryPath()));
}

TEST_F(GeneralPage, AFailedRegistrationShowsOffWithOneLogLine) {
  // A file where the autostart folder belongs: nothing can be written there, root or not.
  QFile blocker(config.filePath(QStringLiteral("autostart")));
  // Opening for writing creates the empty file, and a folder of the same name can then not be
  // made.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  GeneralPane page(*prefs, realLoginItem());
  ToggleSwitch& login = *page.rows().back()->toggle();

  test::LogCapture log;
  // The lines are reached through a static call and not through `log`, so they are emptied here,
  // after the page is built: what is counted below comes from the click alone.
  test::LogCapture::lines().clear();
  login.click();
  EXPECT_EQ(test::LogCapture::lines().size(), 1)
      << test::LogCapture::lines().join(QLatin1Char('\n')).toStdString();
  // value(0) gives an empty string when nothing was logged, so the check fails plainly where an
  // index would be out of range.
  EXPECT_TRUE(test::LogCapture::lines().value(0).startsWith(QStringLiteral("Pictavo login item: ")));
  // The click alone would have left the switch on, so it must have been set back to what LoginItem
  // reports.
  EXPECT_FALSE(login.isChecked());
  EXPECT_FALSE(LoginItem::enabled());
}

TEST(ThumbnailsPage, ShowsAndStoresCornerAndTime) {
  test::ScratchPreferences prefs;
  ThumbnailsPane page(*prefs);
  page.resize(860 - SettingsView::sidebarWidth, 760);
  EXPECT_TRUE(test::looksAsItsPicture(page, QStringLiteral("thumbnails")));
  // A fresh store: the left corner and seven seconds.
  EXPECT_TRUE(page.corner()->isSelected(false));
  EXPECT_FALSE(page.corner()->isSelected(true));
  SegmentedPicker& time = *page.autoClose();
  QStringList labels;
  for (int i = 0; i < time.count(); ++i) labels << time.segment(i)->text();
  EXPECT_EQ(labels, (QStringList{"5 s", "7 s", "10 s", "30 s", "Never"}));
  // Segment 1 is "7 s", the default the reset test of the settings window also expects.
  EXPECT_EQ(time.chosen(), 1);

  // "Never" is stored as 0, the other segments as their seconds: segment 2 stores 10.
  time.segment(4)->click();
  EXPECT_EQ(prefs->quickAccessAutoClose(), 0);
  time.segment(2)->click();
  EXPECT_EQ(prefs->quickAccessAutoClose(), 10);
  page.corner()->option(true)->click();
  EXPECT_TRUE(prefs->quickAccessOnRight());
  EXPECT_TRUE(page.corner()->isSelected(true));

  // A value none of the segments has, set elsewhere: shown as none, never corrected.
  prefs->setQuickAccessAutoClose(12);
  EXPECT_EQ(time.chosen(), std::nullopt);
  EXPECT_EQ(prefs->quickAccessAutoClose(), 12);
  // The first page got the 12 as a change while it was open, this one finds it already stored.
  // Neither may pick a nearby segment or write a value back.
  ThumbnailsPane rebuilt(*prefs);
  EXPECT_EQ(rebuilt.autoClose()->chosen(), std::nullopt);
  EXPECT_EQ(prefs->quickAccessAutoClose(), 12);
}

TEST(ThumbnailsPage, RowsKeepTheirHeightOnAPageWithRoomToSpare) {
  test::ScratchPreferences prefs;
  ThumbnailsPane page(*prefs);
  page.resize(650, 640);
  page.show();
  QApplication::processEvents();
  const QList<SettingRow*> rows = page.findChildren<SettingRow*>();
  ASSERT_EQ(rows.size(), 2);
  // Each row must be just as tall as its width needs, so the page's spare height may not be shared
  // out among the rows.
  for (const SettingRow* row : rows) EXPECT_EQ(row->height(), row->heightForWidth(row->width()));
}

// A controller that counts the checks asked of it.
class CountingController : public Updater::Controller {
 public:
  // The counter belongs to the test and must outlive the controller, which the factory hands over
  // to the Updater.
  explicit CountingController(int& checks) : checks_(checks) {}
  void checkForUpdates() override { ++checks_; }

 private:
  // A reference, so the test can read the count without reaching into a controller it no longer
  // owns.
  int& checks_;
};

TEST(AboutPage, ShowsNameAndVersionAndChecksOnlyWithAController) {
  int checks = 0;
  // The factory could supply a controller, so it is the empty information that keeps the button
  // disabled.
  Updater unconfigured({}, [&checks] { return std::make_unique<CountingController>(checks); });
  unconfigured.start();
  const QVariantMap info{{AppInfo::displayNameKey, QStringLiteral("Pictavo")},
                         {AppInfo::shortVersionKey, QStringLiteral("1.4")},
                         {AppInfo::buildKey, QStringLiteral("212")}};
  AboutPane page(unconfigured, info);
  EXPECT_EQ(page.name()->text(), QStringLiteral("Pictavo"));
  EXPECT_EQ(page.version()->text(), QStringLiteral("Version 1.4 (212)"));
  EXPECT_EQ(page.checkForUpdates()->text(), QStringLiteral("Check for Updates…"));
  EXPECT_FALSE(page.checkForUpdates()->isEnabled());

  // With both keys given, start() yields a controller. The page is built after that, and its
  // button is enabled.
  Updater configured({{QStringLiteral("SUPublicEDKey"), QStringLiteral("key")},
                      {QStringLiteral("SUFeedURL"), QStringLiteral("https://example.com/feed")}},
                     [&checks] { return std::make_unique<CountingController>(checks); });
  configured.start();
  ASSERT_NE(configured.controller(), nullptr);
  AboutPane ready(configured, info);
  ASSERT_TRUE(ready.checkForUpdates()->isEnabled());
  ready.checkForUpdates()->click();
  // Both updaters share this counter, so 1 also shows that neither starting them nor building the
  // pages asked for a check.
  EXPECT_EQ(checks, 1);
}

// The page as a person judged it: icon, name, version, the disabled update button and the
// line that says what the program is, on this computer.
TEST(AboutPage, LooksAsItsPicture) {
  Updater unconfigured({}, [] { return nullptr; });
  unconfigured.start();
  // The icon the launch gives the application.
  QApplication::setWindowIcon(Brand::applicationIcon());
  AboutPane page(unconfigured, {{AppInfo::displayNameKey, QStringLiteral("Pictavo")},
                                {AppInfo::shortVersionKey, QStringLiteral("1.4")},
                                {AppInfo::buildKey, QStringLiteral("212")}});
  page.resize(640, 320);
  // Compared directly and at full size: looksAsItsPicture would halve a page 640 wide.
  EXPECT_TRUE(test::matchesReferencePicture(test::rendered(page), QStringLiteral("settings-about")));
  // The icon belongs to the whole application, so it is taken back before other tests draw with
  // it.
  QApplication::setWindowIcon(QIcon());
}

TEST(AboutPage, MissingInformationShowsTheFallbacks) {
  Updater updater({}, [] { return nullptr; });
  // Each part falls back by itself: the given build 7 is kept beside the default version 1.0, and
  // with nothing given the build becomes 1.
  AboutPane page(updater, {{AppInfo::buildKey, QStringLiteral("7")}});
  EXPECT_EQ(page.name()->text(), QStringLiteral("Pictavo"));
  EXPECT_EQ(page.version()->text(), QStringLiteral("Version 1.0 (7)"));
  AboutPane none(updater, {});
  EXPECT_EQ(none.version()->text(), QStringLiteral("Version 1.0 (1)"));
}

}  // namespace
}  // namespace tovi
