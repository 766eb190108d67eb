#pragma once

// Why an image could not be encoded or read. Bare cases: callers word their own messages.
namespace tovi {

enum class ImageEncoderError {
  // The PNG, JPEG or HEIC encoder could not be set up.
  cannotCreateDestination,
  // The encoder could not finish writing the image (no pixels, a size the format cannot
  // hold, a codec failure).
  cannotFinalize,
  // The PDF document could not be made.
  cannotCreatePDF,
  // The file or bytes could not be read, or hold no image.
  cannotDecode,
};

}  // namespace tovi
