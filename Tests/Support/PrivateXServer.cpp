/*
 * Spawns Xvfb with a pipe over which it reports the display number it chose, and waits for that
 * line for a bounded time. The destructor ends and reaps the child even when no display was
 * reported.
 */
#include "PrivateXServer.h"

#include "EventBound.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace tovi::test {

PrivateXServer::PrivateXServer(const QString& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // Xvfb writes its display number to the descriptor once it accepts connections.
  std::vector<std::string> args{
      "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",  "0", screen.toStdString(), "-nolisten",
      "tcp",  "-noreset",   "+extension",           "Composite"};
  std::vector<char*> argv;
  // These point into the strings of args, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const bool started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // With the child's copy the only one left, its death ends the read at once instead of at the
  // deadline.
  close(fds[1]);
  if (!started) {
    pid_ = -1;
    close(fds[0]);
    return;
  }
  // A loaded machine may take many seconds to start it (its keymap is compiled by a child).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(eventBound);
  // Clamped at 0, because poll takes a negative timeout as endless.
  const auto left = [&] {
    return int(std::max<std::chrono::milliseconds::rep>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
               .count()));
  };
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c = 0;
  while (poll(&wait, 1, left()) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // Only a number ended by its newline counts; a timeout or early end leaves display_ empty.
  if (c == '\n' && !number.empty()) display_ = QStringLiteral(":") + QString::fromStdString(number);
}

PrivateXServer::~PrivateXServer() {
  // kill with -1 would signal every process it may reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace tovi::test
