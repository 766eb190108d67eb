#pragma once

#include "ToviKit/Model/Result.h"

#include <QImage>
#include <QString>

#include <vector>

// Says what a picture shows as labels with confidences. This base has no model behind it
// (none is available on this platform), so it always fails; a classifier with a model
// overrides `classify`.
namespace tovi {

class ImageClassifier {
 public:
  struct Label {
    // A classification identifier such as "golden_retriever".
    QString name;
    // From 0 to 1.
    float confidence = 0;

    friend bool operator==(const Label&, const Label&) = default;
  };
  enum class Error { unavailable, failed };
  using Outcome = Result<std::vector<Label>, Error>;

  virtual ~ImageClassifier() = default;

  // Every label the model gives `image`, in the model's order. Blocks the calling thread.
  virtual Outcome classify(const QImage& image) const;
};

}  // namespace tovi
