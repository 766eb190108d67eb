// The thumbnail corner picker bound to a preference, and the file-name chip.
#include "Tovi/Settings/ThumbnailPositionPicker.h"

#include "SettingsTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Settings/FileChip.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// The picker bound to the preference the Thumbnails page binds it to, redrawn on change.
struct BoundPicker {
  // Declared before the picker, whose callbacks read it through `this`: it is built first and
  // destroyed last. The captured `this` also means that a BoundPicker must stay where it was
  // built.
  test::ScratchPreferences prefs;
  ThumbnailPositionPicker picker{{.get = [this] { return prefs->quickAccessOnRight(); },
                                  .set = [this](bool right) { prefs->setQuickAccessOnRight(right); }}};
  // Counts the announced changes of this one setting; changes of other settings are passed over.
  int changes = 0;

  BoundPicker() {
    // A click stores the value through `set`, the preferences announce the change, and refresh
    // redraws the picker. A change made elsewhere takes the same path from the announcement on.
    // With the picker as context, the connection ends when the picker does.
    QObject::connect(&*prefs, &Preferences::changed, &picker, [this](Preferences::Setting setting) {
      if (setting != Preferences::Setting::quickAccessOnRight) return;
      ++changes;
      picker.refresh();
    });
    picker.show();
  }
};

// Whether the ring of an option is drawn in the accent colour.
bool accentRing(ThumbnailPositionPicker& picker, bool right) {
  QAbstractButton* option = picker.option(right);
  // The option is drawn by itself, so the point below is counted from its own corner. Using the
  // option's width as a pixel position relies on one pixel to a point.
  const QImage image = test::rendered(*option);
  // The middle of the ring's top edge, 1 point inside the option's top.
  return test::near(image.pixelColor(option->width() / 2, 1), picker.palette().color(QPalette::Highlight), 30);
}

TEST(ThumbnailPositionPicker, ClicksAndOutsideChangesMoveTheSelection) {
  struct Case {
    const char* name;
    bool start;
    bool clickRight;
    bool expected;
    int changes;
  };
  // Clicking the side that is already selected announces no change; clicking the other side
  // announces exactly one.
  const Case cases[] = {
      {"click the selected left", false, false, false, 0},
      {"click the other, right", false, true, true, 1},
      {"click the selected right", true, true, true, 0},
      {"click the other, left", true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundPicker bound;
    bound.prefs->setQuickAccessOnRight(c.start);
    // Setting the start value may itself announce a change, as going from the default left to
    // right does. Counting starts again here so that only the click is measured.
    bound.changes = 0;
    EXPECT_EQ(bound.picker.isSelected(c.start), true);
    test::click(*bound.picker.option(c.clickRight));
    EXPECT_EQ(bound.prefs->quickAccessOnRight(), c.expected);
    EXPECT_EQ(bound.changes, c.changes);
    EXPECT_TRUE(bound.picker.isSelected(c.expected));
    EXPECT_FALSE(bound.picker.isSelected(!c.expected));
    // Both rings are checked, so a picker that moved its selection but left the old ring in the
    // accent colour would fail.
    EXPECT_TRUE(accentRing(bound.picker, c.expected));
    EXPECT_FALSE(accentRing(bound.picker, !c.expected));
  }
}

TEST(ThumbnailPositionPicker, FollowsAChangeMadeElsewhere) {
  BoundPicker bound;
  // Fresh preferences place the thumbnails on the left.
  EXPECT_TRUE(bound.picker.isSelected(false));
  bound.prefs->setQuickAccessOnRight(true);
  EXPECT_TRUE(bound.picker.isSelected(true));
  EXPECT_FALSE(bound.picker.isSelected(false));
  EXPECT_TRUE(accentRing(bound.picker, true));
  EXPECT_FALSE(accentRing(bound.picker, false));
  EXPECT_EQ(bound.picker.option(false)->text(), QStringLiteral("Bottom left"));
  EXPECT_EQ(bound.picker.option(true)->text(), QStringLiteral("Bottom right"));
  bound.picker.adjustSize();
  EXPECT_TRUE(test::looksAsItsPicture(bound.picker, QStringLiteral("picker")));
}

TEST(FileChip, FilmOnlyForExactVideoEndings) {
  struct Case {
    const char* name;
    const char* symbol;
  };
  // The ending is matched with its dot and in lower case, and only at the very end of the name:
  // "mp4" has no dot, "a.MP4" differs in case and "a.mp4.png" ends otherwise, so all three get the
  // photo sign. An empty name does too.
  const Case cases[] = {
      {"a.mp4", "film"},  {"a.gif", "film"},   {"a.MP4", "photo"}, {"a.Gif", "photo"},
      {"a.png", "photo"}, {"mp4", "photo"},    {"a.mp4.png", "photo"}, {"", "photo"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileChip::symbolFor(QString::fromLatin1(c.name)), QLatin1String(c.symbol)) << c.name;
  }
  // Both signs are drawn and differ.
  EXPECT_NE(SymbolIcon::render(u"film", 15, 1), SymbolIcon::render(u"photo", 15, 1));
  EXPECT_FALSE(SymbolIcon::render(u"film", 15, 1).isNull());
}

TEST(FileChip, LongNamesLoseTheirMiddle) {
  // 11 characters in front, 180 in the middle and 9 at the end make 200, far more than fits in a
  // chip 260 wide.
  const QString name = QStringLiteral("Screenshot ") + QString(180, QLatin1Char('x')) + QStringLiteral(" 2026.png");
  ASSERT_EQ(name.size(), 200);
  FileChip chip(name);
  chip.resize(260, chip.sizeHint().height());
  const QString shown = chip.shownName();
  EXPECT_LT(shown.size(), name.size());
  // Both ends must survive, as they hold the readable start and the file's ending; only the run of
  // x may be cut.
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Screenshot x"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral(" 2026.png"))) << shown.toStdString();
  // 0x2026 is the code point of the ellipsis and has nothing to do with the 2026 in the name.
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  EXPECT_TRUE(test::looksAsItsPicture(chip, QStringLiteral("chip-long")));

  // A name that fits is shown whole.
  FileChip fits(QStringLiteral("Screenshot 2026-03-14 at 09.41.07.png"));
  // The size hint has to leave room for the whole name, or the chip would shorten it even at its
  // preferred size.
  fits.resize(fits.sizeHint());
  EXPECT_EQ(fits.shownName(), fits.name());
  EXPECT_TRUE(test::looksAsItsPicture(fits, QStringLiteral("chip")));
  FileChip film(QStringLiteral("Recording 2026-03-14 at 09.41.07.mp4"));
  film.resize(film.sizeHint());
  EXPECT_TRUE(test::looksAsItsPicture(film, QStringLiteral("chip-film")));
}

}  // namespace
}  // namespace tovi
