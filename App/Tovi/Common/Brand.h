#pragma once

#include <QIcon>

namespace tovi {

// The application's menu bar (tray) icon: a capture frame of four corner brackets
// around a dot.
namespace Brand {

// The 18 x 18 point icon, drawn at whatever size and scale it is shown. Not recording:
// a template icon (only its alpha counts; tinted like the glyphs). Recording: not a
// template; the brackets and a larger dot in the system red, the rest transparent.
QIcon menuBarImage(bool recording);

}  // namespace Brand

}  // namespace tovi
