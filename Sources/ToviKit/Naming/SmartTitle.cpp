/*
 * Works out a short title for a screenshot from its text lines, picture labels and application
 * name. titleNow gathers these with signalsOf, then tries strong, modelTitle when allowed, and
 * heuristic, stopping at the first that yields a title. Each of the three passes its pick through
 * sanitize, so the rules for a clean title live there alone. Nothing is kept between calls except
 * constant tables and the default engines. modelTitle runs the model on a thread of its own so
 * that it can time the wait and ask a late model to stop.
 */
#include "ToviKit/Naming/SmartTitle.h"

#include "ToviKit/Async/Background.h"
#include "ToviKit/Text/Graphemes.h"

#include <QStringList>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tovi::SmartTitle {

namespace {

using TextRecognizer::Line;

// The reply is still put through sanitize, so these wishes need not be obeyed for the title to
// come out clean.
const QString instructions = QStringLiteral(
    "You name screenshots for their file names. Reply with a title of two to five words that says what "
    "the screenshot shows, and nothing else: no quotes, no date, no file extension, no full stop. Write "
    "it in the language of the text on the screenshot; if there is no text, in English.");

// The tab is named apart because Unicode classes it as a control character, not as a space
// separator.
bool isHorizontalSpace(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// Covers the Unicode line and paragraph separators too. The pair \r\n counts as two breaks, and
// sanitize skips the empty piece between them.
bool isNewline(QChar c) {
  switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x85:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return false;
  }
}

QString trimmedHorizontally(const QString& text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && isHorizontalSpace(text[start])) ++start;
  while (end > start && isHorizontalSpace(text[end - 1])) --end;
  return text.mid(start, end - start);
}

bool isWhitespace(const QString& cluster) { return !cluster.isEmpty() && cluster[0].isSpace(); }

// Counts clusters rather than UTF-16 units, so a letter stored as a surrogate pair is not counted
// twice.
int letterCount(const QString& text) {
  const QStringList clusters = Graphemes::of(text);
  return int(std::count_if(clusters.begin(), clusters.end(), Graphemes::isLetter));
}

// A label's identifier as words: "golden_retriever" is "golden retriever".
QString spoken(const ImageClassifier::Label& label) {
  return QString(label.name).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The first label not generic and at least this confident.
const ImageClassifier::Label* firstTelling(const Signals& input, float confidence) {
  // signalsOf sorts labels by falling confidence, so the first match is also the most confident
  // one.
  for (const ImageClassifier::Label& label : input.labels)
    if (!genericLabels().contains(label.name) && label.confidence >= confidence) return &label;
  return nullptr;
}

// A line high on the capture, wordy but short, as headings are.
bool isHeadingCandidate(const Line& line, const Signals& input) {
  // On an image 1000 pixels high the line's top must lie above 450. The three letters rule out
  // clock times and page numbers, the eight words rule out running text.
  return line.box.minY() < 0.45 * input.imageSize.height && letterCount(line.text) >= 3 &&
         line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() <= 8;
}

// The tallest heading candidate, the earlier one on equal heights.
const Line* tallestHeading(const Signals& input) {
  const Line* tallest = nullptr;
  for (const Line& line : input.lines) {
    if (isHeadingCandidate(line, input) && (!tallest || line.box.height() > tallest->box.height()))
      tallest = &line;
  }
  return tallest;
}

// Empty when there is no application name, telling label or text; modelTitle then does not ask at
// all.
QString prompt(const Signals& input) {
  QString text;
  if (input.app && !input.app->isEmpty()) text += QStringLiteral("App: ") + *input.app + QLatin1Char('\n');
  QStringList shown;
  for (const ImageClassifier::Label& label : input.labels) {
    // Counts only the labels kept, so generic ones do not use up the four places.
    if (shown.size() == 4) break;
    if (!genericLabels().contains(label.name)) shown << spoken(label);
  }
  if (!shown.isEmpty())
    text += QStringLiteral("What the picture shows: ") + shown.join(QStringLiteral(", ")) + QLatin1Char('\n');
  QStringList texts;
  for (const Line& line : input.lines) texts << line.text;
  const QString joined = texts.join(QLatin1Char('\n'));
  if (!joined.isEmpty()) {
    // Cutting by clusters keeps the 700th character whole, where cutting the string could split a
    // surrogate pair.
    text += QStringLiteral("Text on the screenshot:\n") + Graphemes::of(joined).mid(0, 700).join(QString()) +
            QLatin1Char('\n');
  }
  return text;
}

}  // namespace

const Engines& platformEngines() {
  // Built on the first call and shared by all later ones; copies of it share the same classifier
  // and model.
  static const Engines engines;
  return engines;
}

const QSet<QString>& genericLabels() {
  static const QSet<QString> labels{"screenshot", "text",         "document",
                                    "paper",      "material",     "structure",
                                    "machine",    "indoor",       "outdoor",
                                    "art",        "illustration", "graphic",
                                    "drawing",    "sign",         "printed_page",
                                    "computer",   "monitor",      "screen",
                                    "display",    "electronics",  "consumer_electronics",
                                    "web_page",   "website",      "font",
                                    "letter",     "handwriting",  "pattern"};
  return labels;
}

Signals signalsOf(const QImage& image, const std::optional<std::vector<Line>>& lines,
                  const std::optional<QString>& app, const ImageClassifier& classifier) {
  Signals found;
  // An empty list that was passed in counts as given, so recognition does not run for it. Only
  // nullopt starts it.
  if (lines) {
    found.lines = *lines;
  } else {
    // result() waits for the recognition to finish, which is why a thread that recognition itself
    // needs must not come here.
    const auto recognised = TextRecognizer::recognize(image, false, {}, false).result();
    if (recognised) found.lines = recognised->lines;
  }
  const ImageClassifier::Outcome classified = classifier.classify(image);
  if (classified) {
    for (const ImageClassifier::Label& label : classified.value())
      if (label.confidence > 0.15f) found.labels.push_back(label);
    // The sort has to come before the cut to six, or confident labels late in the classifier's
    // order would be lost. Being stable, it leaves equal ones in that order.
    std::stable_sort(found.labels.begin(), found.labels.end(),
                     [](const auto& a, const auto& b) { return a.confidence > b.confidence; });
    if (found.labels.size() > 6) found.labels.resize(6);
  }
  found.app = app;
  found.imageSize = {double(image.width()), double(image.height())};
  return found;
}

std::optional<QString> strong(const Signals& input) {
  if (!input.lines.empty()) {
    std::vector<double> heights;
    for (const Line& line : input.lines) heights.push_back(line.box.height());
    std::sort(heights.begin(), heights.end());
    // With an even number of lines this is the upper of the two middle heights. For heights 20, 20
    // and 30 the median is 20, so a heading needs at least 27 and the line of 30 passes.
    const double median = heights[heights.size() / 2];
    if (const Line* heading = tallestHeading(input)) {
      // Among enough lines, a heading only stands out when it is clearly taller.
      if (input.lines.size() >= 3 && heading->box.height() < 1.35 * median) return std::nullopt;
      // A heading that sanitize rejects does not end the search; a capture with one or two lines
      // can still be named by its label.
      if (std::optional<QString> title = sanitize(heading->text)) return title;
    }
  }
  // With more text than this a label is too vague to outrank the model, so it is left to
  // heuristic.
  if (input.lines.size() > 2) return std::nullopt;
  const ImageClassifier::Label* label = firstTelling(input, 0.5f);
  return label ? sanitize(spoken(*label)) : std::nullopt;
}

std::optional<QString> modelTitle(const Signals& input, const Engines& engines) {
  if (!engines.model->isAvailable()) return std::nullopt;
  const QString question = prompt(input);
  if (question.isEmpty()) return std::nullopt;

  // The thread writes to these by reference, so they must be declared before it and outlive it.
  std::mutex mutex;
  std::condition_variable answered;
  bool finished = false;
  std::optional<QString> answer;
  // Destroyed before the locals it uses: a late model is asked to stop and waited for.
  std::jthread asking([&, model = engines.model](std::stop_token stop) {
    // The model runs without the mutex held. wait_for has to take the mutex again before it
    // returns, so holding it here would keep the timeout from taking effect.
    std::optional<QString> text;
    try {
      text = model->respond(instructions, question, 0.2, 16, stop);
    } catch (...) {
      // A failing model is one without an answer.
    }
    const std::lock_guard lock(mutex);
    answer = std::move(text);
    finished = true;
    answered.notify_all();
  });
  std::unique_lock lock(mutex);
  // The predicate covers an answer that arrives before the wait begins, as well as spurious
  // wake-ups.
  if (!answered.wait_for(lock, engines.modelTimeout, [&] { return finished; })) {
    // The thread needs the mutex to store even a late answer, and returning joins the thread. The
    // call therefore lasts until the model reacts to the stop request.
    lock.unlock();
    asking.request_stop();
    return std::nullopt;
  }
  return answer ? sanitize(*answer) : std::nullopt;
}

// Looser than strong: the heading need not stand out in height, and a label needs a confidence of
// only 0.3 instead of 0.5. Once a label or a wordy line is picked, its sanitized result is final,
// even when that is none.
std::optional<QString> heuristic(const Signals& input) {
  if (const Line* heading = tallestHeading(input)) {
    if (std::optional<QString> title = sanitize(heading->text)) return title;
  }
  if (const ImageClassifier::Label* label = firstTelling(input, 0.3f)) return sanitize(spoken(*label));
  for (const Line& line : input.lines)
    if (letterCount(line.text) >= 3) return sanitize(line.text);
  return input.app ? sanitize(*input.app) : std::nullopt;
}

std::optional<QString> sanitize(const QString& text) {
  QString line;
  // Runs one step past the last character so that a final line without a newline is examined too.
  // Blank lines are skipped, and text with nothing else leaves the line empty.
  for (qsizetype start = 0, end = 0; end <= text.size(); ++end) {
    if (end < text.size() && !isNewline(text[end])) continue;
    const QString piece = text.mid(start, end - start);
    if (!trimmedHorizontally(piece).isEmpty()) {
      line = piece;
      break;
    }
    start = end + 1;
  }
  // Neither a folder separator nor a colon survives into a file name.
  line.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char(' '));

  static const QStringList quotes{"\"", "'", "«", "»", "“", "”", "„", "`", "*", "#"};
  QStringList characters = Graphemes::of(line);
  // Apostrophes inside words go as well, so "Don't" becomes "Dont".
  characters.removeIf([](const QString& c) { return quotes.contains(c); });
  // Drops a "Title:" that a model may put first. The colon has become a space by now, so "Title:
  // Weekly Report" matches on "title " and leaves " Weekly Report".
  if (characters.mid(0, 6).join(QString()).toLower() == QStringLiteral("title ")) characters.remove(0, 6);

  // Only the last word can be empty, because a new one is begun only after a filled one. Runs of
  // whitespace thus act as a single break.
  QList<QStringList> words(1);
  for (const QString& c : std::as_const(characters)) {
    if (!isWhitespace(c))
      words.last() << c;
    else if (!words.last().isEmpty())
      words.append(QStringList());
  }
  if (words.last().isEmpty()) words.removeLast();
  characters.clear();
  for (const QStringList& word : words.mid(0, 6)) {
    if (!characters.isEmpty()) characters << QStringLiteral(" ");
    characters << word;
  }

  static const QStringList trailing{".", ",", ";", "!", "?", "-", "–", "—", "…"};
  while (!characters.isEmpty() && trailing.contains(characters.last())) characters.removeLast();
  // Removing punctuation can bare a space: "Report -" first becomes "Report " and is trimmed here.
  const auto isBlank = [](const QString& c) { return c.size() == 1 && isHorizontalSpace(c[0]); };
  while (!characters.isEmpty() && isBlank(characters.first())) characters.removeFirst();
  while (!characters.isEmpty() && isBlank(characters.last())) characters.removeLast();
  if (characters.size() >= 49) {
    characters = characters.mid(0, 48);
    // Backs up to a space so that no word is cut in half. A single long word has none and stays
    // cut at 48 characters.
    const qsizetype space = characters.lastIndexOf(QStringLiteral(" "));
    if (space >= 0) characters = characters.mid(0, space);
  }
  // A leading dot would hide the file.
  while (!characters.isEmpty() && characters.first() == QStringLiteral(".")) characters.removeFirst();
  // This also guarantees that the list is not empty, which first() below relies on.
  if (letterCount(characters.join(QString())) < 2) return std::nullopt;
  characters.first() = characters.first().toUpper();
  return characters.join(QString());
}

std::optional<QString> titleNow(const QImage& picture, const std::optional<QString>& app,
                                const std::optional<std::vector<Line>>& lines, bool useModel,
                                const Engines& engines) {
  const Signals input = signalsOf(picture, lines, app, *engines.classifier);
  // Strong signals are tried first because they spare the wait for the model.
  if (std::optional<QString> title = strong(input)) return title;
  if (useModel) {
    if (std::optional<QString> title = modelTitle(input, engines)) return title;
  }
  return heuristic(input);
}

QFuture<std::optional<QString>> titleInBackground(const QImage& picture, const std::optional<QString>& app,
                                                  const std::optional<std::vector<Line>>& lines,
                                                  bool useModel, const Engines& engines) {
  // Not a recognition pool: a title may be waiting there for its own reading.
  return Background::run(Background::Pool::shared, [picture, app, lines, useModel, engines] {
    return titleNow(picture, app, lines, useModel, engines);
  });
}

void prewarmModel(const std::shared_ptr<LanguageModel>& model) {
  // Asked on the calling thread; only the loading itself goes to the pool.
  if (!model->isAvailable()) return;
  // Behind any work waiting on the pool.
  Background::run(
      Background::Pool::shared, [model] { model->prewarm(); }, Background::Urgency::low);
}

}  // namespace tovi::SmartTitle
