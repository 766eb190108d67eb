#pragma once

#include <functional>

namespace tovi {

// A two-way binding: where a control reads its value and where it writes a change. Pages
// bind controls to Preferences and call the control's refresh() when the setting changes,
// so a change made anywhere shows at once.
template <typename T>
struct Binding {
  std::function<T()> get;
  std::function<void(T)> set;
};

}  // namespace tovi
