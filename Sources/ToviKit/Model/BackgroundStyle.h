#pragma once

#include "ToviKit/Model/RGBA.h"
#include "ToviKit/Model/RawValue.h"
#include "ToviKit/Model/Rect.h"

#include <QImage>
#include <QJsonObject>
#include <QPainterPath>

#include <optional>
#include <vector>

class QPainter;

namespace tovi {

// A decorative frame for a capture: a gradient canvas larger than the image, the image
// centred on it with rounded corners and an optional soft shadow, the canvas at a fixed
// aspect or following the padded image. All geometry is in canvas pixels, top-left origin.
struct BackgroundStyle {
  enum class Preset { dusk, ocean, meadow, sunrise, graphite, paper, none };
  // `automatic` is stored as "auto".
  enum class Aspect { automatic, square, landscape, classic, portrait };

  struct Layout {
    Size canvas;
    Rect content;
    friend bool operator==(const Layout&, const Layout&) = default;
  };

  Preset preset = Preset::dusk;
  // Margin on every side, as a fraction of the image's longer side.
  double padding = 0;
  // In points; multiplied by the pixel scale.
  double cornerRadius = 0;
  bool shadow = false;
  Aspect aspect = Aspect::automatic;

  friend bool operator==(const BackgroundStyle&, const BackgroundStyle&) = default;

  // The gradient stops, first to last; none for `Preset::none`.
  static std::vector<RGBA> colors(Preset preset);
  // Canvas width over height; nothing for `Aspect::automatic`.
  static std::optional<double> ratio(Aspect aspect);

  Layout layout(Size contentSize) const;
  // Paints the gradient and the image's shadow onto a canvas-sized painter.
  void drawBackdrop(QPainter& painter, Size canvas, Rect content, double pixelScale) const;
  // The rounded outline of the image.
  QPainterPath contentPath(Rect content, double pixelScale) const;
  // The image framed on its canvas; nothing when the canvas cannot be made.
  std::optional<QImage> compose(const QImage& image, double pixelScale) const;

  QJsonObject toJson() const;
  // Nothing unless all five keys are present with the right kinds and known names.
  static std::optional<BackgroundStyle> fromJson(const QJsonObject& json);

  // Larger canvases are refused: a tall scrolling capture at a fixed aspect would
  // otherwise ask for gigabytes.
  static constexpr double maxCanvasSide = 32768;
  static constexpr double maxCanvasPixels = 400e6;
};

template <>
struct RawValues<BackgroundStyle::Preset> {
  using P = BackgroundStyle::Preset;
  static constexpr std::array<std::pair<P, std::string_view>, 7> table{{
      {P::dusk, "dusk"},
      {P::ocean, "ocean"},
      {P::meadow, "meadow"},
      {P::sunrise, "sunrise"},
      {P::graphite, "graphite"},
      {P::paper, "paper"},
      {P::none, "none"},
  }};
};

template <>
struct RawValues<BackgroundStyle::Aspect> {
  using A = BackgroundStyle::Aspect;
  static constexpr std::array<std::pair<A, std::string_view>, 5> table{{
      {A::automatic, "auto"},
      {A::square, "square"},
      {A::landscape, "landscape"},
      {A::classic, "classic"},
      {A::portrait, "portrait"},
  }};
};

}  // namespace tovi
