#pragma once

#include "ToviKit/Model/Size.h"
#include "ToviKit/Naming/ImageClassifier.h"
#include "ToviKit/Naming/LanguageModel.h"
#include "ToviKit/Text/TextRecognizer.h"

#include <QFuture>
#include <QImage>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A short title (at most six words and 48 characters) for a capture's smart file name,
// from a strong heading on it, else the language model, else a heuristic. Stateless.
//
//   const std::optional<QString> title = co_await SmartTitle::title(picture, app, std::nullopt, true);
namespace tovi::SmartTitle {

// What a title is worked out from.
struct Signals {
  // In reading order, boxes in image pixels with a top-left origin.
  std::vector<TextRecognizer::Line> lines = {};
  // Highest confidence first, at most 6.
  std::vector<ImageClassifier::Label> labels = {};
  std::optional<QString> app = {};
  // In pixels.
  Size imageSize = {};
};

// The classifier and language model titles ask, and how long the model may take.
struct Engines {
  std::shared_ptr<const ImageClassifier> classifier = std::make_shared<ImageClassifier>();
  std::shared_ptr<LanguageModel> model = std::make_shared<LanguageModel>();
  std::chrono::milliseconds modelTimeout = std::chrono::seconds(6);
};

// The engines of this platform: neither a classifier nor a language model is available.
const Engines& platformEngines();

// Classification identifiers that say nothing about a capture; no rule uses them.
const QSet<QString>& genericLabels();

// The signals of `image`: the given lines, or when there are none the lines recognised on
// it (none when recognition fails); the classifier's labels above 0.15, best first, at
// most 6 (none when it fails). Blocks the calling thread, so never call it on the GUI
// thread or on the recognition pool.
Signals signalsOf(const QImage& image, const std::optional<std::vector<TextRecognizer::Line>>& lines,
                  const std::optional<QString>& app, const ImageClassifier& classifier);

// The title of a heading that stands out (or, on a capture with at most two lines, of a
// confident label); none when nothing stands out.
std::optional<QString> strong(const Signals& input);

// The model's title for `input`, when the model is available, has something to go on
// and answers usefully within the engines' timeout; a late model is cancelled. Blocks.
std::optional<QString> modelTitle(const Signals& input, const Engines& engines);

// The fallback: the tallest heading, a likely label, the first wordy line, the app's name.
std::optional<QString> heuristic(const Signals& input);

// `text` cleaned into a title: its first line, at most six words and 48 characters, no
// quotes or trailing punctuation, no leading dots, safe in a file name, first character
// upper-cased; none when fewer than two letters are left.
std::optional<QString> sanitize(const QString& text);

// The whole search for a title, on the calling thread, which it blocks (seconds).
std::optional<QString> titleNow(const QImage& picture, const std::optional<QString>& app,
                                const std::optional<std::vector<TextRecognizer::Line>>& lines, bool useModel,
                                const Engines& engines);

// titleNow on a worker thread; the future never fails.
QFuture<std::optional<QString>> titleInBackground(
    const QImage& picture, const std::optional<QString>& app,
    const std::optional<std::vector<TextRecognizer::Line>>& lines, bool useModel, const Engines& engines);

// Starts loading `model`, at low priority, when it is available; returns at once.
void prewarmModel(const std::shared_ptr<LanguageModel>& model);

// The hooks callers use, replaceable so that their own tests can observe them.

// Readies the platform's language model in the background and returns at once; never fails.
inline std::function<void()> prewarm = [] { prewarmModel(platformEngines().model); };

// A short title, clean enough for a file name, for a capture's picture, made off the
// GUI thread from its content, the captured application's name and, when the caller has
// them, the lines already recognised on it; `useModel` allows the language model. The
// future holds none when no title could be made; it never fails.
using TitleFunction = std::function<QFuture<std::optional<QString>>(
    const QImage& picture, const std::optional<QString>& app,
    const std::optional<std::vector<TextRecognizer::Line>>& lines, bool useModel)>;
inline TitleFunction title = [](const QImage& picture, const std::optional<QString>& app,
                                const std::optional<std::vector<TextRecognizer::Line>>& lines,
                                bool useModel) {
  return titleInBackground(picture, app, lines, useModel, platformEngines());
};

}  // namespace tovi::SmartTitle
