#include "ToviKit/Text/OcrEngine.h"

#include "TextRecognizerFixtures.h"

#include "Support/X11Helpers.h"
#include "ToviKit/Modules/LazyModule.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace tovi {
namespace {

TEST(OcrEngine, LanguageCodesNameTheDataFiles) {
  const std::vector<std::pair<QLocale, QString>> cases{
      {QLocale(QLocale::English), "eng"},
      {QLocale(QLocale::German), "deu"},
      {QLocale(QLocale::French), "fra"},
      {QLocale(QLocale::Czech), "ces"},
      {QLocale(QLocale::Russian), "rus"},
      {QLocale(QLocale::Chinese, QLocale::China), "chi_sim"},
      {QLocale(QLocale::Chinese, QLocale::Taiwan), "chi_tra"},
      {QLocale(QLocale::NorwegianBokmal), "nor"},
      {QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia), "srp_latn"},
      {QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia), "srp"},
      {QLocale::c(), ""},
  };
  for (const auto& [locale, code] : cases) {
    EXPECT_EQ(OcrEngine::languageCode(locale), code) << locale.name().toStdString();
  }
}

TEST(OcrEngine, BoundingBoxOfARangeJoinsTheSymbolsItTouches) {
  // "ab cd": symbols at 0, 1, 3, 4; the space at 2 has none.
  OcrEngine::Line line;
  line.text = QStringLiteral("ab cd");
  line.box = Rect(0, 0, 100, 20);
  line.symbols = {{0, 1, Rect(0, 2, 10, 16)},
                  {1, 1, Rect(10, 0, 10, 18)},
                  {3, 1, Rect(30, 4, 10, 14)},
                  {4, 1, Rect(40, 2, 10, 16)}};
  struct Case {
    qsizetype start, length;
    std::optional<Rect> expected;
  };
  const std::vector<Case> cases{
      {0, 1, Rect(0, 2, 10, 16)},  {0, 2, Rect(0, 0, 20, 18)}, {1, 3, Rect(10, 0, 30, 18)},
      {3, 2, Rect(30, 2, 20, 16)}, {0, 5, Rect(0, 0, 50, 18)}, {2, 1, std::nullopt},
      {2, 0, std::nullopt},        {5, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line.boundingBox(c.start, c.length), c.expected) << c.start << "+" << c.length;
  }
}

TEST(OcrEngine, EverySymbolHasItsRangeAndABoxInsideItsLine) {
  const QImage image =
      test::textImage({420, 70}, {{"alpha beta gamma", {20, 20}}}).convertToFormat(QImage::Format_Grayscale8);
  for (const bool correction : {true, false}) {
    const auto lines = OcrEngine::recognize(image, {{}, correction});
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1u);
    const OcrEngine::Line& line = lines->front();
    EXPECT_EQ(line.text, "alpha beta gamma");
    ASSERT_EQ(line.symbols.size(), 14u);
    for (const OcrEngine::Symbol& s : line.symbols) {
      EXPECT_EQ(s.length, 1);
      EXPECT_NE(line.text.at(s.start), QLatin1Char(' '));
      EXPECT_TRUE(line.box.contains(s.box)) << s.start;
    }
    const auto alpha = line.boundingBox(0, 5);
    const auto beta = line.boundingBox(6, 4);
    ASSERT_TRUE(alpha && beta);
    EXPECT_LT(alpha->maxX(), beta->minX());
    EXPECT_FALSE(line.boundingBox(5, 1));
  }
}

// Readings on several threads at once each have an engine of their own, and engines that
// were let go start again when next needed.
TEST(OcrEngine, ReadsOnSeveralThreadsAtOnceAndAfterItsEnginesWereLetGo) {
  const QImage image =
      test::textImage({420, 70}, {{"alpha beta gamma", {20, 20}}}).convertToFormat(QImage::Format_Grayscale8);
  const auto textOf = [&] {
    const auto lines = OcrEngine::recognize(image, {});
    return lines && lines->size() == 1 ? lines->front().text : QString();
  };
  std::vector<QString> texts(4);
  std::vector<std::thread> readers;
  for (std::size_t i = 0; i < texts.size(); ++i) readers.emplace_back([&, i] { texts[i] = textOf(); });
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(texts, std::vector<QString>(4, "alpha beta gamma"));

  OcrEngine::keepIdleEngines(0);
  EXPECT_EQ(textOf(), "alpha beta gamma");
}

// As the process ends, a reading in progress is cut short and a later one fails at once,
// rather than the end waiting for a large page to be read (each test is a process of its
// own, so the stop reaches no other test).
TEST(OcrEngine, StoppedReadingsFailWithoutText) {
  // A page of many lines takes the engine seconds; the stop comes while it reads.
  std::vector<test::DrawnText> lines;
  for (int y = 20; y < 2900; y += 40)
    lines.push_back({"alpha beta gamma delta epsilon zeta eta theta iota", {20, y}});
  const QImage page = test::textImage({2400, 2950}, lines).convertToFormat(QImage::Format_Grayscale8);
  std::optional<decltype(OcrEngine::recognize(page, {}))> read;
  std::thread reader([&] { read = OcrEngine::recognize(page, {}); });
  ASSERT_TRUE(test::waitUntil([] { return LazyModule::isLoaded("ocr"); }));
  OcrEngine::stopReadings();
  reader.join();
  ASSERT_TRUE(read);
  ASSERT_FALSE(*read) << "the reading ran to its end: " << read->value().size() << " lines";
  EXPECT_EQ(read->error(), RecognitionError::recognitionFailed);

  const auto later = OcrEngine::recognize(page, {});
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error(), RecognitionError::recognitionFailed);
}

TEST(OcrEngine, RefusesImagesItWouldHaveToConvert) {
  const QImage colour = test::textImage({200, 50}, {{"colour", {10, 10}}});
  const auto outcome = OcrEngine::recognize(colour, {});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), RecognitionError::invalidImage);
}

TEST(OcrEngine, SettingsKeysTellSettingsApart) {
  const OcrEngine::Settings automatic;
  const OcrEngine::Settings english{{"eng"}, true};
  const OcrEngine::Settings noDictionary{{"eng"}, false};
  EXPECT_EQ(OcrEngine::settingsKey(automatic), OcrEngine::settingsKey(OcrEngine::Settings{}));
  EXPECT_NE(OcrEngine::settingsKey(automatic), OcrEngine::settingsKey(english));
  EXPECT_NE(OcrEngine::settingsKey(english), OcrEngine::settingsKey(noDictionary));
}

}  // namespace
}  // namespace tovi
