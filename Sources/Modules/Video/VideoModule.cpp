// The module "video": FFmpeg's part of the video functions.
#include "ToviKit/Video/VideoModule.h"

#include "Modules/Video/LibAvGIFEncoder.h"
#include "Modules/Video/LibAvSyntheticVideo.h"
#include "Modules/Video/LibAvVideoExport.h"
#include "Modules/Video/LibAvVideoPoster.h"

// Exports one constant table of function pointers under a fixed C symbol name, visible outside the
// library; entries are matched by position, so their order must follow VideoModule's fields.
extern "C" __attribute__((visibility("default"))) const tovi::VideoModule pictavoModule{
    &tovi::LibAvVideoExport::trim,  &tovi::LibAvVideoExport::compact,  &tovi::LibAvGIFEncoder::encode,
    &tovi::LibAvVideoPoster::frame, &tovi::LibAvSyntheticVideo::write, &tovi::LibAvSyntheticVideo::inspect};
