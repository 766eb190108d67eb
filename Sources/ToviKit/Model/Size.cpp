/*
 * Scales by the smaller side ratio: 200 by 100 fits 100 by 100 as 100 by 50.
 */
#include "ToviKit/Model/Size.h"

#include <algorithm>

namespace tovi {

Size Size::fitting(Size bounds) const {
  if (width <= 0 || height <= 0) return {0, 0};
  const double s = std::min(bounds.width / width, bounds.height / height);
  return {width * s, height * s};
}

}  // namespace tovi
