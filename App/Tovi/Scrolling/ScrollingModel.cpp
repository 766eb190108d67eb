/*
 * Holds the state the panel draws: each value setter compares before it stores and emits, so a
 * repeated value causes no redraw.
 */
#include "Tovi/Scrolling/ScrollingModel.h"

#include <QCoreApplication>

namespace tovi {

void ScrollingModel::setPreview(const QImage& preview) {
  // The key follows the shared pixel data, not the pixels: an equal picture in another buffer
  // still counts as new, while null over null is silent.
  if (preview.cacheKey() == preview_.cacheKey()) return;
  preview_ = preview;
  emit previewChanged();
}

void ScrollingModel::setHeight(int height) {
  if (height == height_) return;
  height_ = height;
  emit heightChanged();
}

void ScrollingModel::setStatus(const QString& status) {
  if (status == status_) return;
  status_ = status;
  emit statusChanged();
}

void ScrollingModel::setAutoScrolling(bool on) {
  if (on == autoScrolling_) return;
  autoScrolling_ = on;
  emit autoScrollingChanged();
}

void ScrollingModel::setController(ScrollingCaptureController* controller) {
  controller_ = controller;
  emit controllerChanged();
}

// Goes through the setters, so listeners hear of just the values that differed.
void ScrollingModel::reset() {
  setPreview({});
  setHeight(0);
  setStatus(QCoreApplication::translate("ScrollingModel", "Scroll down slowly…"));
  setAutoScrolling(false);
}

}  // namespace tovi
