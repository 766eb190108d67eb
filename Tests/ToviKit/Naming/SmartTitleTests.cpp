// Titles for smart file names: the cleaning step on model answers and lines, the strong
// heading, the label rules with a scripted classifier, the language-model path with
// scripted models, and whole titles read off captures drawn here.
#include "ToviKit/Naming/SmartTitle.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace tovi {
namespace {

using namespace std::chrono_literals;
using TextRecognizer::Line;

// Walks through the limits of a title: six words, 48 characters, at least two letters. The
// 60-character phrase has words of 20, 22 and 16 letters; the first two with their space take 43,
// the limit falls inside the third, so the cut goes back to 43. A single long word has no space to
// go back to and is cut at 48 exactly.
TEST(SmartTitleSanitize, CleansTitlesForFileNames) {
  // Three emoji held together by joiners: eight UTF-16 units, but one character to the reader.
  // After 47 letters it is the 48th character and has to stay, although the string is then 55
  // units long.
  const QString family = QStringLiteral("👩‍👩‍👧");
  // A letter and a separate combining accent, two UTF-16 units that count as one character; a cut
  // by units would strip the accent.
  const QString accented = QStringLiteral("e\u0301");
  const struct {
    const char* name;
    QString text;
    // An empty optional means that nothing usable was left, which callers have to tell apart from
    // a short title such as "A-b".
    std::optional<QString> expected;
  } cases[] = {
      {"a model's decorated answer", QStringLiteral("Title: “Weekly sync notes.”"),
       QStringLiteral("Weekly sync notes")},
      {"seven words keep six", QStringLiteral("one two three four five six seven"),
       QStringLiteral("One two three four five six")},
      {"a 60-letter word keeps 48", QStringLiteral("abcdefghij").repeated(6),
       QStringLiteral("Abcdefghijabcdefghijabcdefghijabcdefghijabcdefgh")},
      {"a 60-character phrase is cut before its last space within 48",
       QStringLiteral("internationalization counterrevolutionaries photosynthesises"),
       QStringLiteral("Internationalization counterrevolutionaries")},
      {"48 characters stay whole", QStringLiteral("abcdefghij").repeated(4) + QStringLiteral(" abcdefg"),
       QStringLiteral("Abcdefghijabcdefghijabcdefghijabcdefghij abcdefg")},
      {"a time has too few letters", QStringLiteral("12:30"), std::nullopt},
      {"a slash becomes a dash", QStringLiteral("a/b"), QStringLiteral("A-b")},
      {"leading dots would hide the file", QStringLiteral("...hidden notes"), QStringLiteral("Hidden notes")},
      {"the first letter takes its full upper case", QStringLiteral("ßtraßen plan"),
       QStringLiteral("SStraßen plan")},
      {"an emoji at the cut stays whole", QString(47, QLatin1Char('a')) + family + QStringLiteral("bb"),
       QStringLiteral("A") + QString(46, QLatin1Char('a')) + family},
      {"a combining mark at the cut stays on its letter",
       QString(47, QLatin1Char('a')) + accented + QStringLiteral("xyz"),
       QStringLiteral("A") + QString(46, QLatin1Char('a')) + accented},
      {"the first line with text", QStringLiteral(" \t\n\nsecond line\nthird line"),
       QStringLiteral("Second line")},
      {"quotes and marks go", QStringLiteral("«Build* #42» `logs` \"done\" 'ok' „now“"),
       QStringLiteral("Build 42 logs done ok now")},
      {"trailing punctuation goes", QStringLiteral("Release plan — draft!?…"),
       QStringLiteral("Release plan — draft")},
      {"a dash left behind a space is trimmed with the space", QStringLiteral("Budget -"),
       QStringLiteral("Budget")},
      {"only a word beginning with title", QStringLiteral("titles of books"),
       QStringLiteral("Titles of books")},
      {"one letter is not a title", QStringLiteral("#1 a"), std::nullopt},
      {"nothing", QString(), std::nullopt},
  };
  for (const auto& row : cases) EXPECT_EQ(SmartTitle::sanitize(row.text), row.expected) << row.name;
}

// Signals on a 1000 × 800 capture: a heading at the top over three body lines 20 pixels high.
SmartTitle::Signals page(double headingHeight, double headingTop = 40) {
  // The labels and the application stay unset, so a test that needs them adds them to the returned
  // value. The body lines make 20 the median height whatever the heading measures.
  return {.lines = {{QStringLiteral("Quarterly report"), Rect(40, headingTop, 400, headingHeight)},
                    {QStringLiteral("Revenue grew in every region."), Rect(40, 400, 600, 20)},
                    {QStringLiteral("Costs stayed flat."), Rect(40, 440, 400, 20)},
                    {QStringLiteral("Hiring resumes in May."), Rect(40, 480, 500, 20)}},
          .imageSize = {1000, 800}};
}

// The first heading is 48 / 20 = 2.4 times the median and clearly passes; the second sits at 1.4,
// the lowest ratio these tests accept.
TEST(SmartTitleStrong, ATallHeadingAtTheTopWins) {
  EXPECT_EQ(SmartTitle::strong(page(48)), QStringLiteral("Quarterly report"));
  // Among lines of 20 pixels a heading of 28 is 1.4 times the median.
  EXPECT_EQ(SmartTitle::strong(page(28)), QStringLiteral("Quarterly report"));
}

TEST(SmartTitleStrong, AHeadingThatDoesNotStandOutLeavesNoStrongTitleAndNoLabelRule) {
  // A heading of 26 is 1.3 times the median of 20, just too little to stand out.
  SmartTitle::Signals input = page(26);
  // A label this sure makes a strong title on a picture without text, as the label tests show with
  // 0.8; on a page of text it must not.
  input.labels = {{QStringLiteral("golden_retriever"), 0.9f}};
  EXPECT_EQ(SmartTitle::strong(input), std::nullopt);
  // Without the height test the heading is still the heuristic's first choice.
  EXPECT_EQ(SmartTitle::heuristic(input), QStringLiteral("Quarterly report"));
}

TEST(SmartTitleStrong, HeadingsAreHighShortAndWordy) {
  const struct {
    const char* name;
    Line heading;
  } cases[] = {
      {"below 0.45 of the height", {QStringLiteral("Quarterly report"), Rect(40, 360, 400, 60)}},
      {"nine words", {QStringLiteral("one two three four five six seven eight nine"), Rect(40, 40, 900, 60)}},
      {"two letters", {QStringLiteral("Q3 24"), Rect(40, 40, 400, 60)}},
  };
  for (const auto& row : cases) {
    // Just the body lines of the page are kept, since the first line is replaced below. Each
    // replacement is 60 pixels high, three times the median, so its height cannot be what rules it
    // out.
    SmartTitle::Signals input = page(20, 200);
    input.lines.front() = row.heading;
    EXPECT_EQ(SmartTitle::strong(input), std::nullopt) << row.name;
  }
  // Two equally tall headings: the earlier line.
  SmartTitle::Signals twin = page(48);
  // With two headings of 48 and three lines of 20 the median is still 20, so both stand out
  // equally and the order of the lines decides.
  twin.lines.insert(twin.lines.begin() + 1, {QStringLiteral("Second heading"), Rect(40, 120, 400, 48)});
  EXPECT_EQ(SmartTitle::strong(twin), QStringLiteral("Quarterly report"));
}

TEST(SmartTitleHeuristic, FallsFromHeadingToWordyLineToApplication) {
  // All three lines are 20 pixels high and start at 500 of 800 or lower, so none can pass as a
  // heading. The time has no letters and "OK" just two, which leaves the last line as the first
  // wordy one.
  const std::vector<Line> low = {{QStringLiteral("12:30"), Rect(10, 500, 60, 20)},
                                 {QStringLiteral("OK"), Rect(10, 540, 30, 20)},
                                 {QStringLiteral("Inbox zero"), Rect(10, 580, 200, 20)}};
  EXPECT_EQ(SmartTitle::heuristic({.lines = low, .imageSize = {1000, 800}}), QStringLiteral("Inbox zero"));
  // Without the wordy line the application name is what remains, and it gets a capital like any
  // other title.
  EXPECT_EQ(SmartTitle::heuristic(
                {.lines = {low[0], low[1]}, .app = QStringLiteral("firefox"), .imageSize = {1000, 800}}),
            QStringLiteral("Firefox"));
  EXPECT_EQ(SmartTitle::heuristic({.imageSize = {1000, 800}}), std::nullopt);
}

// Gives the same labels for every picture, or fails as the platform's classifier does.
class ScriptedClassifier : public ImageClassifier {
 public:
  // Labels are kept in the order given, sorted or not, so tests can see what signalsOf does with
  // that order.
  explicit ScriptedClassifier(std::vector<Label> labels) : labels_(std::move(labels)) {}
  // Ignores the picture and always succeeds; a failing classifier is played by the plain base
  // class further down.
  Outcome classify(const QImage&) const override { return labels_; }

 private:
  std::vector<Label> labels_;
};

// Builds signals the way real ones are built, through signalsOf, but with an empty list of lines,
// so that just the labels and the application can lead to a title.
SmartTitle::Signals photo(std::vector<ImageClassifier::Label> labels, std::optional<QString> app = {}) {
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  return SmartTitle::signalsOf(picture, std::vector<Line>(), app, ScriptedClassifier(std::move(labels)));
}

TEST(SmartTitleLabels, AConfidentLabelIsStrongAndAWeakerOneOnlyAHeuristic) {
  // The surest label is a generic one and is passed over; the next, at 0.8, is sure enough for a
  // strong title, and its underscore becomes a space.
  const SmartTitle::Signals confident =
      photo({{QStringLiteral("screenshot"), 0.95f}, {QStringLiteral("golden_retriever"), 0.8f}});
  EXPECT_EQ(SmartTitle::strong(confident), QStringLiteral("Golden retriever"));

  // At 0.4 the label is too weak to be strong, yet good enough when the heuristic looks for
  // anything usable.
  const SmartTitle::Signals weaker = photo({{QStringLiteral("golden_retriever"), 0.4f}});
  EXPECT_EQ(SmartTitle::strong(weaker), std::nullopt);
  EXPECT_EQ(SmartTitle::heuristic(weaker), QStringLiteral("Golden retriever"));

  // At 0.2 the label is too weak even for the heuristic, which goes on to the application.
  const SmartTitle::Signals faint =
      photo({{QStringLiteral("golden_retriever"), 0.2f}}, QStringLiteral("Photos"));
  EXPECT_EQ(SmartTitle::heuristic(faint), QStringLiteral("Photos"));
}

TEST(SmartTitleLabels, GenericLabelsNeverBecomeTitles) {
  std::vector<ImageClassifier::Label> generic;
  // A confidence of 0.99 makes sure that the names are refused for what they are and not for a low
  // score.
  for (const QString& name : SmartTitle::genericLabels()) generic.push_back({name, 0.99f});
  // Pins the size of the list, so a change to it has to be made here as well.
  EXPECT_EQ(SmartTitle::genericLabels().size(), 27);
  EXPECT_TRUE(SmartTitle::genericLabels().contains(QStringLiteral("web_page")));
  const SmartTitle::Signals input = photo(generic);
  EXPECT_EQ(SmartTitle::strong(input), std::nullopt);
  // No application was given either, so there is nothing left to fall back on.
  EXPECT_EQ(SmartTitle::heuristic(input), std::nullopt);
}

TEST(SmartTitleLabels, SignalsKeepTheSixBestLabelsAboveTheFloor) {
  const SmartTitle::Signals input = photo({{"a", 0.3f},
                                           {"b", 0.15f},
                                           {"c", 0.9f},
                                           {"d", 0.3f},
                                           {"e", 0.5f},
                                           {"f", 0.16f},
                                           {"g", 0.7f},
                                           {"h", 0.2f},
                                           {"i", 0.01f}});
  QStringList names;
  for (const ImageClassifier::Label& label : input.labels) names << label.name;
  // Sorted by falling confidence. The labels "a" and "d" tie at 0.3 and keep the order in which
  // the classifier gave them; "h" at 0.2 takes the sixth place, and "f" at 0.16 no longer fits.
  EXPECT_EQ(names, QStringList({"c", "g", "e", "a", "d", "h"}));
  EXPECT_EQ(input.imageSize, Size(64, 48));
  // The platform's classifier fails: no labels.
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::white);
  // A failure of the classifier reaches the caller as an empty list, not as an error.
  EXPECT_TRUE(SmartTitle::signalsOf(picture, std::vector<Line>(), {}, ImageClassifier()).labels.empty());
}

// A model that answers, throws, or waits until it is told to stop; it records what it was asked.
class ScriptedModel : public LanguageModel {
 public:
  enum class Behaviour { answer, fail, stall };
  explicit ScriptedModel(Behaviour behaviour, QString answer = {})
      : behaviour_(behaviour), answer_(std::move(answer)) {}

  bool isAvailable() const override { return true; }
  // Records the request before acting, so a call that fails or stalls is counted too. The recorded
  // fields are plain, not atomic, so tests read them once modelTitle or titleNow has returned.
  std::optional<QString> respond(const QString& instructions, const QString& prompt, double temperature,
                                 int maximumTokens, std::stop_token stop) override {
    ++calls;
    this->instructions = instructions;
    this->prompt = prompt;
    this->temperature = temperature;
    this->maximumTokens = maximumTokens;
    if (behaviour_ == Behaviour::fail) throw std::runtime_error("the model failed");
    if (behaviour_ == Behaviour::stall) {
      std::mutex mutex;
      std::condition_variable_any never;
      std::unique_lock lock(mutex);
      // The predicate is never true and nobody notifies, so a stop request is the one way out. If
      // the caller stopped waiting without requesting a stop, this call would hang for good.
      never.wait(lock, stop, [] { return false; });
      // Reached after the stop request, so the flag proves that the caller really cancelled the
      // call.
      cancelled = true;
    }
    // A stalled call still hands back its answer once it is cancelled, so the caller has to drop
    // what arrives late.
    return answer_;
  }
  void prewarm() override { ++prewarms; }

  int calls = 0;
  QString instructions;
  QString prompt;
  double temperature = 0;
  int maximumTokens = 0;
  bool cancelled = false;
  // Atomic because prewarming runs on a thread of the global pool while the test reads the count
  // from its own.
  std::atomic<int> prewarms = 0;

 private:
  Behaviour behaviour_;
  QString answer_;
};

// A model that answers gets all the time a loaded machine may need; only a stalling one is
// given a short patience, which it is meant to run out of.
SmartTitle::Engines engines(std::shared_ptr<LanguageModel> model, std::chrono::milliseconds patience = 60s) {
  return {.model = std::move(model), .modelTimeout = patience};
}

TEST(SmartTitleModel, AsksWithTheExactInstructionsAndPrompt) {
  auto model = std::make_shared<ScriptedModel>(ScriptedModel::Behaviour::answer,
                                               QStringLiteral("Title: “Dog at the park.”"));
  // The two generic labels are left out of the prompt. Of the other five, the first four are named
  // with spaces for underscores, and "dog_bed" at 0.3 is not.
  const SmartTitle::Signals input{.lines = {{QStringLiteral("Fetch"), Rect(0, 0, 50, 10)},
                                            {QStringLiteral("Good boy"), Rect(0, 20, 80, 10)}},
                                  .labels = {{"screenshot", 0.95f},
                                             {"golden_retriever", 0.8f},
                                             {"web_page", 0.7f},
                                             {"tennis_ball", 0.6f},
                                             {"park", 0.5f},
                                             {"leash", 0.4f},
                                             {"dog_bed", 0.3f}},
                                  .app = QStringLiteral("Photos"),
                                  .imageSize = {100, 100}};
  // The answer goes through the same cleaning as other titles, which takes off the prefix, the
  // quotes and the full stop.
  EXPECT_EQ(SmartTitle::modelTitle(input, engines(model)), QStringLiteral("Dog at the park"));
  // Compared word for word, so a change to the wording has to be made in both places.
  EXPECT_EQ(model->instructions,
            QStringLiteral(
                "You name screenshots for their file names. Reply with a title of two to five words that "
                "says what the screenshot shows, and nothing else: no quotes, no date, no file extension, "
                "no full stop. Write it in the language of the text on the screenshot; if there is no "
                "text, in English."));
  // The order is application, labels, text, with each part ending in a line feed.
  EXPECT_EQ(model->prompt,
            QStringLiteral("App: Photos\n"
                           "What the picture shows: golden retriever, tennis ball, park, leash\n"
                           "Text on the screenshot:\nFetch\nGood boy\n"));
  EXPECT_DOUBLE_EQ(model->temperature, 0.2);
  EXPECT_EQ(model->maximumTokens, 16);
}

TEST(SmartTitleModel, ThePromptHoldsTheFirst700CharactersOfText) {
  auto model = std::make_shared<ScriptedModel>(ScriptedModel::Behaviour::answer, QStringLiteral("Thumbs up"));
  // A thumb and a skin tone: four UTF-16 units that count as one character. A limit counted in
  // units would cut the emoji or drop it.
  const QString thumb = QStringLiteral("👍🏽");
  // The first line leaves room for exactly two more characters, so "tail" must fall away while the
  // emoji stays whole. The empty application name adds no line to the prompt.
  const SmartTitle::Signals input{.lines = {{QString(698, QLatin1Char('x')), Rect(0, 0, 50, 10)},
                                            {thumb + QStringLiteral("tail"), Rect(0, 20, 80, 10)}},
                                  .app = QString(),
                                  .imageSize = {100, 100}};
  SmartTitle::modelTitle(input, engines(model));
  // 698 letters, the line feed and the emoji are 700 characters.
  EXPECT_EQ(model->prompt, QStringLiteral("Text on the screenshot:\n") + QString(698, QLatin1Char('x')) +
                               QLatin1Char('\n') + thumb + QLatin1Char('\n'));
}

TEST(SmartTitleModel, AnEmptyPromptNeverCallsTheModel) {
  auto model = std::make_shared<ScriptedModel>(ScriptedModel::Behaviour::answer, QStringLiteral("Anything"));
  // The one label is generic, the application is empty and there are no lines, so no part of the
  // prompt can be written.
  const SmartTitle::Signals input{
      .labels = {{"screenshot", 0.9f}}, .app = QString(), .imageSize = {100, 100}};
  EXPECT_EQ(SmartTitle::modelTitle(input, engines(model)), std::nullopt);
  EXPECT_EQ(model->calls, 0);
}

TEST(SmartTitleModel, SlowFailingAndUnavailableModelsFallToTheHeuristic) {
  // No heading stands out, so the model is asked; the heuristic would take the heading.
  const std::vector<Line> lines = page(26).lines;
  // The size matches the one page() assumes, so the heading lies at the same share of the height
  // as in the tests of the rules.
  QImage picture(1000, 800, QImage::Format_RGB32);
  picture.fill(Qt::white);
  // Hands over the lines ready-made, so the outcome depends on the model and not on text
  // recognition.
  const auto titleWith = [&](std::shared_ptr<LanguageModel> model, bool useModel = true,
                             std::chrono::milliseconds patience = 60s) {
    return SmartTitle::titleNow(picture, QStringLiteral("Notes"), lines, useModel,
                                engines(std::move(model), patience));
  };

  auto answering =
      std::make_shared<ScriptedModel>(ScriptedModel::Behaviour::answer, QStringLiteral("Q3 results memo"));
  EXPECT_EQ(titleWith(answering), QStringLiteral("Q3 results memo"));
  EXPECT_EQ(titleWith(answering, false), QStringLiteral("Quarterly report"));
  // The count is still 1 after two titles, so turning the model off keeps it from being asked at
  // all.
  EXPECT_EQ(answering->calls, 1);

  auto stalling =
      std::make_shared<ScriptedModel>(ScriptedModel::Behaviour::stall, QStringLiteral("Too late"));
  // The stalling model runs out of its 50 ms, and its "Too late" must not become the title.
  EXPECT_EQ(titleWith(stalling, true, 50ms), QStringLiteral("Quarterly report"));
  EXPECT_TRUE(stalling->cancelled);

  auto failing = std::make_shared<ScriptedModel>(ScriptedModel::Behaviour::fail);
  // The exception thrown inside respond ends there for the caller, who gets the heuristic title.
  EXPECT_EQ(titleWith(failing), QStringLiteral("Quarterly report"));
  EXPECT_EQ(failing->calls, 1);

  // The model does answer, but cleaning leaves nothing of a bare time, which counts as no answer.
  auto unusable = std::make_shared<ScriptedModel>(ScriptedModel::Behaviour::answer, QStringLiteral("12:30"));
  EXPECT_EQ(titleWith(unusable), QStringLiteral("Quarterly report"));

  // The plain base class stands for a platform without a language model.
  EXPECT_EQ(titleWith(std::make_shared<LanguageModel>()), QStringLiteral("Quarterly report"));
}

TEST(SmartTitleModel, PrewarmLoadsOnlyAnAvailableModel) {
  auto model = std::make_shared<ScriptedModel>(ScriptedModel::Behaviour::answer);
  SmartTitle::prewarmModel(model);
  // Prewarming is handed to the global pool, so without this wait the count could still be 0.
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(model->prewarms, 1);

  // The platform has no model: nothing to load, and the hook returns at once.
  SmartTitle::prewarmModel(std::make_shared<LanguageModel>());
  SmartTitle::prewarm();
}

// A white capture with the given lines drawn in black, each at its own pixel size.
QImage capture(QSize size, const std::vector<std::tuple<QString, QPoint, int>>& texts) {
  // Each text is drawn at a chosen size in a named family, so the recognizer sees the same glyphs
  // whatever the default font is.
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(Qt::black);
  for (const auto& [text, at, pixelSize] : texts) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixels and not points, so the height does not depend on the screen resolution.
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.drawText(at, text);
  }
  return image;
}

// Passes no lines, unlike the tests above, so the text has to be recognized from the picture
// itself. Waits for the future, which makes the result ready to read.
std::optional<QString> titleOf(const QImage& picture, const std::optional<QString>& app) {
  QFuture<std::optional<QString>> future = SmartTitle::title(picture, app, std::nullopt, true);
  future.waitForFinished();
  return future.result();
}

TEST(SmartTitleRecognition, ALargeHeadingOverBodyTextIsTheTitle) {
  // The heading is drawn at 64 pixels over lines of 20, 3.2 times as large, which leaves ample
  // room for the recognizer to measure heights a little off.
  const QImage picture =
      capture({1200, 800}, {{QStringLiteral("Quarterly report"), {60, 110}, 64},
                            {QStringLiteral("Revenue grew in every region this quarter."), {60, 300}, 20},
                            {QStringLiteral("Costs stayed flat while hiring slowed down."), {60, 340}, 20},
                            {QStringLiteral("The board meets again in the spring."), {60, 380}, 20},
                            {QStringLiteral("Questions go to the finance team."), {60, 420}, 20}});
  EXPECT_EQ(titleOf(picture, QStringLiteral("Spreadsheet")), QStringLiteral("Quarterly report"));
}

TEST(SmartTitleRecognition, NothingToGoOnGivesNoTitle) {
  EXPECT_EQ(titleOf(capture({800, 600}, {}), std::nullopt), std::nullopt);
  // The same blank picture gives a title once an application is named, so it is the missing name
  // that leaves the first call empty.
  EXPECT_EQ(titleOf(capture({800, 600}, {}), QStringLiteral("Calendar")), QStringLiteral("Calendar"));
}

}  // namespace
}  // namespace tovi
