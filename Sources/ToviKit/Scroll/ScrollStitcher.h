#pragma once

#include "ToviKit/Imaging/Bitmap.h"
#include "ToviKit/Scroll/StitchedPage.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

namespace tovi {

// Joins the successive frames of one view that scrolls downward into one tall page:
// rows that are unique in the earlier frame vote for how far the content moved, a fixed
// header and footer are found once, and only the rows that scrolled into view are added.
class ScrollStitcher {
 public:
  // What one frame did to the page.
  struct Outcome {
    enum class Kind {
      appended,   // the shift was found and `rows` new rows (at least 1) were added
      started,    // the first frame; the page now holds it
      unchanged,  // the view did not move, or the frame is unreadable or of another size
      tooFast,    // the view changed but no reliable shift fits the scrolling region
      full,       // the page has reached its limit
    };
    Kind kind = Kind::unchanged;
    int rows = 0;  // rows added; 0 unless appended

    static Outcome appended(int rows) { return {Kind::appended, rows}; }
    static Outcome started() { return {Kind::started}; }
    static Outcome unchanged() { return {Kind::unchanged}; }
    static Outcome tooFast() { return {Kind::tooFast}; }
    static Outcome full() { return {Kind::full}; }

    friend bool operator==(const Outcome&, const Outcome&) = default;
  };

  // An empty stitcher whose page grows to at most maxHeight rows (the first frame
  // alone may be taller).
  explicit ScrollStitcher(int maxHeight);
  ScrollStitcher(const ScrollStitcher&) = delete;
  ScrollStitcher& operator=(const ScrollStitcher&) = delete;

  // Feeds the next frame, in the order the frames were grabbed.
  Outcome add(const QImage& frame);
  // The page so far (RGBA8888 premultiplied, sRGB): the first frame without its footer,
  // every added band, then the footer of the last frame that added rows. Nothing
  // before the first frame. Costs only what changed since the last call; the image
  // never changes once handed out.
  std::optional<QImage> result() const;

  int maxHeight() const { return maxHeight_; }
  // Fixed rows at the top and bottom of every frame; 0 until the first shift settles them.
  int header() const { return header_; }
  int footer() const { return footer_; }
  // The page height without the footer.
  int contentHeight() const { return contentHeight_; }
  // Pieces of the page: the first frame, then one per append.
  int frameCount() const { return frameCount_; }
  // The height of result().
  int resultHeight() const { return contentHeight_ + footer_; }

  // One FNV-1a hash per row, top first, over the row's bytes without its right margin.
  static std::vector<std::uint64_t> rowHashes(const ImageOps::Bitmap& bitmap);
  // How many rows the content moved up from `previous` to `current`, when enough rows
  // unique in `previous` agree on it.
  static std::optional<int> bestShift(const std::vector<std::uint64_t>& previous,
                                      const std::vector<std::uint64_t>& current);
  // The share of indexes holding equal hashes; 0 for an empty first array or unequal
  // lengths.
  static double similarity(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b);

 private:
  void settleEdges(const std::vector<std::uint64_t>& hashes);

  int maxHeight_;
  int header_ = 0;
  int footer_ = 0;
  bool frozenEdges_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint64_t> previousHashes_;
  // The last frame that added rows (at first the first frame): the footer's source.
  std::optional<ImageOps::Bitmap> lastFrame_;
  int contentHeight_ = 0;
  int frameCount_ = 0;
  // Assembled as rows arrive; reading it only catches up with them.
  mutable std::optional<StitchedPage> page_;
};

}  // namespace tovi
