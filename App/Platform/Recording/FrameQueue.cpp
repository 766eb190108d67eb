/*
 * One mutex guards the frames, the closed flag and the count of drops; push() and close() change
 * them under it and wake pop() once it is released.
 */
#include "Platform/Recording/FrameQueue.h"

namespace tovi {

bool FrameQueue::push(Item item) {
  {
    const std::lock_guard lock(mutex_);
    if (closed_) return false;
    if (items_.size() >= capacity_) {
      ++dropped_;
      return false;
    }
    items_.push_back(std::move(item));
  }
  ready_.notify_one();
  return true;
}

std::optional<FrameQueue::Item> FrameQueue::pop() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [&] { return closed_ || !items_.empty(); });
  // Woken with nothing queued means closed: frames pushed before close() come out first.
  if (items_.empty()) return std::nullopt;
  Item item = std::move(items_.front());
  items_.pop_front();
  return item;
}

void FrameQueue::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

std::uint64_t FrameQueue::dropped() const {
  const std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace tovi
