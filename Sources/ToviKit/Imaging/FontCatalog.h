#pragma once

#include <QFont>
#include <QString>

#include <optional>

// The fonts text styles are built from: the system face by weight and width, its
// monospaced and serif companions, faces by PostScript name, italic copies and
// x-heights. Every font is sized in pixels (rounded to whole pixels, as the font
// engine does anyway) and unhinted, so measurements do not depend on the device.
namespace tovi::FontCatalog {

enum class Weight { regular, medium, semibold, bold, heavy, black };
enum class Width { standard, expanded };

// The synthetic slant applied where no real italic face exists.
inline constexpr double syntheticSlant = 0.22;

// The system face: Inter when it is installed (its full weight range keeps every
// weight distinct), else the platform's general font.
QFont systemFont(double size, Weight weight, Width width = Width::standard);
// The platform's monospaced family.
QFont monospacedSystemFont(double size, Weight weight);
// The platform's serif family; nothing when it resolves to no serif face of its own.
std::optional<QFont> serifSystemFont(double size, Weight weight);

// The installed face whose PostScript name is `name`, at `size` pixels. Candidates are
// the families whose name without spaces is the part of `name` before its '-', as
// PostScript names are formed; nothing when none of their faces has the name.
std::optional<QFont> fontWithPostScriptName(const QString& name, double size);
// `font` switched to the face of its own family whose weight is `weight` rounded to
// the nearest hundred; nothing when the family has no such upright face.
std::optional<QFont> withFaceWeight(const QFont& font, int weight);
// `font` with the italic trait, when the face that then serves it really is italic or
// oblique (the engine would otherwise slant the upright face itself).
std::optional<QFont> italicCopy(const QFont& font);

// The PostScript name of the face that serves `font`, or empty when it has none.
QString postScriptName(const QFont& font);
double xHeight(const QFont& font);
// Pixel sizes are whole numbers of at least 1.
int pixelSize(double size);

}  // namespace tovi::FontCatalog
