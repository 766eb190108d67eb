/*
 * Tests whether the X server the program would use answers, and words the message when it does
 * not. problem() asks usesX11() first, then opens a connection to displayName() and closes it at
 * once.
 */
#include "Platform/DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstring>

namespace tovi::DisplayCheck {

namespace {

// The value after `flag` among the arguments (Qt reads "-flag value" and "--flag value").
std::optional<QByteArray> argument(int argc, char** argv, const char* flag) {
  // Stops one short of the end because a flag needs a value after it. For "--display :1" one dash
  // is skipped, "-display" matches and ":1" is returned.
  for (int i = 1; i + 1 < argc; ++i) {
    const char* name = argv[i][0] == '-' && argv[i][1] == '-' ? argv[i] + 1 : argv[i];
    if (std::strcmp(name, flag) == 0) return QByteArray(argv[i + 1]);
  }
  return std::nullopt;
}

}  // namespace

QByteArray displayName(int argc, char** argv) {
  return argument(argc, argv, "-display").value_or(qgetenv("DISPLAY"));
}

bool usesX11(int argc, char** argv) {
  if (argument(argc, argv, "-platform")) return false;
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  return platform.isEmpty() || platform.startsWith("xcb");
}

std::optional<QByteArray> problem(int argc, char** argv) {
  if (!usesX11(argc, argv)) return std::nullopt;
  const QByteArray name = displayName(argc, argv);
  if (name.isEmpty()) return QByteArrayLiteral("Pictavo needs an X11 display, and DISPLAY is not set.");
  xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
  // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
  // object is disconnected either way.
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  if (answers) return std::nullopt;
  return "Pictavo needs an X11 display, and none answers at " + name + '.';
}

}  // namespace tovi::DisplayCheck
