#include "Platform/PictureMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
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

constexpr std::size_t hugePage = std::size_t(2) << 20;

std::size_t roundedUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

// New memory, made in one call, starting on a huge page's boundary so that every whole
// huge page in it may be one where the system gives them: a 4K picture in small pages costs
// thousands of page faults, several times the copy that fills it.
std::optional<Block> newBlock(std::size_t size) {
  const std::size_t length = roundedUp(size, std::size_t(sysconf(_SC_PAGESIZE)));
  const std::size_t mapped = length + hugePage;
  void* address = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (address == MAP_FAILED) return std::nullopt;
  // The slack before the boundary and after the end goes back at once.
  const auto start = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t aligned = roundedUp(start, hugePage);
  if (aligned > start) munmap(address, aligned - start);
  if (const std::size_t after = start + mapped - (aligned + length); after > 0)
    munmap(reinterpret_cast<void*>(aligned + length), after);
  const Block block{reinterpret_cast<void*>(aligned), length};
  madvise(block.address, block.size, MADV_HUGEPAGE);
  // Kernels without it fault the pages in as the copy reaches them.
  madvise(block.address, block.size, MADV_POPULATE_WRITE);
  return block;
}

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
  if (width <= 0 || height <= 0) return {};
  const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
  std::optional<Block> block;
  {
    const std::lock_guard lock(pool_->mutex);
    pool_->keeping = true;
    if (pool_->spare && pool_->spare->size >= size) block = std::exchange(pool_->spare, std::nullopt);
  }
  if (!block) {
    block = newBlock(size);
    if (!block) return {};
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
