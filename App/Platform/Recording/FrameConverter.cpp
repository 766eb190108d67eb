/*
 * Leaves the making of a converter to the module "recording", reached through its table of
 * functions.
 */
#include "Platform/Recording/FrameConverter.h"

#include "Platform/Recording/RecordingModule.h"
#include "ToviKit/Modules/LazyModule.h"

namespace tovi {

std::unique_ptr<FrameConverter> FrameConverter::create(QSize size) {
  return LazyModule::api<RecordingModule>("recording").createConverter(size);
}

}  // namespace tovi
