#pragma once

#include <QString>

#include <vector>

// The audio inputs the desktop offers, as Qt Multimedia lists them (in the module "sound",
// loaded at the first call).
namespace tovi::Microphones {

struct Device {
  // What a recording names the device by.
  QString id;
  // What the user sees.
  QString name;
};

// The attached inputs in the order the desktop lists them, asked afresh; none when there
// is no audio input or no sound server. GUI thread.
std::vector<Device> attached();

}  // namespace tovi::Microphones
