#include "Platform/ExitWatch.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace tovi::ExitWatch {

namespace {

// Never destroyed: it is read while the process's statics go.
std::vector<std::function<void()>>& pending() {
  static auto* const works = new std::vector<std::function<void()>>;
  return *works;
}

void runPending() {
  std::vector<std::function<void()>> works = std::exchange(pending(), {});
  for (auto work = works.rbegin(); work != works.rend(); ++work) (*work)();
}

}  // namespace

void add(std::function<void()> work) {
  pending().push_back(std::move(work));
  // One registration per work, each at the time it was added: the last added runs first,
  // before every static made until then is destroyed. Later runs find nothing pending.
  std::atexit(runPending);
}

}  // namespace tovi::ExitWatch
