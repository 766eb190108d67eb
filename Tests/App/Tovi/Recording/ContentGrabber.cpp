/*
 * Answers a request for shareable content from fields the test sets; a set failure wins over the
 * list.
 */
#include "ContentGrabber.h"

#include "Platform/X11Grabber.h"

namespace tovi::test {

namespace {

// Static, so the reference given to each base stays valid.
X11Grabber& noServer() {
  static X11Grabber grabber(nullptr);
  return grabber;
}

}  // namespace

Display recordedDisplay() {
  return {7, QStringLiteral("Screen"), Rect(0, 0, 1280, 800), Rect(0, 0, 1280, 800), 1};
}

ContentGrabber::ContentGrabber() : ScreenGrabber(noServer()) {}

QCoro::Task<Result<ShareableContent, CaptureError>> ContentGrabber::content() {
  if (failure) {
    const CaptureError error = *failure;
    co_return error;
  }
  const ShareableContent made = listed;
  co_return made;
}

}  // namespace tovi::test
