#pragma once

#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

namespace tovi {

// A page that grows by whole rows at its bottom and can be looked at after every
// growth for the cost of the rows added since, not of the whole page. Rows are RGBA,
// four bytes a pixel, premultiplied, sRGB, `width` pixels wide.
class StitchedPage {
 public:
  // `maxRows` bounds the page and its footer together.
  StitchedPage(int width, int maxRows);

  int width() const { return width_; }
  // Rows appended so far and not cut off again.
  int height() const { return height_; }

  // Adds `rows` rows (rows x 4 x width bytes) below the last one; the caller keeps the
  // page within maxRows.
  void append(const std::uint8_t* bytes, int rows);
  // Keeps only the first `rows` rows.
  void truncate(int rows);

  // The page with `footerRows` rows from `footer` below it, as an RGBA8888 premultiplied
  // image. Images handed out never change afterwards and stay valid after the page is
  // gone; nothing when the memory cannot be had.
  std::optional<QImage> image(const std::uint8_t* footer, int footerRows);

 private:
  // A canvas that the images handed out read from. It is written only while no image
  // shares it, so every image keeps the rows it was made with.
  struct Canvas {
    QImage image;
    int rows = 0;  // leading page rows it holds
  };

  // The canvas holding the assembled rows; null before there is one.
  Canvas* freshestCanvas();
  // A canvas no handed-out image shares, grown to hold `rows` rows: the freshest one
  // when it is free, else (unless freshestOnly) another, made when none is free. Null
  // when it cannot be had.
  Canvas* writableCanvas(int rows, bool freshestOnly);
  std::uint8_t* rowsOf(Canvas& canvas, int row);

  int width_;
  int maxRows_;
  int bytesPerRow_;
  int height_ = 0;
  // Rows [assembled_, height_) wait here until the next image; rows above assembled_
  // are in the freshest canvas.
  int assembled_ = 0;
  std::vector<std::uint8_t> pending_;
  std::vector<Canvas> canvases_;
  // The last image handed out, while the page has not changed since.
  std::optional<QImage> latest_;
};

}  // namespace tovi
