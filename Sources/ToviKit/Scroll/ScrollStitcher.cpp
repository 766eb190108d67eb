#include "ToviKit/Scroll/ScrollStitcher.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace tovi {

namespace {

constexpr std::uint64_t kFnvOffsetBasis = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;
// A shift needs this many votes, and this share of the matched rows.
constexpr int kMinimumVotes = 4;
constexpr double kMinimumVoteShare = 0.25;
// A frame without a shift that keeps more than this share of its rows in place moved
// too little to count.
constexpr double kUnchangedSimilarity = 0.6;

// Screen grabs leave the fourth byte of an opaque pixel undefined; made opaque, rows
// that look equal hash equal.
void makeOpaque(ImageOps::Bitmap& bitmap) {
  for (size_t alpha = 3; alpha < bitmap.pixels.size(); alpha += 4) bitmap.pixels[alpha] = 0xff;
}

}  // namespace

ScrollStitcher::ScrollStitcher(int maxHeight) : maxHeight_(maxHeight) {}

ScrollStitcher::Outcome ScrollStitcher::add(const QImage& frame) {
  std::optional<ImageOps::Bitmap> bitmap = ImageOps::Bitmap::fromImage(frame);
  if (!bitmap) return Outcome::unchanged();
  if (!frame.hasAlphaChannel()) makeOpaque(*bitmap);
  std::vector<std::uint64_t> hashes = rowHashes(*bitmap);

  if (!lastFrame_) {
    width_ = bitmap->width;
    height_ = bitmap->height;
    previousHashes_ = std::move(hashes);
    page_.emplace(width_, std::max(maxHeight_, height_));
    page_->append(bitmap->pixels.data(), height_);
    lastFrame_ = std::move(bitmap);
    contentHeight_ = height_;
    frameCount_ = 1;
    return Outcome::started();
  }
  if (bitmap->width != width_ || bitmap->height != height_) return Outcome::unchanged();
  if (contentHeight_ + footer_ >= maxHeight_) return Outcome::full();

  const std::optional<int> shift = bestShift(previousHashes_, hashes);
  // Without a shift, a frame mostly in place (an identical one among them) did not move.
  if (!shift)
    return similarity(previousHashes_, hashes) > kUnchangedSimilarity ? Outcome::unchanged()
                                                                      : Outcome::tooFast();
  if (!frozenEdges_) settleEdges(hashes);
  if (*shift >= height_ - header_ - footer_) return Outcome::tooFast();

  const int rows = std::min(*shift, maxHeight_ - footer_ - contentHeight_);
  if (rows < 1) return Outcome::full();
  // The rows that scrolled into view sit just above the footer; a capped band keeps
  // their upper part.
  const int top = height_ - footer_ - *shift;
  page_->append(bitmap->pixels.data() + qsizetype(top) * bitmap->bytesPerRow, rows);
  contentHeight_ += rows;
  ++frameCount_;
  previousHashes_ = std::move(hashes);
  lastFrame_ = std::move(bitmap);
  return Outcome::appended(rows);
}

// Settled once, from the first frame that yields a shift and the reference frame (still
// the first frame then): rows equal at the same index at the top and bottom of both.
void ScrollStitcher::settleEdges(const std::vector<std::uint64_t>& hashes) {
  int top = 0;
  while (top < height_ && hashes[size_t(top)] == previousHashes_[size_t(top)]) ++top;
  int bottom = 0;
  while (bottom < height_ - top &&
         hashes[size_t(height_ - 1 - bottom)] == previousHashes_[size_t(height_ - 1 - bottom)])
    ++bottom;
  header_ = std::min(height_ / 2, top);
  footer_ = std::min(height_ / 3, bottom);
  frozenEdges_ = true;
  contentHeight_ = height_ - footer_;
  page_->truncate(contentHeight_);
}

std::optional<QImage> ScrollStitcher::result() const {
  if (!page_ || width_ < 1) return std::nullopt;
  const std::uint8_t* footer =
      lastFrame_->pixels.data() + qsizetype(height_ - footer_) * lastFrame_->bytesPerRow;
  return page_->image(footer, footer_);
}

std::vector<std::uint64_t> ScrollStitcher::rowHashes(const ImageOps::Bitmap& bitmap) {
  const int w = bitmap.width;
  const int margin = std::min(w >= 480 ? w / 40 : 12, w / 4);
  const size_t bytes = 4 * size_t(std::max(w - margin, 0));
  const size_t height = size_t(std::max(bitmap.height, 0));
  std::vector<std::uint64_t> hashes(height);
  // Each hash is a chain of dependent multiplications; hashing several rows side by
  // side keeps the processor busy while each chain waits.
  constexpr size_t kLanes = 8;
  for (size_t y = 0; y < height; y += kLanes) {
    std::array<const std::uint8_t*, kLanes> rows{};
    std::array<std::uint64_t, kLanes> lane{};
    for (size_t k = 0; k < kLanes; ++k) {
      // Past the last row a lane repeats the group's first row and is dropped.
      rows[k] = bitmap.pixels.data() + (y + k < height ? y + k : y) * size_t(bitmap.bytesPerRow);
      lane[k] = kFnvOffsetBasis;
    }
    for (size_t i = 0; i < bytes; ++i)
      for (size_t k = 0; k < kLanes; ++k) lane[k] = (lane[k] ^ rows[k][i]) * kFnvPrime;
    for (size_t k = 0; k < kLanes && y + k < height; ++k) hashes[y + k] = lane[k];
  }
  return hashes;
}

std::optional<int> ScrollStitcher::bestShift(const std::vector<std::uint64_t>& previous,
                                             const std::vector<std::uint64_t>& current) {
  struct Occurrence {
    int count = 0;
    int position = 0;
  };
  std::unordered_map<std::uint64_t, Occurrence> occurrences(previous.size());
  for (size_t i = 0; i < previous.size(); ++i) {
    Occurrence& o = occurrences[previous[i]];
    ++o.count;
    o.position = int(i);
  }
  // votes[d]: rows of `current` that sit d rows above their unique twin in `previous`.
  std::vector<int> votes(previous.size(), 0);
  int matched = 0;
  for (size_t j = 0; j < current.size(); ++j) {
    const auto found = occurrences.find(current[j]);
    if (found == occurrences.end() || found->second.count != 1) continue;
    ++matched;
    const int d = found->second.position - int(j);
    if (d >= 1) ++votes[size_t(d)];
  }
  // The first maximum is the smallest shift among equals.
  const auto winner = std::max_element(votes.begin(), votes.end());
  if (winner == votes.end() || *winner == 0) return std::nullopt;
  if (*winner < kMinimumVotes || *winner < kMinimumVoteShare * matched) return std::nullopt;
  return int(winner - votes.begin());
}

double ScrollStitcher::similarity(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  if (a.empty() || a.size() != b.size()) return 0;
  size_t equal = 0;
  for (size_t i = 0; i < a.size(); ++i) equal += a[i] == b[i];
  return double(equal) / double(a.size());
}

}  // namespace tovi
