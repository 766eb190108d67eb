/*
 * Writes the input to a scratch file, has GIFEncoder::inspect read it back by path, and checks the
 * facts it reports; input that yields no facts passes.
 */
#include "Harnesses.h"

#include "ToviKit/Video/GIFEncoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tovi::fuzz {

void gif(QByteArrayView bytes) {
  // Static, so one directory serves the whole process and each input overwrites the last.
  static const QTemporaryDir scratch;
  const QString path = QDir(scratch.path()).filePath(QStringLiteral("Pictavo-Recording.gif"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes.data(), bytes.size()) != bytes.size())
    qFatal("the GIF scratch cannot be written");
  // Flushes QFile's buffer; otherwise inspect could read a file cut short.
  file.close();

  const std::optional<GIFEncoder::Facts> facts = GIFEncoder::inspect(path);
  if (!facts) return;
  if (facts->frames == 0) {
    // Compared with a default Facts, so a size kept without frames fails too.
    require(*facts == GIFEncoder::Facts{}, "a GIF without frames has no length and no size");
    return;
  }
  require(facts->frames > 0 && facts->duration >= 0, "a GIF's frames and length count up from 0");
  // The logical screen's sides are 16-bit numbers.
  require(facts->size.width >= 0 && facts->size.width <= 65535 && facts->size.height >= 0 &&
              facts->size.height <= 65535,
          "a GIF's size is what its header can say");
}

}  // namespace tovi::fuzz
