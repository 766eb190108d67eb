#include "Support/ReferencePicture.h"

#include "Support/TestEnvironment.h"
#include "Support/X11Helpers.h"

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

namespace {

QString referencePathOf(const QString& name, const QString& folder) {
  return fixturesDir() + QLatin1Char('/') + folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Why `actual` does not match the reference at `referencePath` (empty when it does), and
// the map of its differing pixels when both are of one size.
struct Verdict {
  QString problem;
  QImage map;
};

Verdict judge(const QImage& actual, const QString& referencePath, PictureTolerance tolerance) {
  const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_ARGB32);
  if (reference.isNull()) return {QStringLiteral("there is no reference ") + referencePath, {}};
  if (reference.size() != actual.size())
    return {QStringLiteral("it is %1x%2, the reference %3 is %4x%5")
                .arg(actual.width())
                .arg(actual.height())
                .arg(referencePath)
                .arg(reference.width())
                .arg(reference.height()),
            {}};
  const Differences d = compare(actual, reference, tolerance.channel);
  const qint64 allowed = qint64(tolerance.pixelShare * double(actual.width()) * double(actual.height()));
  if (d.count <= allowed) return {};
  return {QStringLiteral(
              "%1 pixels differ from %2 by more than %3 (at most %4 may; the largest difference is %5)")
              .arg(d.count)
              .arg(referencePath)
              .arg(tolerance.channel)
              .arg(allowed)
              .arg(d.largest),
          d.map};
}

bool rewriting() { return !qEnvironmentVariableIsEmpty("PICTAVO_REWRITE_PICTURES"); }

}  // namespace

::testing::AssertionResult matchesReferencePicture(const QImage& picture, const QString& name,
                                                   PictureTolerance tolerance, const QString& folder) {
  const QString referencePath = referencePathOf(name, folder);
  // In the build tree, beside the test executables; never in the sources.
  const QDir out(QCoreApplication::applicationDirPath() + QStringLiteral("/pictures"));
  const QString actualPath = out.filePath(name + QStringLiteral("-actual.png"));
  const QString diffPath = out.filePath(name + QStringLiteral("-diff.png"));
  QFile::remove(actualPath);
  QFile::remove(diffPath);

  const QImage actual = picture.convertToFormat(QImage::Format_ARGB32);
  const Verdict verdict = judge(actual, referencePath, tolerance);
  if (verdict.problem.isEmpty()) return ::testing::AssertionSuccess();
  // After an intended change the pictures drawn become the references, to be looked at
  // before they are committed; those that still match are left as they are.
  if (rewriting()) {
    QDir().mkpath(QFileInfo(referencePath).path());
    if (saveCompact(actual, referencePath)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << (QStringLiteral("could not rewrite ") + referencePath).toStdString();
  }
  QDir().mkpath(out.path());
  QString message = name + QStringLiteral(": ") + verdict.problem +
                    QStringLiteral("; the picture drawn is ") +
                    (saveCompact(actual, actualPath) ? actualPath : QStringLiteral("(could not be written)"));
  if (!verdict.map.isNull() && verdict.map.save(diffPath))
    message += QStringLiteral(", the differing pixels in red ") + diffPath;
  return ::testing::AssertionFailure() << message.toStdString();
}

::testing::AssertionResult comesToMatchReferencePicture(const std::function<QImage()>& take,
                                                        const QString& name, PictureTolerance tolerance,
                                                        const QString& folder) {
  QImage last;
  if (rewriting()) {
    // A new reference is the screen once it has settled: two pictures alike in a row.
    waitUntil([&] {
      const QImage before = last;
      last = take();
      return last == before;
    });
  } else {
    // Compared quietly until one matches or the time is up; the last is compared again to
    // say why and to leave its pictures.
    const QString referencePath = referencePathOf(name, folder);
    waitUntil([&] {
      last = take();
      return judge(last.convertToFormat(QImage::Format_ARGB32), referencePath, tolerance).problem.isEmpty();
    });
  }
  return matchesReferencePicture(last, name, tolerance, folder);
}

QImage halved(const QImage& picture) {
  return picture.scaled(picture.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace tovi::test
