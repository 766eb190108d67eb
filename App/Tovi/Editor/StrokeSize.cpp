#include "Tovi/Editor/StrokeSize.h"

#include <QCoreApplication>

namespace tovi {

namespace {

struct Facts {
  const char* title;
  double lineWidth;
  double fontSize;
};

// In declaration order of StrokeSize.
constexpr std::array<Facts, 3> facts{{
    {QT_TRANSLATE_NOOP("StrokeSize", "Thin"), 2, 14},
    {QT_TRANSLATE_NOOP("StrokeSize", "Medium"), 4, 20},
    {QT_TRANSLATE_NOOP("StrokeSize", "Thick"), 7, 30},
}};

const Facts& of(StrokeSize size) { return facts[std::size_t(size)]; }

// A counter's number is set larger than text of the same size, to read inside its disc.
constexpr double counterExtra = 6;

}  // namespace

QString title(StrokeSize size) { return QCoreApplication::translate("StrokeSize", of(size).title); }

double lineWidth(StrokeSize size, double pixelScale) { return of(size).lineWidth * pixelScale; }

double fontSize(StrokeSize size, double pixelScale) { return of(size).fontSize * pixelScale; }

double counterFontSize(StrokeSize size, double pixelScale) {
  return (of(size).fontSize + counterExtra) * pixelScale;
}

}  // namespace tovi
