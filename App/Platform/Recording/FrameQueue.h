#pragma once

#include "Platform/Recording/FrameConverter.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace tovi {

// The frames between a recording's capture thread and its encoder thread. It holds at most
// `capacity` frames: when the encoder falls behind, new frames are dropped and counted
// rather than letting memory grow.
class FrameQueue {
 public:
  struct Item {
    FrameConverter::Frame frame;
    std::chrono::steady_clock::time_point grabbed;
  };

  explicit FrameQueue(std::size_t capacity) : capacity_(capacity) {}

  // False when the frame was dropped: the queue is full (counted) or closed.
  bool push(Item item);
  // The oldest frame, waiting for one; none once the queue is closed and empty.
  std::optional<Item> pop();
  // No frame comes any more; pop() hands out what is left, then none.
  void close();

  // The frames dropped because the queue was full.
  std::uint64_t dropped() const;

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Item> items_;
  bool closed_ = false;
  std::uint64_t dropped_ = 0;
};

}  // namespace tovi
