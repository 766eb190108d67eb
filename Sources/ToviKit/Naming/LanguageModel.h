#pragma once

#include <QString>

#include <optional>
#include <stop_token>

// A language model on the device that answers a prompt under instructions. This base has
// no model behind it (none is available on this platform): it is unavailable, answers
// nothing and warms nothing up; a real model overrides all three.
namespace tovi {

class LanguageModel {
 public:
  virtual ~LanguageModel() = default;

  virtual bool isAvailable() const;

  // The model's answer to `prompt` under `instructions`, sampled at `temperature`, at most
  // `maximumTokens` long; none when it fails. Blocks the calling thread; once `stop` is
  // requested it gives up soon, with none.
  virtual std::optional<QString> respond(const QString& instructions, const QString& prompt,
                                         double temperature, int maximumTokens, std::stop_token stop);

  // Loads the model so the first answer does not pay for it. Returns at once.
  virtual void prewarm();
};

}  // namespace tovi
