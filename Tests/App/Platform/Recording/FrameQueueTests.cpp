#include "Platform/Recording/FrameQueue.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <vector>

namespace tovi {
namespace {

// A frame told apart by its timestamp.
FrameQueue::Item item(std::int64_t number) {
  FrameConverter::Frame frame(av_frame_alloc(), [](AVFrame* made) { av_frame_free(&made); });
  frame->pts = number;
  return {std::move(frame), {}};
}

std::vector<std::int64_t> drain(FrameQueue& queue) {
  queue.close();
  std::vector<std::int64_t> numbers;
  while (std::optional<FrameQueue::Item> next = queue.pop()) numbers.push_back(next->frame->pts);
  return numbers;
}

// An encoder that falls behind: the frames beyond the queue's room are dropped and counted,
// the ones kept come out in order, and the queue never holds more than its room.
TEST(FrameQueue, AFullQueueDropsNewFramesAndCountsThem) {
  FrameQueue queue(6);
  std::vector<bool> accepted;
  for (int i = 0; i < 10; ++i) accepted.push_back(queue.push(item(i)));
  EXPECT_EQ(accepted, (std::vector<bool>{true, true, true, true, true, true, false, false, false, false}));
  EXPECT_EQ(queue.dropped(), 4u);
  // Room again after the encoder took one.
  EXPECT_EQ(queue.pop()->frame->pts, 0);
  EXPECT_TRUE(queue.push(item(10)));
  EXPECT_FALSE(queue.push(item(11)));
  EXPECT_EQ(queue.dropped(), 5u);
  EXPECT_EQ(drain(queue), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 10}));
}

// Closing hands out what is left and then ends the encoder's loop; frames after it are
// refused without counting as dropped.
TEST(FrameQueue, ClosingEndsTheQueueAfterWhatIsLeft) {
  FrameQueue queue(6);
  queue.push(item(1));
  queue.close();
  EXPECT_FALSE(queue.push(item(2)));
  EXPECT_EQ(queue.dropped(), 0u);
  EXPECT_EQ(queue.pop()->frame->pts, 1);
  EXPECT_FALSE(queue.pop());
}

}  // namespace
}  // namespace tovi
