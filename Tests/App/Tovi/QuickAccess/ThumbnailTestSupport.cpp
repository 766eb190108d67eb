/*
 * Builds the captures and services that thumbnail tests share, and waits for their panels to go
 * away. The captures hold plain filled images made in memory, so no screen or movie file is
 * needed. The services write into a log owned by the caller, where a test can read the order of
 * what was asked.
 */
#include "ThumbnailTestSupport.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/QuickAccess/ThumbnailPanel.h"

#include "Support/X11Helpers.h"

#include <QApplication>
#include <QDateTime>

#include <algorithm>

namespace tovi::test {

std::shared_ptr<CaptureItem> still(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(60, 120, 200));
  return std::make_shared<CaptureItem>(CaptureKind::area, image, 1, std::nullopt, QDateTime::currentDateTime());
}

std::shared_ptr<CaptureItem> recording(double seconds, const QString& movie, bool gif) {
  QImage poster(320, 180, QImage::Format_ARGB32_Premultiplied);
  poster.fill(QColor(90, 60, 140));
  auto item = std::make_shared<CaptureItem>(gif ? CaptureKind::gif : CaptureKind::recording, poster, 1,
                                            std::nullopt, QDateTime::currentDateTime());
  item->videoURL = movie;
  item->duration = seconds;
  return item;
}

ThumbnailModel::Services loggingServices(const QuickAccessSettings& settings, QStringList& log) {
  // The services keep the address of `settings` and a reference to `log`, so both must outlive
  // every model using them.
  ThumbnailModel::Services s;
  s.settings = &settings;
  const auto says = [&log](const char* what) {
    return [&log, what](const auto&...) { log << QString::fromLatin1(what); };
  };
  s.reveal = says("reveal");
  // Written out because this service has to return a bool, which the lambdas from `says` do not;
  // true reports that the copy worked.
  s.setClipboardText = [&log](const QString&) {
    log << QStringLiteral("clipboard");
    return true;
  };
  return s;
}

bool thumbnailsGone() {
  // topLevelWidgets() lists hidden windows too, so a closed panel counts until its object is
  // destroyed. Posted deletions are delivered on each try to let that happen.
  const bool gone = waitUntil([] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::none_of(windows.begin(), windows.end(),
                        [](QWidget* window) { return qobject_cast<ThumbnailPanel*>(window); });
  });
  // The countdowns stopped with their models end on the next turn of the event loop.
  QCoreApplication::sendPostedEvents();
  return gone;
}

}  // namespace tovi::test
