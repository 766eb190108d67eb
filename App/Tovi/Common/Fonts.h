#pragma once

#include <QStringList>

// The application's own fonts (the handwriting face of the text styles).
namespace tovi::Fonts {

// Registers the bundled fonts for this process the first time it is called; later calls
// do nothing, also after a first attempt that found nothing. Returns the families this
// call added. Failures are silent: text then falls back to another face.
QStringList registerFonts();

}  // namespace tovi::Fonts
