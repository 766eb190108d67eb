/*
 * Passes the question for the attached inputs to the module "sound" and keeps nothing.
 */
#include "Platform/Microphones.h"

#include "Platform/SoundModule.h"
#include "ToviKit/Modules/LazyModule.h"

namespace tovi::Microphones {

std::vector<Device> attached() { return LazyModule::api<SoundModule>("sound").microphones(); }

}  // namespace tovi::Microphones
