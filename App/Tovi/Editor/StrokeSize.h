#pragma once

#include <QString>

#include <array>

namespace tovi {

// How heavy new marks are drawn. The raw value is the integer of the case.
enum class StrokeSize { thin = 0, medium = 1, thick = 2 };

// Every size, thinnest first.
constexpr std::array<StrokeSize, 3> allStrokeSizes{StrokeSize::thin, StrokeSize::medium, StrokeSize::thick};

// The localized display name ("Medium").
QString title(StrokeSize size);
// Sizes in image pixels: the point sizes 2, 4, 7 (lines), 14, 20, 30 (text) and the text
// size plus 6 (new step counters), times the capture's pixels per point.
double lineWidth(StrokeSize size, double pixelScale);
double fontSize(StrokeSize size, double pixelScale);
double counterFontSize(StrokeSize size, double pixelScale);

}  // namespace tovi
