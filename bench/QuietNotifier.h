#pragma once

#include "Tovi/Common/Notifier.h"

namespace bench {

// A notifier that tells nobody: a benchmark has no user to tell, and times no toast.
class QuietNotifier : public tovi::Notifier {
 public:
  void toast(const QString&, const std::optional<QString>&, const QString&, double) override {}
  void dismiss(const QString&) override {}
  void report(const tovi::CaptureError&) override {}
};

}  // namespace bench
