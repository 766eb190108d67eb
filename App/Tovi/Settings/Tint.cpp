/*
 * Each function builds its colour anew from fixed red, green and blue values between 0 and 255,
 * leaving alpha at QColor's opaque default, so callers share no state.
 */
#include "Tovi/Settings/Tint.h"

namespace tovi::Tint {

QColor red() { return {255, 59, 48}; }
QColor orange() { return {255, 149, 0}; }
QColor yellow() { return {255, 204, 0}; }
QColor green() { return {52, 199, 89}; }
QColor mint() { return {0, 199, 190}; }
QColor teal() { return {48, 176, 199}; }
QColor cyan() { return {50, 173, 230}; }
QColor blue() { return {0, 122, 255}; }
QColor indigo() { return {88, 86, 214}; }
QColor purple() { return {175, 82, 222}; }
QColor pink() { return {255, 45, 85}; }
QColor brown() { return {162, 132, 94}; }
QColor gray() { return {142, 142, 147}; }

}  // namespace tovi::Tint
