#pragma once

#include "ToviKit/Video/GIFEncoder.h"

// FFmpeg's part of GIFEncoder: encode() as the front documents it, on the calling thread.
namespace tovi::LibAvGIFEncoder {

Result<void, GIFEncoder::Failure> encode(const QString& video, const QString& to,
                                         const GIFEncoder::Options& options,
                                         const GIFEncoder::Progress& progress, std::stop_token stop);

}  // namespace tovi::LibAvGIFEncoder
