#include "ToviKit/Scroll/StitchedPage.h"

#include "ToviKit/Imaging/ImageOps.h"

#include <algorithm>
#include <cstring>

namespace tovi {

namespace {

// A canvas reserves this much address space at once, so that a page growing to its
// limit is seldom copied into a larger canvas; untouched rows cost no memory.
constexpr qsizetype kReserveBytes = qsizetype(1) << 30;

}  // namespace

StitchedPage::StitchedPage(int width, int maxRows)
    : width_(width), maxRows_(maxRows), bytesPerRow_(4 * width) {}

void StitchedPage::append(const std::uint8_t* bytes, int rows) {
  latest_.reset();
  const size_t size = size_t(rows) * size_t(bytesPerRow_);
  // Straight into the freshest canvas while no image shares it; else kept for later.
  Canvas* canvas = pending_.empty() ? writableCanvas(height_ + rows, true) : nullptr;
  if (canvas) {
    std::memcpy(rowsOf(*canvas, height_), bytes, size);
    assembled_ = canvas->rows = height_ + rows;
  } else {
    pending_.insert(pending_.end(), bytes, bytes + size);
  }
  height_ += rows;
}

void StitchedPage::truncate(int rows) {
  latest_.reset();
  height_ = std::clamp(rows, 0, height_);
  if (height_ < assembled_) {
    assembled_ = height_;
    pending_.clear();
  } else {
    pending_.resize(size_t(height_ - assembled_) * size_t(bytesPerRow_));
  }
  for (Canvas& canvas : canvases_) canvas.rows = std::min(canvas.rows, height_);
}

std::optional<QImage> StitchedPage::image(const std::uint8_t* footer, int footerRows) {
  if (latest_) return latest_;
  const int total = height_ + footerRows;
  const Canvas* freshest = freshestCanvas();
  const qsizetype source = freshest ? freshest - canvases_.data() : -1;
  Canvas* target = writableCanvas(total, false);
  if (!target) return std::nullopt;
  // Bring the canvas up to date: what it lacks of the assembled rows (read from the
  // freshest canvas, which images may share: reading leaves them as they are), then
  // the pending rows.
  if (target->rows < assembled_ && source >= 0) {
    const QImage& from = canvases_[size_t(source)].image;
    std::memcpy(rowsOf(*target, target->rows), from.constBits() + qsizetype(target->rows) * bytesPerRow_,
                size_t(assembled_ - target->rows) * size_t(bytesPerRow_));
  }
  if (!pending_.empty()) std::memcpy(rowsOf(*target, assembled_), pending_.data(), pending_.size());
  pending_.clear();
  assembled_ = target->rows = height_;
  if (footerRows > 0)
    std::memcpy(rowsOf(*target, height_), footer, size_t(footerRows) * size_t(bytesPerRow_));
  latest_ = ImageOps::crop(target->image, Rect(0, 0, width_, total));
  return latest_;
}

StitchedPage::Canvas* StitchedPage::freshestCanvas() {
  const auto found =
      std::find_if(canvases_.begin(), canvases_.end(), [&](const Canvas& c) { return c.rows == assembled_; });
  return found == canvases_.end() ? nullptr : &*found;
}

StitchedPage::Canvas* StitchedPage::writableCanvas(int rows, bool freshestOnly) {
  const auto isFree = [](const Canvas& c) { return c.image.isNull() || c.image.isDetached(); };
  Canvas* canvas = freshestCanvas();
  if (!canvas || !isFree(*canvas)) {
    if (canvas && freshestOnly) return nullptr;
    const auto free = std::find_if(canvases_.begin(), canvases_.end(), isFree);
    canvas = free != canvases_.end() ? &*free : &canvases_.emplace_back();
  }
  if (canvas->image.height() >= rows) return canvas;
  const qsizetype wanted = std::max(2 * qsizetype(canvas->image.height()), kReserveBytes / bytesPerRow_);
  const int capacity = std::max(rows, int(std::min<qsizetype>(maxRows_, wanted)));
  QImage grown(width_, capacity, QImage::Format_RGBA8888_Premultiplied);
  if (grown.isNull()) return nullptr;
  grown.setColorSpace(ImageOps::sRGB());
  if (canvas->rows > 0)
    std::memcpy(grown.bits(), canvas->image.constBits(), size_t(canvas->rows) * size_t(bytesPerRow_));
  canvas->image = std::move(grown);
  return canvas;
}

std::uint8_t* StitchedPage::rowsOf(Canvas& canvas, int row) {
  return canvas.image.bits() + qsizetype(row) * bytesPerRow_;
}

}  // namespace tovi
