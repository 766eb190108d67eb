// What a history cell shows of its row: the highlighted search words, the badge's
// duration, the date, the pixel size and the line under them.
#include "Tovi/History/HistoryCell.h"

#include "ToviKit/History/FoldedText.h"
#include "ToviKit/Video/DurationText.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <set>

namespace tovi {
namespace {

// Calls the text functions behind a history cell directly, without making a cell, and compares the
// strings and ranges they return. The ranges index the very string passed to highlights(), so
// marked() cuts them out of that string and the expectations read as words, in the order the
// ranges came. The excerpt test chains two of the functions: textLine() shortens the row's text,
// then highlights() runs on the shortened line. The tests share no state and may run in any order.
QStringList marked(const QString& excerpt, const QString& query) {
  QStringList parts;
  for (const HistoryCell::Highlight& h : HistoryCell::highlights(excerpt, query)) parts << excerpt.mid(h.start, h.length);
  return parts;
}

TEST(HistoryCell, HighlightsEveryOccurrenceOfEveryWordWhateverCaseAndAccents) {
  // Ranges come grouped by query word, not by position: both pelicans precede "Café", although it
  // stands between them in the text.
  EXPECT_EQ(marked(QStringLiteral("…the PELICAN at the Café, pelican…"), QStringLiteral("Pelican cafe")),
            (QStringList{"PELICAN", "pelican", "Café"}));
  // A decomposed é is one character: its mark is highlighted with its letter.
  EXPECT_EQ(marked(QStringLiteral("CAFE\u0301 cafe"), QStringLiteral("  café\n")),
            (QStringList{QStringLiteral("CAFE\u0301"), "cafe"}));
  // Matches of one word do not overlap: "aa" is found at 0 and 2, not also at 1.
  EXPECT_EQ(marked(QStringLiteral("aaaa"), QStringLiteral("aa")), (QStringList{"aa", "aa"}));
  EXPECT_TRUE(HistoryCell::highlights(QStringLiteral("pelican"), QStringLiteral(" \t\n")).empty());
  // A lone combining mark leaves no letter to look for, so it must give no range rather than match
  // everywhere.
  EXPECT_TRUE(HistoryCell::highlights(QStringLiteral("pelican"), QStringLiteral("\u0301")).empty());
}

TEST(HistoryCell, AHugeMixedTextGivesABoundedExcerptHighlightedOnWholeCharacters) {
  // Combining marks, emoji (a family joined by ZWJ, a flag) and right-to-left words,
  // repeated to 100,000 characters, with the word in the middle.
  const QString piece = QStringLiteral("e\u0301\u0302 👨‍👩‍👧 🇩🇪 שלום مرحبا ");
  // size() counts UTF-16 units, not characters; only whole pieces are appended, so no character is
  // cut before the word.
  QString text;
  while (text.size() < 50000) text += piece;
  text += QStringLiteral("PeliCAN👨‍👩‍👧pelican ");
  while (text.size() < 100000) text += piece;
  HistoryItem row;
  row.text = text;
  const HistoryCell::TextLine line = HistoryCell::textLine(row, QStringLiteral("pelican שלום"));
  ASSERT_TRUE(line.excerpt);
  // 18 characters before the word, 70 after it, an ellipsis at each end.
  EXPECT_LE(FoldedText::characterCount(line.text), 18 + 7 + 70 + 2);

  const FoldedText characters(line.text);
  std::set<qsizetype> bounds;
  // The loop includes count() itself, so that a highlight reaching the end of the line has a known
  // bound too.
  for (qsizetype i = 0; i <= characters.count(); ++i) bounds.insert(characters.offset(i));
  const auto found = HistoryCell::highlights(line.text, QStringLiteral("pelican שלום"));
  // The text holds only two pelicans, so a third range proves that the right-to-left word was
  // found as well.
  EXPECT_GE(found.size(), 3u);
  for (const HistoryCell::Highlight& h : found) {
    EXPECT_TRUE(bounds.count(h.start) && bounds.count(h.start + h.length)) << h.start << "+" << h.length;
  }
}

TEST(HistoryCell, TheBadgeReadsMinutesAndSecondsRoundedHalvesAwayFromZero) {
  // Rounding comes before the split into minutes: 59.6 becomes 60 and reads 1:00, not 0:60.
  // Minutes run past 59, as there is no hours field.
  const std::pair<double, const char*> cases[] = {{75.4, "1:15"}, {3600, "60:00"}, {59.6, "1:00"}, {0.4, "0:00"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(DurationText::of(seconds), QLatin1String(text)) << seconds;
}

TEST(HistoryCell, TheDateHasDayShortMonthAndTimeButNoYear) {
  const QDateTime created(QDate(2026, 3, 5), QTime(14, 7));
  struct Case {
    QLocale locale;
    QString time;
  };
  const Case cases[] = {{QLocale::c(), QStringLiteral("14:07")},
                        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("14:07")},
                        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("2:07")}};
  for (const Case& c : cases) {
    const QString text = HistoryCell::dateText(created, c.locale);
    SCOPED_TRACE(text.toStdString());
    // Neither 14:07 nor 2:07 contains a 5, so this digit can only be the day.
    EXPECT_TRUE(text.contains(QLatin1Char('5')));
    EXPECT_TRUE(text.contains(c.locale.monthName(3, QLocale::ShortFormat)));
    EXPECT_TRUE(text.contains(c.time));
    // "26" catches the year with four digits or two; the day and the time never contain it.
    EXPECT_FALSE(text.contains(QStringLiteral("26")));
    // QLocale counts months from 1, so April here would mean an index one too high.
    EXPECT_FALSE(text.contains(c.locale.monthName(4, QLocale::ShortFormat)));
  }
  EXPECT_TRUE(HistoryCell::dateText(created, QLocale(QLocale::English, QLocale::UnitedStates))
                  .contains(QStringLiteral("PM"), Qt::CaseInsensitive));
}

TEST(HistoryCell, StillsShowTheirPixelSizeAndTheTextOrAppUnderIt) {
  HistoryItem still;
  still.kind = CaptureKind::window;
  still.pixelWidth = 2880;
  still.pixelHeight = 1800;
  EXPECT_EQ(HistoryCell::sizeText(still), QStringLiteral("2880\u00D71800"));
  // Without text or app: date and size only.
  EXPECT_TRUE(HistoryCell::textLine(still, QStringLiteral("pelican")).text.isEmpty());

  still.appName = QStringLiteral("Notes");
  still.text = QStringLiteral("A pelican on the pier");
  EXPECT_EQ(HistoryCell::textLine(still, QString()).text, QStringLiteral("Notes"));
  EXPECT_FALSE(HistoryCell::textLine(still, QString()).excerpt);
  // A query the text does not contain falls back to the application's name, as an empty query
  // does.
  EXPECT_EQ(HistoryCell::textLine(still, QStringLiteral("heron")).text, QStringLiteral("Notes"));
  const HistoryCell::TextLine found = HistoryCell::textLine(still, QStringLiteral("PELICAN"));
  EXPECT_TRUE(found.excerpt);
  EXPECT_TRUE(found.text.contains(QStringLiteral("pelican on the pier")));

  // The pixel size is still set on the row, so the empty result depends on the kind alone.
  for (CaptureKind video : {CaptureKind::recording, CaptureKind::gif}) {
    still.kind = video;
    EXPECT_EQ(HistoryCell::sizeText(still), QString());
  }
}

}  // namespace
}  // namespace tovi
