// The Saving page: sample names that follow the pattern and the switches, the token buttons,
// the folder line with the home folder shortened, and the folder dialog.
#include "Tovi/Settings/SavingPane.h"

#include "Support/ScratchPreferences.h"
#include "SettingsTestSupport.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Settings/FileChip.h"
#include "Tovi/Settings/FlowTokens.h"
#include "Tovi/Settings/SegmentedPicker.h"
#include "Tovi/Settings/SettingRow.h"
#include "Tovi/Settings/SettingsView.h"
#include "ToviKit/Settings/FileNamer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Despite its name it is 05:06:07 on 4 March 2026. The single digits make the expected names show
// zero padding: "2026-03-04 at 05.06.07".
const QDateTime noon{QDate(2026, 3, 4), QTime(5, 6, 7)};

// Calls the static `sample` directly, so no page or screen takes part: the names depend on the
// preferences, the time and the source passed in.
TEST(SavingPaneSample, NamesFollowPatternSmartNamesFormatAndSize) {
  struct Case {
    const char* name;
    QString pattern;
    bool smart;
    // The 1× size setting. It drops the scale suffix from image names: at scale 2 the name ends in
    // "@2x" with false and has no suffix with true.
    bool downscale;
    ImageFormat format;
    // The number last used, not the next one. A stored 41 gives "042", padded to three digits.
    qint64 counter;
    const char* image;
    const char* recording;
    // The scale of the screen captured from.
    double scale = 2;
  };
  // Taken from `FileNamer` while the expected names are spelled out, so a change of the standard
  // pattern fails these cases.
  const QString standard = FileNamer::defaultTemplate();
  const Case cases[] = {
      {"default", standard, false, false, ImageFormat::png, 0, "Pictavo 2026-03-04 at 05.06.07@2x.png",
       "Pictavo Recording 2026-03-04 at 05.06.07.mp4"},
      {"smart names", standard, true, false, ImageFormat::png, 0,
       "Rental contract 2026-03-04 at 05.06.07@2x.png",
       "Rental contract Recording 2026-03-04 at 05.06.07.mp4"},
      {"1x", standard, false, true, ImageFormat::png, 0, "Pictavo 2026-03-04 at 05.06.07.png",
       "Pictavo Recording 2026-03-04 at 05.06.07.mp4"},
      {"JPEG", standard, false, false, ImageFormat::jpeg, 0, "Pictavo 2026-03-04 at 05.06.07@2x.jpg",
       "Pictavo Recording 2026-03-04 at 05.06.07.mp4"},
      {"HEIC at 1x", standard, false, true, ImageFormat::heic, 0, "Pictavo 2026-03-04 at 05.06.07.heic",
       "Pictavo Recording 2026-03-04 at 05.06.07.mp4"},
      {"the next counter", QStringLiteral("Shot {n}"), false, false, ImageFormat::pdf, 41, "Shot 042@2x.pdf",
       "Shot 042.mp4"},
      {"app and size", QStringLiteral("{app} {w}x{h} {kind}"), false, false, ImageFormat::png, 0,
       "Text Editor 2880x1800@2x.png", "Text Editor 2880x1800 Recording.mp4"},
      {"empty pattern", QString(), false, false, ImageFormat::png, 0, "Pictavo 2026-03-04 at 05.06.07@2x.png",
       "Pictavo Recording 2026-03-04 at 05.06.07.mp4"},
      {"spaces only", QStringLiteral("   "), false, false, ImageFormat::png, 0,
       "Pictavo 2026-03-04 at 05.06.07@2x.png", "Pictavo Recording 2026-03-04 at 05.06.07.mp4"},
      // A 1× screen's captures get no "@2x", whatever the size setting says.
      {"a 1x screen", standard, false, false, ImageFormat::png, 0, "Pictavo 2026-03-04 at 05.06.07.png",
       "Pictavo Recording 2026-03-04 at 05.06.07.mp4", 1},
      {"a 1x screen at 1x", standard, false, true, ImageFormat::jpeg, 0, "Pictavo 2026-03-04 at 05.06.07.jpg",
       "Pictavo Recording 2026-03-04 at 05.06.07.mp4", 1},
      {"app and size on a 1x screen", QStringLiteral("{app} {w}x{h}"), false, false, ImageFormat::png, 0,
       "Text Editor 1440x900.png", "Text Editor 1440x900.mp4", 1},
      {"a 3x screen", standard, false, false, ImageFormat::png, 0, "Pictavo 2026-03-04 at 05.06.07@3x.png",
       "Pictavo Recording 2026-03-04 at 05.06.07.mp4", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so that no setting of one case reaches the next.
    test::ScratchPreferences prefs;
    prefs->setFileNameTemplate(c.pattern);
    prefs->setSmartNames(c.smart);
    prefs->setDownscaleRetina(c.downscale);
    prefs->setImageFormat(c.format);
    prefs->setFileCounter(c.counter);
    // A screen of 1440 x 900 points at the case's scale, with a text editor running.
    const SavingPane::SampleSource source{QStringLiteral("Pictavo"), QStringLiteral("Text Editor"),
                                          Size{1440 * c.scale, 900 * c.scale}, c.scale};
    // The flag picks the kind: false for an image, true for a recording. Both calls read the same
    // preferences, and the counter case expects 042 from each, so making a sample must not use up
    // a number.
    EXPECT_EQ(SavingPane::sample(*prefs, false, noon, source), QString::fromUtf8(c.image));
    EXPECT_EQ(SavingPane::sample(*prefs, true, noon, source), QString::fromUtf8(c.recording));
  }
}

// The home folder counts only as whole path parts: after it must come a slash or the end of the
// path. The empty home needs care because every path starts with an empty string; a plain prefix
// test would turn "/tmp/shots" into "~/tmp/shots".
TEST(SavingPaneFolder, OnlyALeadingWholeHomeFolderIsShortened) {
  struct Case {
    const char* path;
    const char* home;
    const char* shown;
  };
  const Case cases[] = {
      {"/home/ab/Pictures", "/home/ab", "~/Pictures"},
      {"/home/ab", "/home/ab", "~"},
      {"/home/ab/", "/home/ab", "~/"},
      // A folder whose name only begins like the home folder's.
      {"/home/abc/Pictures", "/home/ab", "/home/abc/Pictures"},
      {"/home/abc", "/home/ab", "/home/abc"},
      // The home path in the middle of another path.
      {"/srv/home/ab/x", "/home/ab", "/srv/home/ab/x"},
      {"/home/ab/x/home/ab/y", "/home/ab", "~/x/home/ab/y"},
      {"/tmp/shots", "/home/ab", "/tmp/shots"},
      {"/tmp/shots", "", "/tmp/shots"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The home folder is passed in, so the result does not hang on the account that runs the test.
    EXPECT_EQ(SavingPane::shownFolder(QString::fromUtf8(c.path), QString::fromUtf8(c.home)),
              QString::fromUtf8(c.shown));
  }
}

TEST(FlowTokens, OneButtonPerTokenInOrderWithTheTokenAsTip) {
  FlowTokens tokens;
  const QStringList titles{QStringLiteral("App name"), QStringLiteral("Recording"),    QStringLiteral("Date"),
                           QStringLiteral("Time"),     QStringLiteral("Captured app"), QStringLiteral("Counter"),
                           QStringLiteral("Width"),    QStringLiteral("Height"),       QStringLiteral("Smart name")};
  // Paired with `titles` by index, so the two lists must be changed together.
  const QStringList tips{QStringLiteral("{product}"), QStringLiteral("{kind}"), QStringLiteral("{date}"),
                         QStringLiteral("{time}"),    QStringLiteral("{app}"),  QStringLiteral("{n}"),
                         QStringLiteral("{w}"),       QStringLiteral("{h}"),    QStringLiteral("{smart}")};
  // Stops the test on a wrong count, since the loop below indexes the buttons without a check. The
  // cast is there because Qt's sizes are signed and the vector's are not.
  ASSERT_EQ(tokens.buttons().size(), std::size_t(titles.size()));
  for (int i = 0; i < titles.size(); ++i) {
    EXPECT_EQ(tokens.buttons()[std::size_t(i)]->text(), titles[i]);
    EXPECT_EQ(tokens.buttons()[std::size_t(i)]->toolTip(), tips[i]);
  }
}

// Gives each test a page that is already on screen, bound to its own preferences, with the folders
// to reveal recorded in a list.
class SavingPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The page's room in the settings window as it opens.
    pane_.resize(860 - SettingsView::sidebarWidth, 760);
    // Needed for the `isVisible` checks: a child of a window that is not shown reports false even
    // when it is not hidden itself.
    pane_.show();
  }

  QString folderLineNow() const { return pane_.folderLine()->text(); }

  // Must stay ahead of `pane_`: members are built in the order declared and destroyed in reverse,
  // so the preferences are there before the page and outlast it.
  test::ScratchPreferences prefs_;
  std::vector<QString> revealed_;
  // The callback notes the folder instead of opening it. The second one, which names a running
  // program, is left out here.
  SavingPane pane_{*prefs_, {[this](const QString& folder) { revealed_.push_back(folder); }}};
};

TEST_F(SavingPaneTest, TheFolderLineFollowsTheChoiceAndTheLinkGoesBackToTheSystemFolder) {
  const QString system = Preferences::systemScreenshotFolder();
  const QString home = QDir::homePath();
  // The expected line is made by cutting `home.size()` characters off and putting "~" in front,
  // which holds only for a folder inside home: with home "/home/ab", "/home/ab/Desktop" gives
  // "~/Desktop".
  ASSERT_TRUE(system.startsWith(home + QLatin1Char('/'))) << system.toStdString();
  EXPECT_EQ(pane_.folderRow()->subtitle(), QStringLiteral("Your desktop folder, as standard."));
  EXPECT_EQ(folderLineNow(), QLatin1Char('~') + system.mid(home.size()));
  EXPECT_FALSE(pane_.systemFolderLink()->isVisible());

  // Set on the preferences, not through the page, and nothing refreshes the page by hand: it has
  // to follow the change itself.
  prefs_->setSaveFolderChosen(QStringLiteral("/srv/shots"));
  EXPECT_EQ(pane_.folderRow()->subtitle(), QStringLiteral("A folder you chose."));
  EXPECT_EQ(folderLineNow(), QStringLiteral("/srv/shots"));
  EXPECT_TRUE(pane_.systemFolderLink()->isVisible());
  pane_.revealButton()->click();
  EXPECT_EQ(revealed_, std::vector<QString>{QStringLiteral("/srv/shots")});

  pane_.systemFolderLink()->click();
  // Going back clears the choice rather than storing the system folder's path as a chosen one.
  EXPECT_EQ(prefs_->saveFolderChosen(), std::nullopt);
  EXPECT_EQ(pane_.folderRow()->subtitle(), QStringLiteral("Your desktop folder, as standard."));
  EXPECT_EQ(folderLineNow(), QLatin1Char('~') + system.mid(home.size()));
  EXPECT_FALSE(pane_.systemFolderLink()->isVisible());
  pane_.revealButton()->click();
  // The list still holds "/srv/shots" from the first click, so only its last entry is compared.
  EXPECT_EQ(revealed_.back(), system);
}

TEST_F(SavingPaneTest, AFolderThatCannotBeWrittenIsStillShownAsChosen) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString file = root.filePath(QStringLiteral("in the way"));
  QFile blocker(file);
  // Opening for writing creates the file, so the chosen path names a file where a folder should
  // be.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  // Nothing is ever made at this path; it stands for a chosen folder that does not exist.
  const QString removed = root.filePath(QStringLiteral("gone"));
  for (const QString& folder : {file, removed}) {
    SCOPED_TRACE(folder.toStdString());
    prefs_->setSaveFolderChosen(folder);
    EXPECT_EQ(folderLineNow(), folder);
    EXPECT_EQ(pane_.folderRow()->subtitle(), QStringLiteral("A folder you chose."));
  }
  // Nothing is created by showing it.
  EXPECT_FALSE(QFileInfo::exists(removed));
}

TEST_F(SavingPaneTest, TypingThePatternStoresEachKeyAndTheChipsAndDefaultFollow) {
  QLineEdit& field = *pane_.patternField();
  EXPECT_EQ(field.text(), FileNamer::defaultTemplate());
  EXPECT_FALSE(pane_.defaultButton()->isVisible());

  field.setFocus();
  field.selectAll();
  test::typeKey(field, Qt::Key_Backspace);
  // The empty text is stored as it is. The standard pattern is not written back, or the field
  // would refill while the user is still typing.
  EXPECT_EQ(prefs_->fileNameTemplate(), QString());
  EXPECT_TRUE(pane_.defaultButton()->isVisible());
  // An empty pattern still names files.
  EXPECT_TRUE(pane_.imageChip()->name().endsWith(QStringLiteral(".png")));
  // A name longer than the bare ending has something in front of ".png".
  EXPECT_GT(pane_.imageChip()->name().size(), QStringLiteral(".png").size());

  const QString typed = FileNamer::defaultTemplate();
  QString stored;
  for (const QChar key : typed) {
    // The key code is 0 because the line edit inserts the event's text, which lets one loop type
    // letters, braces and spaces alike.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
    QApplication::sendEvent(&field, &press);
    stored += key;
    // Checked after each key, so half-typed parts such as "{da" must be stored unchanged as well.
    ASSERT_EQ(prefs_->fileNameTemplate(), stored);
  }
  // The button goes by the text, not by whether it was edited: typing the standard pattern out by
  // hand hides it again.
  EXPECT_FALSE(pane_.defaultButton()->isVisible());

  // Token buttons are found by object name, which is the token itself.
  pane_.tokens()->findChild<QAbstractButton*>(QStringLiteral("{n}"))->click();
  EXPECT_EQ(field.text(), typed + QStringLiteral("{n}"));
  // Three Backspaces, one for each character of "{n}": in the field a part is plain text.
  test::typeKey(field, Qt::Key_Backspace);
  test::typeKey(field, Qt::Key_Backspace);
  test::typeKey(field, Qt::Key_Backspace);
  test::typeKey(field, Qt::Key_Space);
  // A space at the end is kept in the stored pattern; trimming it here would swallow the space
  // before the next word.
  EXPECT_EQ(prefs_->fileNameTemplate(), typed + QStringLiteral(" "));
  pane_.tokens()->findChild<QAbstractButton*>(QStringLiteral("{n}"))->click();
  EXPECT_EQ(field.text(), typed + QStringLiteral(" {n}"));
  EXPECT_TRUE(pane_.defaultButton()->isVisible());
  // The counter starts at 0, so the sample shows 001. The ending also leaves no room for a scale
  // suffix, which relies on the page being on a 1× screen.
  EXPECT_TRUE(pane_.imageChip()->name().endsWith(QStringLiteral(" 001.png"))) << pane_.imageChip()->name().toStdString();
  EXPECT_TRUE(pane_.recordingChip()->name().endsWith(QStringLiteral(" 001.mp4")));

  pane_.defaultButton()->click();
  EXPECT_EQ(prefs_->fileNameTemplate(), FileNamer::defaultTemplate());
  EXPECT_EQ(field.text(), FileNamer::defaultTemplate());
  EXPECT_FALSE(pane_.defaultButton()->isVisible());
}

// A part goes where the caret is, in place of what is selected, with nothing around it;
// the field keeps the focus and the caret follows the part.
TEST_F(SavingPaneTest, APartGoesWhereTheCaretIs) {
  QLineEdit& field = *pane_.patternField();
  // Two spaces after "Shot": the caret at 5 stands between them, so the part lands with one on
  // each side.
  prefs_->setFileNameTemplate(QStringLiteral("Shot  at {time}"));
  QAbstractButton* date = pane_.tokens()->findChild<QAbstractButton*>(QStringLiteral("{date}"));
  QAbstractButton* counter = pane_.tokens()->findChild<QAbstractButton*>(QStringLiteral("{n}"));
  field.setFocus();
  field.setCursorPosition(5);
  date->click();
  EXPECT_EQ(prefs_->fileNameTemplate(), QStringLiteral("Shot {date} at {time}"));
  // The caret was at 5 and "{date}" has six characters, so it ends at 11, just behind the part.
  EXPECT_EQ(field.cursorPosition(), 11);
  // Without a focused window no widget can hold the focus, so the check is waived there.
  EXPECT_TRUE(field.hasFocus() || !QApplication::focusWindow());
  field.setCursorPosition(0);
  counter->click();
  EXPECT_EQ(prefs_->fileNameTemplate(), QStringLiteral("{n}Shot {date} at {time}"));
  // "at" selected: the part takes its place.
  field.setSelection(15, 2);
  // In "{n}Shot {date} at {time}" the word "at" takes up 15 and 16. The click must replace the
  // selection, not insert beside it.
  counter->click();
  EXPECT_EQ(prefs_->fileNameTemplate(), QStringLiteral("{n}Shot {date} {n} {time}"));
  EXPECT_EQ(field.text(), prefs_->fileNameTemplate());
}

// The sample names are those of a capture of the page's own screen, of a program that
// runs: no size, scale or program the user does not have.
TEST(SavingPaneSamples, NameTheScreenThePageIsOnAndARunningProgram) {
  test::ScratchPreferences prefs;
  prefs->setFileNameTemplate(QStringLiteral("{app} {w}x{h}"));
  int asked = 0;
  SavingPane pane(*prefs, {[](const QString&) {},
                           [&] {
                             ++asked;
                             return std::optional<QString>(QStringLiteral("Text Editor"));
                           }});
  pane.show();
  const QScreen* screen = pane.screen();
  ASSERT_NE(screen, nullptr);
  // At a ratio of 1 the screen's geometry equals its pixels and names get no suffix. At 2 the
  // expected size below would be half of the real one.
  ASSERT_EQ(screen->devicePixelRatio(), 1);
  const QString size =
      QStringLiteral("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height());
  EXPECT_EQ(pane.imageChip()->name(), QStringLiteral("Text Editor ") + size + QStringLiteral(".png"));
  EXPECT_EQ(pane.recordingChip()->name(), QStringLiteral("Text Editor ") + size + QStringLiteral(".mp4"));
  // Asked when made and when shown, not at each change of the pattern.
  const int before = asked;
  prefs->setFileNameTemplate(QStringLiteral("{app}"));
  // Compared with the count taken just before, so the test does not fix how often showing the page
  // asks.
  EXPECT_EQ(asked, before);

  // With no other program's window, the one that runs for sure: this one.
  SavingPane alone(*prefs, {[](const QString&) {}});
  // This page is never shown, so its names must be ready once it is built.
  EXPECT_EQ(alone.imageChip()->name(), QStringLiteral("Pictavo.png"));
}

// The test's screens are 1×: the chips show the names its captures get, without "@2x".
TEST_F(SavingPaneTest, SwitchesAndSegmentsChangeTheChipsAndTheSizeSubtitle) {
  for (const QScreen* screen : QGuiApplication::screens()) ASSERT_EQ(screen->devicePixelRatio(), 1);
  EXPECT_TRUE(pane_.imageChip()->name().endsWith(QStringLiteral(".png")));
  EXPECT_FALSE(pane_.imageChip()->name().contains(QStringLiteral("@2x")));
  EXPECT_EQ(pane_.sizeRow()->subtitle(), QStringLiteral("Sharp: every pixel of a 2× screen, named @2x."));
  EXPECT_EQ(pane_.formatPicker()->chosen(), 0);
  EXPECT_EQ(pane_.formatPicker()->segment(1)->text(), QStringLiteral("JPEG"));
  ASSERT_EQ(pane_.sizePicker()->count(), 2);
  EXPECT_EQ(pane_.sizePicker()->segment(0)->text(), QStringLiteral("Sharp @2x"));
  EXPECT_EQ(pane_.sizePicker()->segment(1)->text(), QStringLiteral("1×"));

  const QString recording = pane_.recordingChip()->name();
  pane_.sizePicker()->segment(1)->click();
  EXPECT_TRUE(prefs_->downscaleRetina());
  EXPECT_EQ(pane_.sizeRow()->subtitle(), QStringLiteral("1×: half the pixels, smaller files."));
  // There was no suffix before the click either, as the screen is 1×; here the preference and the
  // subtitle show that the choice took effect.
  EXPECT_FALSE(pane_.imageChip()->name().contains(QStringLiteral("@2x")));
  EXPECT_TRUE(pane_.imageChip()->name().endsWith(QStringLiteral(".png")));

  pane_.formatPicker()->segment(1)->click();
  EXPECT_EQ(prefs_->imageFormat(), ImageFormat::jpeg);
  // The time of day is not known, so the name is compared with its own end. The last twelve
  // characters should be like "05.06.07.jpg", eight for the time and four for the ending; " at "
  // right before them means nothing slipped in between.
  EXPECT_TRUE(pane_.imageChip()->name().endsWith(QStringLiteral(" at ") + pane_.imageChip()->name().right(12)));
  EXPECT_TRUE(pane_.imageChip()->name().endsWith(QStringLiteral(".jpg")));

  prefs_->setSmartNames(true);
  EXPECT_TRUE(pane_.imageChip()->name().startsWith(QStringLiteral("Rental contract ")));
  EXPECT_TRUE(pane_.recordingChip()->name().startsWith(QStringLiteral("Rental contract Recording ")));
  EXPECT_TRUE(pane_.recordingChip()->name().endsWith(QStringLiteral(".mp4")));
  EXPECT_NE(pane_.recordingChip()->name(), recording);
}

// The folder dialog of the page, answered once it is shown.
void answerDialog(const std::function<void(QFileDialog&)>& answer) {
  // Call this before `chooseFolder`, which returns once the dialog is answered. The timer fires
  // when the dialog's own event loop runs. `answer` is copied because this function has returned
  // by then.
  QTimer::singleShot(0, [answer] {
    QFileDialog* dialog = nullptr;
    test::waitUntil([&] {
      dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      return dialog && dialog->isVisible();
    });
    // Stays null when no file dialog came up in time; the answer is then skipped.
    if (dialog) answer(*dialog);
  });
}

TEST_F(SavingPaneTest, OnlyAConfirmedFolderIsStoredAndTheSameOneAnnouncesNothing) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString chosen = root.filePath(QStringLiteral("new shots"));
  ASSERT_TRUE(QDir().mkpath(chosen));
  prefs_->setSaveFolderChosen(root.path());
  int announced = 0;
  // Connected after the first folder is stored, so that change is not counted. The comparison adds
  // 1 for this setting and 0 for others.
  QObject::connect(&*prefs_, &Preferences::changed, [&](Preferences::Setting setting) {
    announced += setting == Preferences::Setting::saveFolderChosen;
  });

  QString startedAt;
  QString acceptLabel;
  answerDialog([&](QFileDialog& dialog) {
    startedAt = dialog.directory().absolutePath();
    acceptLabel = dialog.labelText(QFileDialog::Accept);
    dialog.reject();
  });
  pane_.chooseFolder();
  EXPECT_EQ(startedAt, root.path());
  EXPECT_EQ(acceptLabel, QStringLiteral("Use This Folder"));
  // Cancelling leaves the earlier choice in place and announces nothing.
  EXPECT_EQ(prefs_->saveFolderChosen(), root.path());
  EXPECT_EQ(announced, 0);

  // The first round changes the folder and announces it once. The second confirms the same folder,
  // so the count has to stay at 1.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    answerDialog([&](QFileDialog& dialog) {
      // `accept` is protected in `QFileDialog` but public in `QDialog`, hence the cast below;
      // being virtual, it still runs the file dialog's own version.
      dialog.selectFile(chosen);
      // What "Use This Folder" does.
      static_cast<QDialog&>(dialog).accept();
    });
    pane_.chooseFolder();
    EXPECT_EQ(prefs_->saveFolderChosen(), chosen);
    EXPECT_EQ(announced, 1);
  }
  EXPECT_EQ(folderLineNow(), chosen);
}

// The right edge of `widget` in the page's visible area.
int rightEdge(SavingPane& pane, QWidget& widget) { return widget.mapTo(pane.viewport(), QPoint(widget.width(), 0)).x(); }

TEST_F(SavingPaneTest, PageWithBothChipsFitsTheWindowAtItsNarrowest) {
  prefs_->setSaveFolderChosen(QDir::homePath() + QStringLiteral("/Pictures/Pictavo"));
  // The sample names carry the time of day, so the page is measured rather than compared.
  EXPECT_FALSE(test::rendered(pane_).isNull());
  EXPECT_GT(pane_.imageChip()->width(), 0);
  // Equal texts mean the chip shows the full name and has not shortened it.
  EXPECT_EQ(pane_.imageChip()->shownName(), pane_.imageChip()->name());
  EXPECT_EQ(pane_.recordingChip()->shownName(), pane_.recordingChip()->name());
  // The token row gives way rather than push the controls past the window's edge.
  pane_.resize(SettingsView::minimumSize.width() - SettingsView::sidebarWidth, 760);
  // The image is dropped; the page is drawn at its new width before the edges are measured.
  test::rendered(pane_);
  for (QWidget* control : {static_cast<QWidget*>(pane_.revealButton()), static_cast<QWidget*>(pane_.sizePicker()),
                           static_cast<QWidget*>(pane_.formatPicker()),
                           static_cast<QWidget*>(pane_.tokens()->buttons().back())}) {
    // Measured against the viewport rather than the page, so room taken by a scroll bar counts as
    // lost. Equality is allowed because the edge is the first position past the control.
    EXPECT_LE(rightEdge(pane_, *control), pane_.viewport()->width()) << control->metaObject()->className();
  }
}

}  // namespace
}  // namespace tovi
