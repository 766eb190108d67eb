/*
 * Makes fixed captures and moves raw bytes to and from disk, so that the tests can spell out the
 * expected names, pixels and contents as literals.
 */
#include "ExporterTestSupport.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tovi::test {

QDateTime takenAt() { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()); }

QImage picture(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::darkCyan);
  image.setPixelColor(0, 0, Qt::red);
  return image;
}

std::shared_ptr<CaptureItem> still(double scale, QImage image) {
  return std::make_shared<CaptureItem>(CaptureKind::area, image, scale, QStringLiteral("Editor"), takenAt());
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // ASSERT_* only returns from this helper, which is why it is void; the calling test records the
  // failure and runs on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

}  // namespace tovi::test
