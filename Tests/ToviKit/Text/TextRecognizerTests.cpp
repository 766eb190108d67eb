/*
 * Checks text recognition from the pure helpers up to whole readings. Row ordering, the choice
 * between lines and codes, and hashing are tested on hand-built lines; the rest draws images,
 * reads them and compares texts and boxes with what was drawn. Readings take the image, a fast
 * flag, the languages and whether codes are wanted, and run either at once or through a future on
 * a worker. They give a result or an error, so each outcome is tested before use. The reading
 * tests need the engine's English data installed.
 */
#include "ToviKit/Text/TextRecognizer.h"

#include "TextRecognizerFixtures.h"

#include <gtest/gtest.h>
#include <QCoroFuture>
#include <QCoroTask>
#include <QSet>

namespace tovi {
namespace {

using test::DrawnText;
using TextRecognizer::Line;
using TextRecognizer::Result;

Line line(const char* text, double x, double y, double width, double height) {
  return {QString::fromUtf8(text), Rect(x, y, width, height)};
}

QStringList textsOf(const std::vector<Line>& lines) {
  QStringList texts;
  for (const Line& l : lines) texts << l.text;
  return texts;
}

// `lines` is the order in which the engine might deliver them; `expected` holds the texts after
// sorting.
struct OrderCase {
  const char* name;
  std::vector<Line> lines;
  QStringList expected;
};

// Lines are taken by their vertical middle. One joins the current row if its middle is less than
// half the smaller height away from that of the row's first line; otherwise it opens a new row.
// Within a row the left edge decides. Measuring against the first line, not the previous one,
// keeps slanting text from merging: in the drift case that starts further right, c is leftmost at
// 5 and would come first if it joined through b.
TEST(TextRecognizerReadingOrder, GroupsRowsAgainstTheirFirstLine) {
  // The limit itself is excluded. Middles 20 and 30 are 10 apart and half of 20 is 10, so the
  // lines part; moving one up to 9.9 makes the distance 9.9 and they join. For the same reason
  // zero heights cannot share a row, since 0 is not less than 0. Ties keep their earlier order, so
  // both sorting steps must be stable. The box with negative sizes covers 20 to 60 by 10 to 30,
  // which puts it right of a.
  const std::vector<OrderCase> cases{
      {"empty", {}, {}},
      {"one line", {line("only", 5, 5, 40, 10)}, {"only"}},
      {"one row of different heights, right part first",
       {line("world", 120, 12, 60, 16), line("hello", 10, 10, 80, 20)},
       {"hello", "world"}},
      {"rows come top to bottom",
       {line("second", 10, 50, 80, 20), line("first", 10, 10, 80, 20)},
       {"first", "second"}},
      // Middles 20, 27, 34: each neighbour pair is within 10 of the other, but the
      // third is 14 from the row's first line, so it opens a row of its own.
      {"stair-step drift against the anchor",
       {line("c", 30, 24, 10, 20), line("b", 20, 17, 10, 20), line("a", 10, 10, 10, 20)},
       {"a", "b", "c"}},
      {"drift in a row that starts further right",
       {line("c", 5, 24, 10, 20), line("b", 20, 17, 10, 20), line("a", 40, 10, 10, 20)},
       {"b", "a", "c"}},
      // Middles 20 and 30 with heights 20 and 40: exactly half the smaller height.
      {"exactly half the smaller height opens a new row",
       {line("right", 100, 10, 50, 20), line("left", 10, 10, 50, 40)},
       {"right", "left"}},
      {"just under half the smaller height joins",
       {line("right", 100, 10, 50, 20), line("left", 10, 9.9, 50, 40)},
       {"left", "right"}},
      {"zero heights never share a row",
       {line("low", 10, 30, 50, 0), line("same b", 5, 20, 50, 0), line("same a", 90, 20, 50, 0)},
       {"same b", "same a", "low"}},
      {"equal left edges keep the order of their middles",
       {line("lower", 10, 12, 50, 20), line("upper", 10, 10, 50, 20)},
       {"upper", "lower"}},
      {"equal left edges and middles keep the incoming order",
       {line("one", 10, 10, 50, 20), line("two", 10, 10, 50, 20)},
       {"one", "two"}},
      {"negative sizes are measured standardized",
       {line("b", 60, 30, -40, -20), line("a", 0, 12, 15, 16)},
       {"a", "b"}},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(textsOf(TextRecognizer::readingOrder(c.lines)), c.expected) << c.name;
  }
}

TEST(TextRecognizerReadingOrder, KeepsEveryLineWithItsBox) {
  // The middles 5 and 6 are closer than half of 10, so both lines share a row and a, further left,
  // moves to the front.
  const std::vector<Line> lines{line("b", 50, 0, 10, 10), line("a", 0, 1, 10, 10)};
  const std::vector<Line> ordered = TextRecognizer::readingOrder(lines);
  ASSERT_EQ(ordered.size(), 2u);
  // Compares whole lines, so a box that got swapped or altered on the way would show.
  EXPECT_EQ(ordered[0], lines[1]);
  EXPECT_EQ(ordered[1], lines[0]);
}

// What counts is whether the joined text is empty, not whether there are lines. One empty line
// joins to "" and gives way to the codes, while two join to "\n", which is text and keeps the
// codes out.
TEST(TextRecognizerResult, TextFallsBackToCodesOnlyWithoutLineText) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
    QStringList codes;
    QString expected;
  };
  const std::vector<Case> cases{
      {"nothing", {}, {}, ""},
      {"lines joined", {line("a", 0, 0, 1, 1), line("b", 0, 9, 1, 1)}, {}, "a\nb"},
      {"lines without their codes", {line("a", 0, 0, 1, 1)}, {"code"}, "a"},
      {"codes alone", {}, {"one", "two"}, "one\ntwo"},
      {"an empty line gives way to the codes", {line("", 0, 0, 1, 1)}, {"code"}, "code"},
      {"an empty code is kept", {}, {"", "x"}, "\nx"},
      {"two empty lines are text", {line("", 0, 0, 1, 1), line("", 0, 9, 1, 1)}, {"c"}, "\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((Result{c.lines, c.codes}.text()), c.expected) << c.name;
  }
}

TEST(TextRecognizerLine, EqualLinesHashAlike) {
  const Line a = line("same", 10, 20, 30, 40);
  // From 40 back by 30 and from 60 back by 40: the same area as `a`, written from its far corner.
  // A hash over the raw numbers would differ.
  const Line flipped = line("same", 40, 60, -30, -40);
  EXPECT_EQ(qHash(a, 7), qHash(Line(a), 7));
  EXPECT_EQ(qHash(a), qHash(flipped));
  EXPECT_NE(a, line("other", 10, 20, 30, 40));
  EXPECT_NE(a, line("same", 10, 20, 30, 41));
  // Three entries, two of them equal, collapse to two. This needs equality and hash to agree.
  const QSet<Line> set{a, a, line("other", 10, 20, 30, 40)};
  EXPECT_EQ(set.size(), 2);
}

// Every line must lie where it was drawn, give or take the engine's own margins.
void expectBoxNear(const Rect& box, const QRect& drawn, const QString& text) {
  constexpr int kSlack = 6;
  EXPECT_NEAR(box.minX(), drawn.left(), kSlack) << text.toStdString();
  EXPECT_NEAR(box.minY(), drawn.top(), kSlack) << text.toStdString();
  // right() and bottom() name the last pixel inside, so one is added to get the far edge.
  EXPECT_NEAR(box.maxX(), drawn.right() + 1, kSlack) << text.toStdString();
  EXPECT_NEAR(box.maxY(), drawn.bottom() + 1, kSlack) << text.toStdString();
}

TEST(TextRecognizerRecognize, ReadsLinesInOrderWithTheirBoxes) {
  const std::vector<DrawnText> drawn{{"The quick brown fox jumps", {24, 20}},
                                     {"over the lazy dog again", {24, 64}},
                                     {"Seven silver swans swim", {24, 108}}};
  std::vector<QRect> boxes;
  const QImage image = test::textImage({480, 150}, drawn, 22, &boxes);
  const auto outcome = TextRecognizer::recognizeSynchronously(image, false, {}, true);
  ASSERT_TRUE(outcome);
  // Stopping here on a mismatch also protects the loop below, which indexes the lines by the
  // number of drawn texts.
  ASSERT_EQ(textsOf(outcome->lines),
            (QStringList{"The quick brown fox jumps", "over the lazy dog again", "Seven silver swans swim"}));
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    expectBoxNear(outcome->lines[i].box, boxes[i], drawn[i].text);
  }
  // Codes were asked for; an image without any gives an empty list, not an error.
  EXPECT_TRUE(outcome->codes.isEmpty());
  EXPECT_EQ(outcome->text(), "The quick brown fox jumps\nover the lazy dog again\nSeven silver swans swim");
}

// A scrolling capture's page, taller than the engine takes at once: every line is read
// once, in order, where it lies on the page, also a line inside two tiles' overlap and
// one cut by a tile's edge.
TEST(TextRecognizerRecognize, ReadsATallPageInTilesEachLineOnce) {
  const int boundary = TextRecognizer::tileHeight;  // the first tile's lower edge
  // The second text lies 250 pixels above the first tile's lower edge, where the next tile sees it
  // as well, so it must not appear twice. The third starts 14 pixels above that edge and, being
  // taller than that, is cut there; the whole line has to win over the fragment.
  const std::vector<DrawnText> drawn{{"Quarterly figures for March", {24, 40}},
                                     {"Inside the overlap of two tiles", {24, boundary - 250}},
                                     {"Cut by the edge of a tile", {24, boundary - 14}},
                                     {"Somewhere in the middle", {24, 16000}},
                                     {"The very last line", {24, 33000}}};
  std::vector<QRect> boxes;
  // At 33050 pixels the page is higher than 32767, the greatest width that
  // BadInputGivesAnErrorOrNothing expects to pass. Too much height is split into tiles, whereas
  // too much width is refused.
  const QImage page = test::textImage({440, 33050}, drawn, 22, &boxes);
  const auto outcome = TextRecognizer::recognizeSynchronously(page, false, {}, false);
  ASSERT_TRUE(outcome) << int(outcome.error());
  ASSERT_EQ(textsOf(outcome->lines),
            (QStringList{"Quarterly figures for March", "Inside the overlap of two tiles", "Cut by the edge of a tile",
                         "Somewhere in the middle", "The very last line"}));
  // Boxes must be on the page's scale: one left in its tile's coordinates would be off by the
  // tile's offset, far beyond the slack.
  for (std::size_t i = 0; i < drawn.size(); ++i) expectBoxNear(outcome->lines[i].box, boxes[i], drawn[i].text);
}

TEST(TextRecognizerRecognize, PutsColumnsBackIntoRows) {
  // Two columns: the reading order is row by row, whether the engine reads a column
  // at a time or whole rows.
  const QImage image = test::textImage({640, 140}, {{"Name", {20, 20}},
                                                    {"Jane Doe", {380, 20}},
                                                    {"Street", {20, 60}},
                                                    {"Elm Road", {380, 60}},
                                                    {"Town", {20, 100}},
                                                    {"Riverside", {380, 100}}});
  const auto outcome = TextRecognizer::recognizeSynchronously(image, false, {}, false);
  ASSERT_TRUE(outcome);
  // However the engine cuts a row into lines, they follow each other left to right.
  EXPECT_EQ(textsOf(outcome->lines).join(' '), "Name Jane Doe Street Elm Road Town Riverside");
}

TEST(TextRecognizerRecognize, AQrCodeAloneGivesItsPayloadAsTheText) {
  QImage image(240, 240, QImage::Format_RGB32);
  image.fill(Qt::white);
  const QString payload = QStringLiteral("https://example.org/pictavo?q=42");
  test::drawQrCode(image, payload, {40, 40});

  // There are no lines, so text() falls back to the payload.
  const auto withCodes = TextRecognizer::recognizeSynchronously(image, false, {}, true);
  ASSERT_TRUE(withCodes);
  EXPECT_TRUE(withCodes->lines.empty());
  EXPECT_EQ(withCodes->codes, QStringList{payload});
  EXPECT_EQ(withCodes->text(), payload);

  // The same pixels again, now without codes: the payload found a moment ago must not slip into
  // this answer, and finding nothing is still a success.
  const auto withoutCodes = TextRecognizer::recognizeSynchronously(image, false, {}, false);
  ASSERT_TRUE(withoutCodes);
  EXPECT_TRUE(withoutCodes->codes.isEmpty());
  EXPECT_EQ(withoutCodes->text(), "");
}

TEST(TextRecognizerRecognize, TextWithAQrCodeGivesTheLinesOnly) {
  QImage image = test::textImage({560, 220}, {{"Scan to open the page", {20, 30}}});
  test::drawQrCode(image, QStringLiteral("PICTAVO-7"), {360, 20}, 180);
  // With text present the payload shows up in the codes alone. The exact comparison below also
  // means that no letters may be read out of the code's modules.
  const auto outcome = TextRecognizer::recognizeSynchronously(image, false, {}, true);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->codes, QStringList{"PICTAVO-7"});
  EXPECT_EQ(outcome->text(), "Scan to open the page");
}

TEST(TextRecognizerRecognize, ARepeatedReadingAnswersWhatWasAskedEachTime) {
  // The second and third readings come from the first; codes are read when first asked.
  QImage image = test::textImage({300, 320}, {{"Repeated reading", {20, 20}}});
  test::drawQrCode(image, QStringLiteral("again"), {20, 120}, 180);
  // copy() gives the same pixels in a buffer of their own, so the two images can be matched only
  // by content, not by identity.
  const QImage copy = image.copy();
  // The order matters. The first reading leaves the codes out, the second has to add them to the
  // lines already known, and the third must drop them again.
  const auto first = TextRecognizer::recognizeSynchronously(image, false, {}, false);
  const auto second = TextRecognizer::recognizeSynchronously(copy, false, {}, true);
  const auto third = TextRecognizer::recognizeSynchronously(image, false, {}, false);
  // All three are checked before any is dereferenced.
  ASSERT_TRUE(first && second && third);
  // The engine may also see some letters in the code's modules.
  ASSERT_FALSE(first->lines.empty());
  EXPECT_EQ(first->lines.front().text, "Repeated reading");
  EXPECT_EQ(second->lines, first->lines);
  EXPECT_TRUE(first->codes.isEmpty());
  EXPECT_EQ(second->codes, QStringList{"again"});
  EXPECT_EQ(third->lines, first->lines);
  EXPECT_TRUE(third->codes.isEmpty());

  // Other pixels are read anew.
  const QImage other = test::textImage({300, 320}, {{"Different words", {20, 20}}});
  // Size, format and arguments equal those of the first reading, so only the pixels tell the two
  // images apart.
  const auto fresh = TextRecognizer::recognizeSynchronously(other, false, {}, false);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(textsOf(fresh->lines), QStringList{"Different words"});
}

TEST(TextRecognizerRecognize, ReadsWithTheNamedLanguagesAndFastSettings) {
  const QImage image = test::textImage({420, 70}, {{"Explicit languages", {20, 20}}});
  for (const bool fast : {false, true}) {
    // Both locales are English and differ only in how the territory is given. Naming the same
    // language twice must not be an error.
    const auto outcome = TextRecognizer::recognizeSynchronously(
        image, fast, {QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::English)}, false);
    ASSERT_TRUE(outcome) << fast;
    EXPECT_EQ(outcome->text(), "Explicit languages") << fast;
  }
}

// Nothing to read is a success with empty text; an error is kept for images and languages that
// cannot be handled at all. The language cases use a readable image, so their failure comes from
// the languages alone, and they rely on Welsh data not being installed.
TEST(TextRecognizerRecognize, BadInputGivesAnErrorOrNothing) {
  struct Case {
    const char* name;
    QImage image;
    QList<QLocale> languages;
    std::optional<RecognitionError> error;  // nothing: an empty result
  };
  QImage onePixel(1, 1, QImage::Format_RGB32);
  onePixel.fill(Qt::black);
  QImage tooWide(40000, 4, QImage::Format_Grayscale8);
  tooWide.fill(255);
  QImage widest(32767, 4, QImage::Format_Grayscale8);
  widest.fill(255);
  const QImage text = test::textImage({300, 60}, {{"Some words", {10, 10}}});
  // One missing language fails the whole reading instead of being left out. An empty list is
  // different: it names no language and lets the recognizer choose.
  const std::vector<Case> cases{
      {"null image", QImage(), {}, RecognitionError::invalidImage},
      {"one pixel", onePixel, {}, std::nullopt},
      {"wider than the engine takes", tooWide, {}, RecognitionError::imageTooLarge},
      {"as wide as the engine takes", widest, {}, std::nullopt},
      {"a language without data", text, {QLocale(QLocale::Welsh)}, RecognitionError::languageDataMissing},
      {"one of two languages without data",
       text,
       {QLocale(QLocale::English), QLocale(QLocale::Welsh)},
       RecognitionError::languageDataMissing},
      {"a locale without a language", text, {QLocale::c()}, RecognitionError::languageDataMissing},
  };
  for (const Case& c : cases) {
    const auto outcome = TextRecognizer::recognizeSynchronously(c.image, false, c.languages, true);
    if (c.error) {
      ASSERT_FALSE(outcome) << c.name;
      EXPECT_EQ(outcome.error(), *c.error) << c.name;
    } else {
      ASSERT_TRUE(outcome) << c.name;
      EXPECT_EQ(outcome->text(), "") << c.name;
    }
  }
}

TEST(TextRecognizerRecognize, NoInstalledLanguageDataIsAnError) {
  // Keep this text unlike that of the other tests. A repeated reading may be answered from an
  // earlier one, which would need no language data.
  const QImage image = test::textImage({300, 60}, {{"Unreadable here", {10, 10}}});
  // Returning from the lambda restores the environment before anything is asserted; the reading
  // itself is complete by then.
  const auto outcome = [&] {
    const test::NoLanguageData none;
    return TextRecognizer::recognizeSynchronously(image, false, {}, true);
  }();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), RecognitionError::languageDataMissing);
}

TEST(TextRecognizerRecognize, TheFutureCarriesTheResultFromAWorker) {
  const QImage image = test::textImage({360, 70}, {{"Read on a worker", {20, 20}}});
  // The bare name Result means TextRecognizer::Result here, so the wrapper of value or error has
  // to be written as tovi::Result.
  QFuture<tovi::Result<Result, RecognitionError>> future = TextRecognizer::recognize(image, false, {}, true);
  const auto outcome = future.result();
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->text(), "Read on a worker");

  // Failures travel through the future as ordinary values; result() does not throw for them.
  const auto failed = TextRecognizer::recognize(QImage(), false, {}, true).result();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), RecognitionError::invalidImage);
}

TEST(TextRecognizerRecognize, ConcurrentReadingsAreIndependent) {
  const QStringList texts{"First worker line", "Second worker line", "Third worker line"};
  std::vector<QFuture<tovi::Result<Result, RecognitionError>>> futures;
  for (const QString& text : texts) {
    // The image goes out of scope after each pass while its readings may still be running, so
    // recognize has to keep the pixels alive itself.
    const QImage image = test::textImage({360, 70}, {{text, {20, 20}}});
    futures.push_back(TextRecognizer::recognize(image, false, {}, true));
    // The same pixels without dictionaries take an engine of their own.
    futures.push_back(TextRecognizer::recognize(image, true, {}, false));
  }
  // Results are collected in starting order, whichever ends first. Two futures belong to each
  // text, so indices 0 and 1 map to text 0, 2 and 3 to text 1, 4 and 5 to text 2.
  for (std::size_t i = 0; i < futures.size(); ++i) {
    const auto outcome = futures[i].result();
    ASSERT_TRUE(outcome) << i;
    EXPECT_EQ(outcome->text(), texts[qsizetype(i / 2)]) << i;
  }
}

// The image is taken by value so that the coroutine's frame owns it while suspended. Errors become
// a marker text because the ASSERT macros contain a plain return, which a coroutine does not
// allow.
QCoro::Task<QString> textOf(QImage image) {
  const auto outcome = co_await TextRecognizer::recognize(image, false, {}, true);
  co_return outcome ? outcome->text() : QStringLiteral("<error>");
}

TEST(TextRecognizerRecognize, ACoroutineAwaitsTheResult) {
  const QImage image = test::textImage({360, 70}, {{"Awaited words", {20, 20}}});
  // waitFor runs an event loop until the task is done, which lets the awaited future resume the
  // coroutine.
  EXPECT_EQ(QCoro::waitFor(textOf(image)), "Awaited words");
}

}  // namespace
}  // namespace tovi
