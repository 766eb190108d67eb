#include "ToviKit/Video/DurationText.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tovi {

QString DurationText::of(double seconds) {
  // std::round rounds halves away from zero; beyond the integer range the text is meaningless.
  const double rounded = std::round(seconds);
  const long long s = std::isfinite(rounded) && std::abs(rounded) < double(std::numeric_limits<int>::max())
                          ? static_cast<long long>(rounded)
                          : 0;
  const char* sign = s < 0 ? "-" : "";
  return QString::asprintf("%s%lld:%02lld", sign, std::llabs(s) / 60, std::llabs(s) % 60);
}

}  // namespace tovi
