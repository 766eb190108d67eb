#pragma once

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

// Pictures compared with reference PNGs kept in Tests/fixtures/pictures, for drawings a
// person has judged by eye. A new reference is the picture of a first run (it fails and
// leaves the picture it drew), looked at, then copied in. With PICTAVO_REWRITE_PICTURES=1
// every picture that does not match is written over its reference instead (and the
// comparison passes): the way to take an intended change in, looked at before committing.
namespace tovi::test {

// How far a picture may stray from its reference and still match: antialiasing and
// font rendering move a few edge pixels a little.
struct PictureTolerance {
  int channel = 16;            // largest difference in any channel, alpha included (0–255)
  double pixelShare = 0.0002;  // share of the pixels that may differ by more than that
};

// Whether `picture` matches the reference `name`.png in the fixtures' `folder`. When it does not (or there is no
// reference), the picture drawn and a map of the differing pixels are written into
// "pictures" beside the test executables, and the message names both.
::testing::AssertionResult matchesReferencePicture(const QImage& picture, const QString& name,
                                                   PictureTolerance tolerance = {},
                                                   const QString& folder = QStringLiteral("pictures"));

// Whether the pictures `take` returns come to match the reference `name` within the usual
// bound for an event: for windows on the screen, which may show a state a repaint behind.
// Only the last picture taken is written when none matches.
::testing::AssertionResult comesToMatchReferencePicture(const std::function<QImage()>& take,
                                                        const QString& name, PictureTolerance tolerance = {},
                                                        const QString& folder = QStringLiteral("pictures"));

// Half the width and height, each pixel the mean of four: a large sheet, still legible, in
// a quarter of the bytes.
QImage halved(const QImage& picture);

}  // namespace tovi::test
