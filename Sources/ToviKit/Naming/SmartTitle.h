#pragma once

#include <functional>

// Titles for saved files, worked out from what a capture shows. So far only the warm-up
// is here, as a hook that does nothing until the on-device language model is wired in.
namespace tovi::SmartTitle {

// Readies the language model behind smart names in the background and returns at once;
// never fails. Replaceable, so callers can be observed.
inline std::function<void()> prewarm = [] {};

}  // namespace tovi::SmartTitle
