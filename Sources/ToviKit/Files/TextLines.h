#pragma once

#include <QByteArray>
#include <QStringList>

// The bytes of a text file of lines, for reports other programs read line by line.
namespace tovi::TextLines {

// Each line in UTF-8 followed by a line feed, the last one too: a file of no lines is empty.
QByteArray utf8(const QStringList& lines);

}  // namespace tovi::TextLines
