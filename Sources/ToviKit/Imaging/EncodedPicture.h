#pragma once

#include "ToviKit/Imaging/ImageEncoderError.h"
#include "ToviKit/Model/Result.h"
#include "ToviKit/Settings/ImageFormat.h"

#include <QByteArray>
#include <QImage>

#include <map>
#include <optional>

namespace tovi {

// A picture that leaves the application, with its file contents in each format asked for,
// each encoded once at the picture's scale and the quality of every exported still: a save
// and a paste share one encode. Once a PNG of it exists the pixels are let go, as the PNG
// holds them in a fraction of the memory. One thread at a time.
//
//   auto picture = std::make_shared<EncodedPicture>(image, 2);
//   const auto png = picture->bytes(ImageFormat::png);
class EncodedPicture {
 public:
  EncodedPicture(QImage picture, double scale);

  double scale() const { return scale_; }
  // No pixels were given.
  bool isNull() const { return null_; }
  // The pixels, decoded from the PNG once they were let go (null when that fails).
  QImage picture() const;
  // ImageEncoder::data() of the picture in `format`, made on the first request.
  Result<QByteArray, ImageEncoderError> bytes(ImageFormat format);
  // The file contents in `format` when bytes() made them already; nothing else is made.
  std::optional<QByteArray> made(ImageFormat format) const;

  static constexpr double quality = 0.9;

 private:
  QImage picture_;
  double scale_;
  bool null_;
  std::map<ImageFormat, QByteArray> encoded_;
};

}  // namespace tovi
