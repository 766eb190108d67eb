#pragma once

#include "ToviKit/Text/TextRecognizer.h"

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tovi {

class Notifier;

// Reads the text (or, failing text, the barcodes) of a selected area and puts it on the
// clipboard as plain text, telling the user how much was copied. No capture is made,
// saved or recorded. Main thread only; the reading itself runs on a worker.
//
//   TextCapture capture(services, notifier);
//   co_await capture.recognizeText(image);
class TextCapture {
 public:
  struct Services {
    // Whether the shutter sounds when text was copied, read at each copy.
    std::function<bool()> playSound;
    // Accurate recognition in the automatic languages, barcodes included.
    std::function<QCoro::Task<Result<TextRecognizer::Result, RecognitionError>>(QImage image)> recognize;
    std::function<bool(const QString& text)> setClipboardText;
    std::function<void()> playShutter;
  };

  // Says what was copied, or that nothing was, through `notifier`, which outlives it.
  TextCapture(Services services, Notifier& notifier);

  QCoro::Task<> recognizeText(QImage image);

  // The most of the copied text the toast shows.
  static constexpr int detailLength = 140;

 private:
  Services services_;
  Notifier& notifier_;
  // Expires with the object: a task that resumes after it went ends there.
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};

}  // namespace tovi
