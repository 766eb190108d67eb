/*
 * Opens result windows and turns a capture's movie into a GIF or a small copy. Each window is a
 * view that owns its model; it is found by capture id in a table whose entry goes when the view
 * says it is closing. A conversion starts with a plain method that checks the capture and shows a
 * toast, then goes on in a coroutine nobody waits for. Such a task may resume after this object is
 * gone, so it holds a weak pointer to `life_` and tests it before touching a member again.
 */
#include "Tovi/Recording/RecordingResultController.h"

#include "Platform/TemporaryFolder.h"
#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/HistorySink.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/Recording/ConversionError.h"
#include "Tovi/Recording/RecordingController.h"
#include "Tovi/Recording/RecordingResultModel.h"
#include "Tovi/Recording/RecordingResultView.h"
#include "Tovi/Recording/VideoConversions.h"
#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Files/ByteCountFormatter.h"

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUuid>

namespace tovi {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("RecordingResult", text); }

// A copy of `source` made by a conversion: its picture, application and length, made now.
std::shared_ptr<CaptureItem> copyOf(const CaptureItem& source, CaptureKind kind) {
  // The picture is taken from the source, so a copy shows the same image although its file is a
  // new one.
  auto copy = std::make_shared<CaptureItem>(kind, source.original, 1, source.appName, QDateTime::currentDateTime());
  copy->duration = source.duration;
  return copy;
}

}  // namespace

RecordingResultController::RecordingResultController(RecordingResultServices services,
                                                     VideoConversions& videos, CaptureActions& actions,
                                                     HistorySink& history, ThumbnailSink& thumbnails,
                                                     Notifier& notifier)
    : services_(std::move(services)),
      videos_(videos),
      actions_(actions),
      history_(history),
      thumbnails_(thumbnails),
      notifier_(notifier) {}

void RecordingResultController::open(const Item& item) {
  // A capture whose window is still open ends here, so no second model or player is made for it.
  if (RecordingResultView* open = window(item->id)) {
    WindowRegistry::present(open);
    return;
  }
  const std::optional<QString> url = item->videoURL ? item->videoURL : item->gifURL;
  if (!url) return;
  // The view takes the model over and has no parent, so nothing but its own closing deletes the
  // two.
  auto* view =
      new RecordingResultView(std::make_unique<RecordingResultModel>(item, *url, services_, videos_, actions_,
                                                                     history_, thumbnails_, notifier_),
                              *this);
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->setWindowTitle(services_.title(*item));
  view->resize(width, height);
  // Without a screen the window system chooses the place. With a free area of 1920 x 1040 at (0,
  // 0) the centre is (959, 519), and a window of 900 x 620 gets its top left corner at (510, 210).
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), view->size());
    frame.moveCenter(screen->availableGeometry().center());
    view->move(frame.topLeft());
  }
  windows_.insert(item->id, view);
  const QUuid id = item->id;
  // The view is the context object, so the connection ends with it.
  QObject::connect(view, &RecordingResultView::closing, view, [this, id, view] {
    // Deletion on close is deferred to the event loop; pausing here ends the sound at once.
    if (MediaPlayer* player = view->model().player()) player->pause();
    // Removed now and not at deletion, so that opening the same capture again makes a new window
    // and does not bring forward the one that is closing.
    windows_.remove(id);
  });
  WindowRegistry::present(view);
}

// An unknown id gives a default QPointer, which is null, and so does a view that was deleted.
RecordingResultView* RecordingResultController::window(const QUuid& id) const { return windows_.value(id); }

void RecordingResultController::makeGIF(const Item& item) {
  if (!item->videoURL || makingGIFs_.contains(*item->videoURL)) return;
  notifier_.toast(tr("Making the GIF…"), std::nullopt, QStringLiteral("photo.stack"), 30);
  // Entered before the task starts: the task runs at once up to its first wait and may fail there,
  // and its removal of the entry must come after this insertion or the movie would stay barred.
  makingGIFs_.insert(*item->videoURL);
  // The returned task is dropped; the coroutine runs on and keeps its own copies of the item and
  // the path.
  makeGIFOf(item, *item->videoURL);
}

Result<QString, CaptureError> RecordingResultController::gifPath(const QString& video) const {
  const QString& history = history_.folder();
  const QString absolute = QFileInfo(video).absoluteFilePath();
  // The slash keeps a neighbour out: with the history in /a/History, the movie /a/History2/x.mp4
  // is not taken as filed there. An empty folder name is tested first, because QDir would read it
  // as the current directory.
  if (history.isEmpty() || !absolute.startsWith(QDir(history).absolutePath() + QLatin1Char('/')))
    return RecordingController::gifURL(video);
  const Result<QString, std::error_code> folder = TemporaryFolder::forFiles();
  if (!folder) return CaptureError::failed(QString::fromLocal8Bit(folder.error().message()));
  // Only the last suffix is replaced: "clip.one.mp4" becomes "clip.one.gif".
  return QDir(folder.value()).filePath(QFileInfo(video).completeBaseName() + QStringLiteral(".gif"));
}

// The arguments are values because the caller's references may be gone when the task resumes. Each
// way out while the object lives takes the movie out of `makingGIFs_`, or it could not be
// converted again.
QCoro::Task<> RecordingResultController::makeGIFOf(Item item, QString video) {
  const Result<QString, CaptureError> place = gifPath(video);
  if (!place) {
    makingGIFs_.remove(video);
    notifier_.report(place.error());
    co_return;
  }
  const QString target = place.value();
  // Made under a name of its own and put in place whole: the target may be the capture's
  // own GIF, which must survive a failure.
  const QFileInfo targetInfo(target);
  // The partial file lies in the target's folder, so putting it in place is a move within one
  // directory. For "clip.gif" the name is ".clip-<uuid>.gif", and the UUID keeps two runs apart.
  // Both values go in with one call, so a "%2" in a file name is left as it is.
  const QString partial = targetInfo.dir().filePath(
      QStringLiteral(".%1-%2.gif")
          .arg(targetInfo.completeBaseName(), QUuid::createUuid().toString(QUuid::WithoutBraces)));
  // Taken before the wait, while the object surely exists.
  const std::weak_ptr<bool> life = life_;
  const auto made = co_await videos_.encodeGIF(video, partial, GIFEncoder::Options{15, 1200, std::nullopt});
  // With the object gone, `makingGIFs_` and the references are out of reach; the partial file can
  // still be deleted, as its path is local to the task.
  if (life.expired()) {
    QFile::remove(partial);
    co_return;
  }
  // Cleared before the result is looked at, so success and each failure below free the movie
  // alike.
  makingGIFs_.remove(video);
  if (!made) {
    QFile::remove(partial);
    ConversionError::report(notifier_, ConversionError::Conversion::gif,
                            ConversionError::reason(made.error(), video));
    co_return;
  }
  if (const auto moved = AtomicFile::replaceByMoving(partial, target); !moved) {
    QFile::remove(partial);
    notifier_.report(CaptureError::failed(QString::fromLocal8Bit(moved.error().message())));
    co_return;
  }
  const auto copy = copyOf(*item, CaptureKind::gif);
  copy->gifURL = target;
  copy->videoURL = video;
  const auto saved = actions_.save(copy, false);
  // A GIF made in the temporary folder is needed no longer once saved: the clipboard
  // gets the saved one.
  const bool passing = TemporaryFolder::holds(target);
  // Removed before the result of the save is tested, so a failed save leaves no GIF in the
  // temporary folder either.
  if (passing) QFile::remove(target);
  if (!saved) {
    notifier_.report(CaptureError::failed(saved.error().errorDescription()));
    co_return;
  }
  // `gifURL` still names the file just removed, so it must change before the copy below reads it.
  if (passing) copy->gifURL = saved.value();
  // Else the clipboard gets the GIF beside the movie, not the saved copy.
  const bool copied = actions_.copy(*copy);
  notifier_.toast(copied ? tr("GIF saved and copied") : tr("GIF saved"), QFileInfo(saved.value()).fileName(),
                  QStringLiteral("photo.stack.fill"), 1.8);
}

void RecordingResultController::compact(const Item& item) {
  if (!item->videoURL) return;
  notifier_.toast(tr("Making a small copy…"), std::nullopt,
                  QStringLiteral("arrow.down.right.and.arrow.up.left"), 60);
  compactOf(item, *item->videoURL);
}

QCoro::Task<> RecordingResultController::compactOf(Item item, QString video) {
  const Result<QString, CaptureError> named =
      RecordingController::newFileURL(QStringLiteral("Pictavo-compact-"));
  if (!named) {
    notifier_.report(named.error());
    co_return;
  }
  const QString output = named.value();
  const std::weak_ptr<bool> life = life_;
  // `life` is tested right after this wait, before the notifier or the services are used.
  const auto made = co_await videos_.compact(video, output, VideoExport::messengerLimit);
  if (life.expired()) co_return;
  if (!made) {
    ConversionError::report(notifier_, ConversionError::Conversion::smallCopy,
                            ConversionError::reason(made.error(), video));
    co_return;
  }
  // A copy no smaller than the recording is no small copy: the recording is what to send.
  if (const QFileInfo original(video); QFileInfo(output).size() >= original.size()) {
    QFile::remove(output);
    const bool copied = services_.copyFile(original.filePath());
    notifier_.toast(tr("Already small enough"),
                    (copied ? tr("The recording is copied as it is") : tr("The recording is kept as it is")) +
                        QStringLiteral(" · ") + ByteCountFormatter::file(original.size()),
                    QStringLiteral("checkmark.circle.fill"), 3);
    co_return;
  }
  // The kind is a plain recording even when the source is a GIF recording, since the result is a
  // movie.
  const auto copy = copyOf(*item, CaptureKind::recording);
  copy->videoURL = output;
  const auto saved = actions_.save(copy, false);
  // The small copy is the saved one from here on.
  QFile::remove(output);
  if (!saved) {
    notifier_.report(CaptureError::failed(saved.error().errorDescription()));
    co_return;
  }
  // Name and size are read from the saved file, as the output is deleted by now.
  const QFileInfo file(saved.value());
  const bool copied = services_.copyFile(file.filePath());
  notifier_.toast(copied ? tr("Small copy saved and copied") : tr("Small copy saved"),
                  file.fileName() + QStringLiteral(" \u00B7 ") + ByteCountFormatter::file(file.size()),
                  QStringLiteral("paperplane.fill"), 3);
}

}  // namespace tovi
