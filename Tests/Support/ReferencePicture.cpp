#include "Support/ReferencePicture.h"

#include "Support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace tovi::test {

namespace {

int channelDifference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// The reference, faded, with every pixel beyond the tolerance in red; how many those are
// and the largest difference anywhere.
struct Differences {
  QImage map;
  qint64 count = 0;
  int largest = 0;
};

Differences compare(const QImage& actual, const QImage& reference, int channel) {
  Differences d{QImage(reference.size(), QImage::Format_ARGB32)};
  for (int y = 0; y < reference.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
    const auto* r = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(d.map.scanLine(y));
    for (int x = 0; x < reference.width(); ++x) {
      const int difference = channelDifference(a[x], r[x]);
      d.largest = std::max(d.largest, difference);
      if (difference > channel) {
        ++d.count;
        out[x] = qRgb(255, 0, 0);
      } else {
        const int faded = 255 - (255 - qGray(r[x])) * qAlpha(r[x]) / 255 / 4;
        out[x] = qRgb(faded, faded, faded);
      }
    }
  }
  return d;
}

// As small a file as PNG makes; without an alpha channel when every pixel is opaque, so
// that a picture copied in as a reference stays small.
bool saveCompact(const QImage& picture, const QString& path) {
  bool opaque = true;
  for (int y = 0; y < picture.height() && opaque; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    opaque = std::all_of(line, line + picture.width(), [](QRgb p) { return qAlpha(p) == 255; });
  }
  return (opaque ? picture.convertToFormat(QImage::Format_RGB32) : picture).save(path, "PNG", 0);
}

}  // namespace

::testing::AssertionResult matchesReferencePicture(const QImage& picture, const QString& name,
                                                   PictureTolerance tolerance, const QString& folder) {
  const QString referencePath =
      fixturesDir() + QLatin1Char('/') + folder + QLatin1Char('/') + name + QStringLiteral(".png");
  // In the build tree, beside the test executables; never in the sources.
  const QDir out(QCoreApplication::applicationDirPath() + QStringLiteral("/pictures"));
  const QString actualPath = out.filePath(name + QStringLiteral("-actual.png"));
  const QString diffPath = out.filePath(name + QStringLiteral("-diff.png"));
  QFile::remove(actualPath);
  QFile::remove(diffPath);

  const QImage actual = picture.convertToFormat(QImage::Format_ARGB32);
  const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_ARGB32);
  QString problem;
  QImage map;
  if (reference.isNull()) {
    problem = QStringLiteral("there is no reference ") + referencePath;
  } else if (reference.size() != actual.size()) {
    problem = QStringLiteral("it is %1x%2, the reference %3 is %4x%5")
                  .arg(actual.width())
                  .arg(actual.height())
                  .arg(referencePath)
                  .arg(reference.width())
                  .arg(reference.height());
  } else {
    const Differences d = compare(actual, reference, tolerance.channel);
    const qint64 allowed = qint64(tolerance.pixelShare * double(actual.width()) * double(actual.height()));
    if (d.count <= allowed) return ::testing::AssertionSuccess();
    problem = QStringLiteral(
                  "%1 pixels differ from %2 by more than %3 (at most %4 may; the largest difference is %5)")
                  .arg(d.count)
                  .arg(referencePath)
                  .arg(tolerance.channel)
                  .arg(allowed)
                  .arg(d.largest);
    map = d.map;
  }
  // After an intended change the pictures drawn become the references, to be looked at
  // before they are committed; those that still match are left as they are.
  if (!qEnvironmentVariableIsEmpty("PICTAVO_REWRITE_PICTURES")) {
    QDir().mkpath(QFileInfo(referencePath).path());
    if (saveCompact(actual, referencePath)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (QStringLiteral("could not rewrite ") + referencePath).toStdString();
  }
  QDir().mkpath(out.path());
  QString message = name + QStringLiteral(": ") + problem + QStringLiteral("; the picture drawn is ") +
                    (saveCompact(actual, actualPath) ? actualPath : QStringLiteral("(could not be written)"));
  if (!map.isNull() && map.save(diffPath))
    message += QStringLiteral(", the differing pixels in red ") + diffPath;
  return ::testing::AssertionFailure() << message.toStdString();
}

QImage halved(const QImage& picture) {
  return picture.scaled(picture.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace tovi::test
