#pragma once

#include "Tovi/Capture/CaptureItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <memory>

// Captures and files for the exporter's tests.
namespace tovi::test {

// The capture time of every item made here: 2026-01-02 03:04:05 UTC.
QDateTime takenAt();

// A dark cyan picture with a red top-left pixel.
QImage picture(int width = 40, int height = 30);

// An area capture of `image` from the application "Editor", taken at takenAt().
std::shared_ptr<CaptureItem> still(double scale = 1, QImage image = picture());

// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Makes or overwrites the file with `bytes`; a failure fails the test.
void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace tovi::test
