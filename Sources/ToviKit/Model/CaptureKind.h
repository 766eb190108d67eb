#pragma once

#include "ToviKit/Model/RawValue.h"

namespace tovi {

// The kind of a capture, stored with every capture item and history row by its raw
// value (rawValue / fromRawValue<CaptureKind>).
enum class CaptureKind { area, window, screen, scrolling, text, recording, gif };

template <>
struct RawValues<CaptureKind> {
  static constexpr std::array<std::pair<CaptureKind, std::string_view>, 7> table{{
      {CaptureKind::area, "area"},
      {CaptureKind::window, "window"},
      {CaptureKind::screen, "screen"},
      {CaptureKind::scrolling, "scrolling"},
      {CaptureKind::text, "text"},
      {CaptureKind::recording, "recording"},
      {CaptureKind::gif, "gif"},
  }};
};

constexpr bool isVideo(CaptureKind kind) {
  return kind == CaptureKind::recording || kind == CaptureKind::gif;
}

}  // namespace tovi
