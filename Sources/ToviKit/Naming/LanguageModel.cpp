/*
 * Behaves as an absent model: never available, answering none at once, with prewarming doing
 * nothing.
 */
#include "ToviKit/Naming/LanguageModel.h"

namespace tovi {

bool LanguageModel::isAvailable() const { return false; }

std::optional<QString> LanguageModel::respond(const QString&, const QString&, double, int, std::stop_token) {
  return std::nullopt;
}

void LanguageModel::prewarm() {}

}  // namespace tovi
