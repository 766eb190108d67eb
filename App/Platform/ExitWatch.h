#pragma once

#include <functional>

// Work for a process that ends through exit() while its event loop still runs: Qt ends the
// process that way when the X server goes away, and then nothing after exec() runs. The
// work runs on the exiting thread before the static objects that existed when it was added
// are destroyed (after those made later); it must not rely on the event loop or widgets.
namespace tovi::ExitWatch {

// Runs `work` once when the process exits, also when main() returns. GUI thread.
void add(std::function<void()> work);

}  // namespace tovi::ExitWatch
