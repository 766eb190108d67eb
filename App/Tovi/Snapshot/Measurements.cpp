/*
 * Takes the mail out of the demo desktop, puts it through text recognition, hiding, recording, GIF
 * encoding and compacting, and notes the outcomes as lines of text. run() fills one Items in
 * order: the mail picture and its captures, the hidden copy from noteText, then the recording and
 * its file paths from noteRecording. A later step that fails loses its line or falls back to a
 * default, but the run goes on; only a mail that cannot be cropped ends it early. The files stay
 * on disk until the caller hands the items to removeFiles.
 */
#include "Tovi/Snapshot/Measurements.h"

#include "Platform/TemporaryFolder.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Recording/RecordingController.h"
#include "Tovi/Snapshot/WindowSnapshots.h"
#include "ToviKit/Annotation/AnnotationRenderer.h"
#include "ToviKit/Imaging/ImageOps.h"
#include "ToviKit/Model/BackgroundStyle.h"
#include "ToviKit/Video/SyntheticVideo.h"

#include <qcoro/qcorofuture.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace tovi::Measurements {

namespace {

// A reading that fails reads as no text.
QCoro::Task<QString> readText(const Recognize& recognize, QImage image) {
  // `image` is this coroutine's own copy, but `recognize` is a reference and must live until the
  // reading is done; noteText sees to that by keeping its `readers` while it waits.
  auto reading = recognize(image);
  const Result<TextRecognizer::Result, RecognitionError> outcome = co_await reading;
  co_return outcome ? outcome->text() : QString();
}

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The recording, its poster and length, its GIF and its small copy. Without a written
// recording the poster is the mail and the length the one asked for.
QCoro::Task<> noteRecording(WindowSnapshots& shots, Items& items, QImage desktop) {
  // Its files are private all the same where this user's own folder cannot be had.
  const Result<QString, std::error_code> own = TemporaryFolder::forFiles();
  const QDir temp(own ? own.value() : QDir::tempPath());
  // A new UUID for each run keeps its recording and GIF apart from those of other runs.
  const QString name =
      QStringLiteral("tovi-snapshot-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  // The paths are stored before anything is written, so removeFiles also finds what a failed step
  // left behind.
  items.video = temp.filePath(name + QStringLiteral(".mp4"));
  items.gif = temp.filePath(name + QStringLiteral(".gif"));
  items.compact = temp.filePath(QStringLiteral("tovi-snapshot-small.mp4"));

  auto writing = DemoContent::recording(items.video, desktop);
  const bool written = static_cast<bool>(co_await writing);
  std::optional<QImage> poster;
  // Has to match the 4 s that DemoContent::recording asks of the writer; it stands unless the file
  // can be inspected.
  double duration = 4.0;
  if (written) {
    auto posterMaking = RecordingController::poster(items.video);
    poster = co_await posterMaking;
    auto inspecting = SyntheticVideo::inspect(items.video);
    if (const auto facts = co_await inspecting) duration = facts->duration;
  }
  // The mail also stands in when the recording was written but gave no poster.
  items.recordingItem = std::make_shared<CaptureItem>(CaptureKind::recording, poster.value_or(items.mailPicture), 1,
                                                      std::nullopt, QDateTime::currentDateTime());
  items.recordingItem->videoURL = items.video;
  items.recordingItem->duration = duration;

  // Tried whether or not the recording was written; a failure merely leaves out the GIF line.
  auto encoding = GIFEncoder::encode(items.video, items.gif, GIFEncoder::Options{.fps = 15, .maxPixelSide = 1200, .timeRange = std::nullopt});
  if (co_await encoding) {
    if (const std::optional<GIFEncoder::Facts> facts = GIFEncoder::inspect(items.gif)) shots.note(gifLine(*facts));
  }

  auto compacting = VideoExport::compact(items.video, items.compact, VideoExport::messengerLimit);
  if (const auto plan = co_await compacting) {
    const QFileInfo file(items.compact);
    // A plan whose file is not on disk still gets its line, with 0 KB.
    shots.note(compactLine(plan.value(), file.exists() ? std::optional(file.size()) : std::nullopt));
  }
}

}  // namespace

QFuture<Result<TextRecognizer::Result, RecognitionError>> recognize(const QImage& image) {
  return TextRecognizer::recognize(image, false, {}, true);
}

QString recognizedLine(const QString& text) {
  // Blank lines are not counted: "a", an empty line and "b" make 2. A failed reading arrives as
  // empty text and gives 0 lines and false.
  return QStringLiteral("text recognized: %1 lines; contains invoice: %2")
      .arg(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size())
      .arg(yesNo(text.contains(QStringLiteral("INV-2048"))));
}

QString hiddenLine(int hidden, const EditorDocument& document) {
  QStringList labels;
  // Marks without a label are skipped. The number comes from the caller and is not checked against
  // the labels listed.
  for (const Annotation& mark : document.annotations)
    if (mark.sensitiveLabel) labels << *mark.sensitiveLabel;
  return QStringLiteral("sensitive data hidden: %1 — ").arg(hidden) + labels.join(QStringLiteral(", "));
}

QString readableLine(const QString& text) {
  // The key's own leading text: a key of this kind is told apart by it.
  const QString key = DemoContent::apiKey().section(QLatin1Char('-'), 0, 1);
  // Looks for a part of each value, so one that is only partly covered still counts as readable:
  // the address up to the @, two groups of the card number and the key up to its second dash
  // ("ab-cd" of "ab-cd-ef"). Empty text gives false three times.
  return QStringLiteral("after hiding, still readable: email %1, card %2, key %3")
      .arg(yesNo(text.contains(DemoContent::senderAddress().section(QLatin1Char('@'), 0, 0))),
           yesNo(text.contains(QStringLiteral("4242 4242"))), yesNo(text.contains(key)));
}

QString gifLine(const GIFEncoder::Facts& facts) {
  // The fixed format keeps one decimal, so a length of 4 reads "4.0".
  return QStringLiteral("GIF: %1 frames, %2 s, %3×%4")
      .arg(facts.frames)
      .arg(QString::asprintf("%.1f", facts.duration))
      .arg(int(facts.size.width))
      .arg(int(facts.size.height));
}

QString compactLine(const VideoExport::CompactPlan& plan, std::optional<qint64> bytes) {
  // Whole units of 1024 bytes, rounded down: 1535 bytes show as 1 KB.
  return QStringLiteral("compact copy: %1×%2, %3 KB")
      .arg(int(plan.size.width))
      .arg(int(plan.size.height))
      .arg(bytes.value_or(0) / 1024);
}

std::optional<QImage> mailPicture(const DemoContent::Desktop& desktop, double scale) {
  // The window is in points and the image in pixels: at scale 2 a left edge of 115.2 becomes
  // 230.4.
  return ImageOps::crop(desktop.image, desktop.mailWindow.scaled(scale));
}

std::shared_ptr<CaptureItem> mailCapture(CaptureKind kind, const QImage& picture, double scale) {
  // A scale below 1 is raised to 1, so 0.5 is stored as 1.
  return std::make_shared<CaptureItem>(kind, picture, std::max(scale, 1.0), QStringLiteral("Mail"),
                                       QDateTime::currentDateTime());
}

QCoro::Task<> noteText(WindowSnapshots& shots, Items& items, double scale, Readers readers) {
  const QString text = co_await readText(readers.recognize, items.mailPicture);
  shots.note(recognizedLine(text));

  // A capture of its own, so the hiding marks go into its document and mailItem keeps a plain one.
  items.hiddenItem = mailCapture(CaptureKind::area, items.mailPicture, scale);
  auto hiding = Redactor::apply(items.hiddenItem, nullptr, readers.scan);
  const int hidden = co_await hiding;
  shots.note(hiddenLine(hidden, items.hiddenItem->document));

  // Paints the marks into the pixels, so the second reading works on the picture as it looks after
  // hiding.
  AnnotationRenderer renderer(items.mailPicture, scale);
  const std::optional<QImage> flattened = renderer.flattened(items.hiddenItem->document);
  if (!flattened) co_return;
  const QString left = co_await readText(readers.recognize, *flattened);
  shots.note(readableLine(left));
}

QCoro::Task<std::optional<Items>> run(WindowSnapshots& shots, DemoContent::Desktop desktop, double scale,
                                      Readers readers) {
  const std::optional<QImage> mail = mailPicture(desktop, scale);
  if (!mail) {
    shots.note(QStringLiteral("measurements skipped: the mail window lies outside the desktop picture"));
    // No file path has been set yet, so there is nothing to remove.
    co_return std::nullopt;
  }
  Items items;
  items.mailPicture = *mail;
  items.mailItem = mailCapture(CaptureKind::area, *mail, scale);
  items.framedMailItem = mailCapture(CaptureKind::window, *mail, scale);
  items.framedMailItem->document.background = BackgroundStyle{.preset = BackgroundStyle::Preset::ocean,
                                                              .padding = 0.06,
                                                              .cornerRadius = 10,
                                                              .shadow = true,
                                                              .aspect = BackgroundStyle::Aspect::automatic};
  // The last use of `readers`, which can therefore be moved; noteText keeps them for both of its
  // readings.
  co_await noteText(shots, items, scale, std::move(readers));
  co_await noteRecording(shots, items, desktop.image);
  co_return items;
}

void removeFiles(const Items& items) {
  // Empty paths are skipped, and the result of remove() is ignored because a failed step may have
  // written no file.
  for (const QString& file : {items.video, items.gif, items.compact})
    if (!file.isEmpty()) QFile::remove(file);
}

}  // namespace tovi::Measurements
