#pragma once

#include "ToviKit/Model/RawValue.h"

#include <QString>

namespace tovi {

// The recording output formats; the raw value is also the file extension and what
// the preference "recordFormat" stores.
enum class VideoFormat { mp4, gif };

template <>
struct RawValues<VideoFormat> {
  static constexpr std::array<std::pair<VideoFormat, std::string_view>, 2> table{{
      {VideoFormat::mp4, "mp4"},
      {VideoFormat::gif, "gif"},
  }};
};

inline QString fileExtension(VideoFormat format) { return rawValue(format); }

}  // namespace tovi
