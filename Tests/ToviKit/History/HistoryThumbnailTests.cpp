// The history window's reader of thumbnail files: its own thumbnails read as they are, a
// file claiming a larger picture at no more than the thumbnails' size, bytes that hold no
// picture as nothing.
#include "ToviKit/History/HistoryThumbnail.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovi {
namespace {

QByteArray encoded(QSize size, const char* format) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

TEST(HistoryThumbnail, IsReadAtMostTheThumbnailsSize) {
  const struct {
    const char* name;
    QByteArray bytes;
    QSize read;  // 0 × 0: nothing
  } cases[] = {
      {"one of ours", encoded({520, 300}, "JPEG"), {520, 300}},
      {"a small one", encoded({40, 30}, "JPEG"), {40, 30}},
      {"a large JPEG", encoded({4000, 1000}, "JPEG"), {520, 130}},
      {"a large PNG", encoded({1000, 1040}, "PNG"), {500, 520}},
      {"a sliver", encoded({5200, 2}, "PNG"), {520, 1}},
      {"no picture", QByteArray("-thumb.jpg, but not a picture"), {0, 0}},
      {"nothing", QByteArray(), {0, 0}},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HistoryThumbnail::decode(c.bytes, 520).size(), c.read);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("thumb.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.bytes);
    file.close();
    EXPECT_EQ(HistoryThumbnail::read(path, 520).size(), c.read);
  }
  EXPECT_TRUE(HistoryThumbnail::read(QDir(dir.path()).filePath(QStringLiteral("missing.jpg")), 520).isNull());
}

}  // namespace
}  // namespace tovi
