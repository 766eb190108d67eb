#pragma once

#include <optional>
#include <vector>

namespace tovi {

// Past and future snapshots of an edited value. The caller records the value as it was
// before each real change, and hands in the present value on undo and redo.
template <typename T>
struct UndoStack {
  std::vector<T> past;    // oldest first
  std::vector<T> future;  // the next redo last
  int limit = 0;          // most entries `record` keeps in `past`

  explicit UndoStack(int limit) : limit(limit < 0 ? 0 : limit) {}

  friend bool operator==(const UndoStack&, const UndoStack&) = default;

  bool canUndo() const { return !past.empty(); }
  bool canRedo() const { return !future.empty(); }

  void record(const T& snapshot) {
    if (!past.empty() && past.back() == snapshot) return;
    past.push_back(snapshot);
    if (past.size() > size_t(limit)) past.erase(past.begin(), past.end() - limit);
    future.clear();
  }

  std::optional<T> undo(const T& current) { return step(past, future, current); }
  std::optional<T> redo(const T& current) { return step(future, past, current); }

 private:
  static std::optional<T> step(std::vector<T>& from, std::vector<T>& to, const T& current) {
    if (from.empty()) return std::nullopt;
    T snapshot = std::move(from.back());
    from.pop_back();
    to.push_back(current);
    return snapshot;
  }
};

}  // namespace tovi
