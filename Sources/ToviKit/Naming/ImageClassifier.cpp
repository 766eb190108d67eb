/*
 * Fails every classification with unavailable, without looking at the picture.
 */
#include "ToviKit/Naming/ImageClassifier.h"

namespace tovi {

ImageClassifier::Outcome ImageClassifier::classify(const QImage&) const { return Error::unavailable; }

}  // namespace tovi
