#pragma once

#include <QColor>

// The platform's standard tints of settings icons, as the light appearance shows them.
namespace tovi::Tint {

QColor red();
QColor orange();
QColor yellow();
QColor green();
QColor mint();
QColor teal();
QColor cyan();
QColor blue();
QColor indigo();
QColor purple();
QColor pink();
QColor brown();
QColor gray();

}  // namespace tovi::Tint
