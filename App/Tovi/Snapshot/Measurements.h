#pragma once

#include "Tovi/Capture/Redactor.h"
#include "Tovi/Snapshot/DemoContent.h"
#include "ToviKit/Annotation/EditorDocument.h"
#include "ToviKit/Model/CaptureKind.h"
#include "ToviKit/Text/TextRecognizer.h"
#include "ToviKit/Video/GIFEncoder.h"
#include "ToviKit/Video/VideoExport.h"

#include <QFuture>
#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tovi {

class CaptureItem;
class WindowSnapshots;

// The snapshot mode's measurements: the demo mail read, its sensitive data hidden and read
// again, the demo recording written and turned into a GIF and a small copy, each result a
// line of the report. Every step waits for the one before; a step that fails leaves its
// line out (or reads as nothing found) and the rest goes on. Main thread only.
namespace Measurements {

// What the later scenes show: the mail as captures, and the recording.
struct Items {
  QImage mailPicture;
  std::shared_ptr<CaptureItem> mailItem;
  // The mail on an ocean background.
  std::shared_ptr<CaptureItem> framedMailItem;
  // The mail with its sensitive data hidden.
  std::shared_ptr<CaptureItem> hiddenItem;
  std::shared_ptr<CaptureItem> recordingItem;
  // Files in the temporary folder, for removeFiles() at the end of the run.
  QString video;
  QString gif;
  QString compact;
};

// Reads a picture's text: accurate, in the automatic languages, with barcodes.
using Recognize =
    std::function<QFuture<Result<TextRecognizer::Result, RecognitionError>>(const QImage& image)>;
QFuture<Result<TextRecognizer::Result, RecognitionError>> recognize(const QImage& image);

// How the mail is read and scanned; tests put stand-ins here.
struct Readers {
  Recognize recognize = &Measurements::recognize;
  Redactor::Scan scan = &SensitiveScanner::scan;
};

// "text recognized: N lines; contains invoice: B", N counting the non-empty lines.
QString recognizedLine(const QString& text);
// "sensitive data hidden: n — " and the labels of the document's marks, in order.
QString hiddenLine(int hidden, const EditorDocument& document);
// Whether the sender's address, the card number and the API key can still be read in
// `text`, read off the mail after hiding.
QString readableLine(const QString& text);
QString gifLine(const GIFEncoder::Facts& facts);
// The size in KB, 0 when the file's size is unknown.
QString compactLine(const VideoExport::CompactPlan& plan, std::optional<qint64> bytes);

// The mail window cut from the desktop, in pixels; none when it lies outside the picture.
std::optional<QImage> mailPicture(const DemoContent::Desktop& desktop, double scale);
// A capture of that picture, as if taken of the mail application now.
std::shared_ptr<CaptureItem> mailCapture(CaptureKind kind, const QImage& picture, double scale);

// Reads the mail of `items`, hides its sensitive data in a new `hiddenItem` and reads the
// hidden mail again, noting each.
QCoro::Task<> noteText(WindowSnapshots& shots, Items& items, double scale, Readers readers);

// The whole block, in order. None, with a note saying why, when the mail cannot be cut
// from the desktop: nothing else can be measured or shown then.
QCoro::Task<std::optional<Items>> run(WindowSnapshots& shots, DemoContent::Desktop desktop, double scale,
                                      Readers readers = {});

// Deletes the recording, its GIF and its small copy.
void removeFiles(const Items& items);

}  // namespace Measurements

}  // namespace tovi
