#include "Platform/PictureMemory.h"

#include <sys/mman.h>

#include <mutex>
#include <optional>
#include <utility>

namespace tovi {

namespace {

struct Block {
  void* address;
  std::size_t size;
};

void unmap(const Block& block) { munmap(block.address, block.size); }

}  // namespace

struct PictureMemory::Pool {
  std::mutex mutex;
  std::optional<Block> spare;
  // Between a picture() call and releaseSpare(): pictures that go give their memory back.
  bool keeping = false;

  // A picture's block, its owner sharing the pool so that it may go after the grabber.
  struct Lease {
    Block block;
    std::shared_ptr<Pool> pool;
  };

  static void giveBack(void* info) {
    const std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
    Pool& pool = *lease->pool;
    std::optional<Block> unneeded = lease->block;
    {
      const std::lock_guard lock(pool.mutex);
      if (pool.keeping && (!pool.spare || pool.spare->size < unneeded->size)) std::swap(pool.spare, unneeded);
    }
    if (unneeded) unmap(*unneeded);
  }
};

PictureMemory::PictureMemory() : pool_(std::make_shared<Pool>()) {}

QImage PictureMemory::picture(int width, int height, QImage::Format format) {
  const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
  std::optional<Block> block;
  {
    const std::lock_guard lock(pool_->mutex);
    pool_->keeping = true;
    if (pool_->spare && pool_->spare->size >= size) block = std::exchange(pool_->spare, std::nullopt);
  }
  if (!block) {
    // The pages made in one call, not one fault each as the copy reaches them.
    void* address =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (address == MAP_FAILED) return {};
    block = Block{address, size};
  }
  return QImage(static_cast<uchar*>(block->address), width, height, width * 4, format, &Pool::giveBack,
                new Pool::Lease{*block, pool_});
}

void PictureMemory::releaseSpare() {
  std::optional<Block> spare;
  {
    const std::lock_guard lock(pool_->mutex);
    pool_->keeping = false;
    spare = std::exchange(pool_->spare, std::nullopt);
  }
  if (spare) unmap(*spare);
}

}  // namespace tovi
