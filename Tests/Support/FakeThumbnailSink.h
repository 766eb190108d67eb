#pragma once

#include "Tovi/Capture/ThumbnailSink.h"

#include <QStringList>

// Thumbnails that only note, in order, what they are asked: "thumbnail" for one shown and
// "thumbnail refreshed".
namespace tovi::test {

class FakeThumbnailSink : public ThumbnailSink {
 public:
  // Notes into `log` when given one, else into its own.
  explicit FakeThumbnailSink(QStringList* log = nullptr) : log_(log ? log : &own_) {}

  const QStringList& calls() const { return *log_; }

  void showThumbnail(const Item&) override { *log_ << QStringLiteral("thumbnail"); }
  void refreshThumbnail(const Item&) override { *log_ << QStringLiteral("thumbnail refreshed"); }

 private:
  QStringList own_;
  QStringList* log_;
};

}  // namespace tovi::test
