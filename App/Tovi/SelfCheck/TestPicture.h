#pragma once

#include <QImage>

#include <optional>

// The picture the save self-check delivers: 640 x 240 pixels of light grey with a title
// and a line of body text on it, so that smart naming has words to name the file by.
namespace tovi::TestPicture {

// None when its bitmap cannot be made.
std::optional<QImage> make();

}  // namespace tovi::TestPicture
