/*
 * Helpers that let encoder tests write files, run outside tools and compare pixels. writeFile and
 * runTool record a non-fatal test failure and return, so the calling test carries on, with empty
 * output in runTool's case. maxChannelDifference records nothing: the caller sets the tolerance.
 */
#include "ImageEncoderChecks.h"

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tovi {
// GoogleTest finds this through the enum's own namespace, so it has to stay in tovi for failures
// to show names.
void PrintTo(ImageEncoderError error, std::ostream* os) {
  // Indexed by the enum's value: the order must match the enumerators, and a new one needs its
  // name here.
  static const char* const names[] = {"cannotCreateDestination", "cannotFinalize", "cannotCreatePDF",
                                      "cannotDecode"};
  *os << names[int(error)];
}
}  // namespace tovi

namespace tovi::test {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    ADD_FAILURE() << "cannot write " << path.toStdString();
}

QByteArray runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // An exit code means something only after a normal exit, so a crash is tested first. The wait
  // ends after two minutes.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  return process.readAllStandardOutput();
}

int maxChannelDifference(const QImage& image, const QImage& expected) {
  // INT_MAX exceeds any tolerance a caller sets, and leaving here keeps the loops within both
  // images. Two null images have equal sizes and give 0.
  if (image.size() != expected.size()) return INT_MAX;
  // Unpremultiplying may round either way; premultiplying again restores the original.
  const QImage::Format format = expected.format() == QImage::Format_ARGB32_Premultiplied
                                    ? QImage::Format_ARGB32_Premultiplied
                                    : QImage::Format_ARGB32;
  // One shared 32-bit format lets the rows be read as QRgb.
  const QImage left = image.convertToFormat(format);
  const QImage right = expected.convertToFormat(format);
  int worst = 0;
  for (int y = 0; y < left.height(); ++y) {
    const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
    const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
    for (int x = 0; x < left.width(); ++x) {
      // Channels are not summed: a pixel off by 3 in red and 5 in alpha counts as 5.
      worst = std::max({worst, std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                        std::abs(qBlue(l[x]) - qBlue(r[x])), std::abs(qAlpha(l[x]) - qAlpha(r[x]))});
    }
  }
  return worst;
}

}  // namespace tovi::test
