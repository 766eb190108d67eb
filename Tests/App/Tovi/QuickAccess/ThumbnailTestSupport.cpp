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

bool thumbnailsGone() {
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
