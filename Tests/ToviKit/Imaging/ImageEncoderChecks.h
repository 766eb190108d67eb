#pragma once

#include "ToviKit/Imaging/ImageEncoderError.h"
#include "ToviKit/Model/Result.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

namespace tovi {
void PrintTo(ImageEncoderError error, std::ostream* os);
}  // namespace tovi

namespace tovi::test {

// The value of a result that must have succeeded; a test failure and an empty value when
// it holds an error.
template <typename T>
T valueOf(const Result<T, ImageEncoderError>& result) {
  if (result) return result.value();
  ADD_FAILURE() << "unexpected error " << int(result.error());
  return T();
}

// The error of a result, nothing when it succeeded.
template <typename T>
std::optional<ImageEncoderError> errorOf(const Result<T, ImageEncoderError>& result) {
  if (!result) return result.error();
  return std::nullopt;
}

// Writes `bytes` to `path`; a test failure when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
// The standard output of a command that must succeed; a test failure and nothing when it
// does not start or exits with an error.
QByteArray runTool(const QString& program, const QStringList& arguments);
// The largest difference of any channel between an image and the expected one, compared
// premultiplied when the expected image is, else unpremultiplied; INT_MAX when their
// sizes differ.
int maxChannelDifference(const QImage& image, const QImage& expected);

}  // namespace tovi::test
