#pragma once

#include <QString>
#include <QtGlobal>

// How a file's size reads wherever the program shows one (the result window's size line,
// the history's summary, the settings): decimal units of 1000, the way file managers count.
//
//   bytes              text
//   0                  "Zero KB"
//   1                  "1 byte"
//   999                "999 bytes"
//   1,000              "1 KB"
//   1,499              "1 KB"        kilobytes are whole
//   1,500              "2 KB"        halves round away from zero
//   999,499            "999 KB"
//   999,500            "1 MB"        a size that rounds to 1000 of a unit takes the next
//   1,234,567          "1.2 MB"      megabytes keep one decimal
//   15,000,000         "15 MB"       a decimal of zero is left out
//   1,254,000,000      "1.25 GB"     gigabytes and above keep two decimals
//   2,000,000,000,000  "2 TB"
//
// Units go up to PB; a size below zero reads as zero. The decimal mark is always ".".
namespace tovi::ByteCountFormatter {

QString file(qint64 bytes);

}  // namespace tovi::ByteCountFormatter
