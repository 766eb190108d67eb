#pragma once

#include <QSizeF>

namespace tovi {

// A width and height in doubles.
struct Size {
  double width = 0;
  double height = 0;

  friend bool operator==(const Size&, const Size&) = default;

  Size scaled(double k) const { return {width * k, height * k}; }
  // This size scaled, up or down, to fit `bounds` with its aspect kept;
  // (0, 0) when a side is not positive.
  Size fitting(Size bounds) const;

  QSizeF toQSizeF() const { return {width, height}; }
  static Size fromQSizeF(QSizeF s) { return {s.width(), s.height()}; }
};

}  // namespace tovi
