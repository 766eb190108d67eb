#pragma once

#include <QByteArray>

#include <optional>

// Whether the X server this process would draw on answers, asked before Qt's X11 platform
// starts: that platform aborts the whole process when it cannot connect.
namespace tovi::DisplayCheck {

// The X display named by a "-display" argument, else by $DISPLAY; empty when neither names one.
QByteArray displayName(int argc, char** argv);

// Whether Qt will run this process on X11: no "-platform" argument, and QT_QPA_PLATFORM
// unset or naming xcb first.
bool usesX11(int argc, char** argv);

// Why this process cannot start on X11, in one line that names the display it tried; none
// when an X server answers there, or when Qt is asked for another platform.
std::optional<QByteArray> problem(int argc, char** argv);

}  // namespace tovi::DisplayCheck
