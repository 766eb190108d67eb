#pragma once

#include "Tovi/Common/Notifier.h"
#include "Tovi/QuickAccess/ThumbnailModel.h"

#include <QStringList>

#include <memory>

namespace tovi {

class CaptureItem;
class QuickAccessSettings;

namespace test {

// A still of `width` x `height` pixels in one colour, taken now.
std::shared_ptr<CaptureItem> still(int width, int height);

// A recording of `seconds` with a poster of 320 x 180 pixels, its movie at `movie`
// (which need not exist); a GIF capture when `gif`.
std::shared_ptr<CaptureItem> recording(double seconds, const QString& movie, bool gif = false);

// Thumbnail services that write what they are asked into `log` ("reveal", "clipboard"). The
// capture actions, history, recording results and application windows beside them are the
// fakes of Support noting into the same log.
ThumbnailModel::Services loggingServices(const QuickAccessSettings& settings, QStringList& log);

// A notifier for those services: writes "toast" and "report" into the same log.
class LoggingNotifier : public Notifier {
 public:
  explicit LoggingNotifier(QStringList& log) : log_(log) {}
  void toast(const QString&, const std::optional<QString>&, const QString&, double) override {
    log_ << QStringLiteral("toast");
  }
  void dismiss(const QString&) override { log_ << QStringLiteral("dismiss"); }
  void report(const CaptureError&) override { log_ << QStringLiteral("report"); }

 private:
  QStringList& log_;
};

// Waits until no thumbnail panel is left, the fading ones included, and the closed ones
// are deleted with their models; false when one stays.
bool thumbnailsGone();

}  // namespace test
}  // namespace tovi
