#pragma once

#include <functional>
#include <utility>

namespace tovi {

// A two-way binding: where a control reads its value and where it writes a change. Pages
// bind controls to Preferences and call the control's refresh() when the setting changes,
// so a change made anywhere shows at once.
template <typename T>
struct Binding {
  std::function<T()> get;
  std::function<void(T)> set;
};

// A binding to one setting of an object through its getter and setter, such as
//   bind(prefs, &Preferences::afterSave, &Preferences::setAfterSave)
// The object must outlive the binding.
template <typename Object, typename Got, typename T>
Binding<T> bind(Object& object, Got (Object::*get)() const, void (Object::*set)(T)) {
  return {[&object, get] { return T((object.*get)()); },
          [&object, set](T value) { (object.*set)(std::move(value)); }};
}

}  // namespace tovi
