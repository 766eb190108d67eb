/*
 * Checks a search that ignores case and diacritics and counts whole characters as a reader sees
 * them, not UTF-16 units. Text and needle are both folded before find compares them. The range it
 * gives runs from the first character to one past the last, and offset turns such an index into a
 * place in the original text.
 */
#include "ToviKit/History/FoldedText.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

using Range = FoldedText::Range;

struct FindCase {
  const char* name;
  QString text;
  QString needle;
  std::optional<Range> expected;
};

TEST(FoldedText, FindsIgnoringCaseAndDiacriticsOnWholeCharacters) {
  // Ranges count the characters of the text, not of its folded form: "Straße" matches the seven
  // letters of "STRASSE" but ends at 6. In the emoji case the whole family is character 2, which
  // puts "b" at 4.
  const std::vector<FindCase> cases{
      {"plain", "Hello world", "world", Range{6, 11}},
      {"upper case needle", "Hello world", "WORLD", Range{6, 11}},
      {"diacritic in the text", "Hello wörld", "WORLD", Range{6, 11}},
      {"diacritic in the needle", "creme brulee", "CRÈME", Range{0, 5}},
      {"decomposed text, precomposed needle", QString::fromUtf8("Cafe\xCC\x81 noir"), "CAFÉ", Range{0, 4}},
      {"non-Latin case", "ΚΑΛΗΜΈΡΑ", "καλημερα", Range{0, 8}},
      {"sharp s folds to ss", "Straße 5", "STRASSE", Range{0, 6}},
      {"emoji sequence is one character", "a 👩‍👩‍👧 b", "b", Range{4, 5}},
      {"part of an emoji sequence is no match", "👩‍👩‍👧", "👩", std::nullopt},
      {"needle longer than text", "ab", "abc", std::nullopt},
      {"absent", "Hello world", "planet", std::nullopt},
      {"empty needle", "Hello", "", std::nullopt},
      {"empty text", "", "a", std::nullopt},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(FoldedText(c.text).find(FoldedText(c.needle)), c.expected) << c.name;
  }
}

TEST(FoldedText, MapsCharactersBackOntoTheOriginalText) {
  const QString text = QString::fromUtf8("e\xCC\x81t\xC3\xA9 👍🏽!");
  const FoldedText folded(text);
  ASSERT_EQ(folded.count(), 6);
  // "é" decomposed (2 units), "t", "é" (1), " ", thumbs up with skin tone (4), "!".
  const std::vector<qsizetype> offsets{0, 2, 3, 4, 5, 9, 10};
  // The loop includes count() itself, whose offset is the text's length, 10, so that the end of a
  // range can be mapped too.
  for (qsizetype i = 0; i <= folded.count(); ++i) EXPECT_EQ(folded.offset(i), offsets[std::size_t(i)]) << i;
  EXPECT_EQ(FoldedText::characterCount(text), 6);
  EXPECT_EQ(FoldedText::characterCount(QString()), 0);
}

TEST(FoldedText, FindsLaterOccurrencesFromAGivenCharacter) {
  const FoldedText text(QStringLiteral("Ab ab AB"));
  const FoldedText needle(QStringLiteral("ab"));
  EXPECT_EQ(text.find(needle, 0), (Range{0, 2}));
  EXPECT_EQ(text.find(needle, 1), (Range{3, 5}));
  EXPECT_EQ(text.find(needle, 4), (Range{6, 8}));
  // Character 7 lies inside the last match, which starts at 6, and 9 is past the end of the 8
  // characters; both give no match.
  EXPECT_EQ(text.find(needle, 7), std::nullopt);
  EXPECT_EQ(text.find(needle, 9), std::nullopt);
}

}  // namespace
}  // namespace tovi
