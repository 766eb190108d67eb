/*
 * Encodes line by line; line feeds inside a string pass through unchanged.
 */
#include "ToviKit/Files/TextLines.h"

namespace tovi::TextLines {

QByteArray utf8(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toUtf8() + '\n';
  return bytes;
}

}  // namespace tovi::TextLines
