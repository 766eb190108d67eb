#pragma once

#include <QString>

#include <sys/types.h>

// An X server of a test's (or a benchmark's) own: Xvfb on a free display with one screen,
// without a window manager, stopped when this goes.
namespace tovi::test {

class PrivateXServer {
 public:
  // `screen` as Xvfb takes it, e.g. "3840x2160x24".
  explicit PrivateXServer(const QString& screen);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // ":N" once it runs; empty when it did not start.
  const QString& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  QString display_;
};

}  // namespace tovi::test
