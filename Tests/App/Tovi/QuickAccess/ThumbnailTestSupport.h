#pragma once

#include <memory>

namespace tovi {

class CaptureItem;

namespace test {

// A still of `width` x `height` pixels in one colour, taken now.
std::shared_ptr<CaptureItem> still(int width, int height);

// Waits until no thumbnail panel is left, the fading ones included, and the closed ones
// are deleted with their models; false when one stays.
bool thumbnailsGone();

}  // namespace test
}  // namespace tovi
