/*
 * Registers the bundled fonts behind a static flag, set before the attempt.
 */
#include "Tovi/Common/Fonts.h"

#include "ToviKit/Imaging/BundledFonts.h"

namespace tovi::Fonts {

QStringList registerFonts() {
  static bool done = false;
  if (done) return {};
  done = true;
  return BundledFonts::registerAll();
}

}  // namespace tovi::Fonts
