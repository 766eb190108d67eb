#pragma once

#include "ToviKit/Imaging/ImageEncoderError.h"
#include "ToviKit/Model/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

// HEIC files through libheif (HEVC): Qt has no plugin for them.
namespace tovi::HeifCodec {

// The HEIC file of `image` (sRGB; alpha, unless every pixel is opaque, as an auxiliary
// image) at a quality from 0 to 100, its resolution in Exif. HEVC subsamples colour, so
// even quality 100 is not lossless.
Result<QByteArray, ImageEncoderError> encode(const QImage& image, int qualityPercent, double dotsPerInch);

// Whether the bytes start like a HEIF file libheif can read.
bool recognizes(QByteArrayView bytes);
// The primary image of a HEIF file; RGBA8888 (premultiplied when the file says so) or
// RGB888, untagged. cannotDecode when there is none, or when it claims more pixels than
// QImageReader::allocationLimit() allows any picture.
Result<QImage, ImageEncoderError> decode(QByteArrayView bytes);

}  // namespace tovi::HeifCodec
