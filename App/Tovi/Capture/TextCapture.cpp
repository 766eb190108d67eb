/*
 * Has an image read, puts the text on the clipboard and tells the user how it went. The
 * recognition, clipboard and sound are callbacks in services_, and the shutter can sound only
 * after the text was copied.
 */
#include "Tovi/Capture/TextCapture.h"

#include "Tovi/Capture/CaptureClipboard.h"
#include "Tovi/Common/Notifier.h"

#include <QCoreApplication>

namespace tovi {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("TextCapture", text); }

// Qt puts the count in for %n but leaves the plural form to a loaded translation; the
// English text we show without one takes its form for one or for many here.
QString trCount(const char* one, const char* many, int n) {
  // Each form is a source text of its own, so a translation has to cover both. A count of 3 gives
  // "Copied 3 lines of text".
  return QCoreApplication::translate("TextCapture", n == 1 ? one : many, nullptr, n);
}

QString describe(RecognitionError error) {
  switch (error) {
    case RecognitionError::invalidImage:
      return tr("The selected area has no pixels to read.");
    case RecognitionError::imageTooLarge:
      return tr("The selected area is too large to read.");
    case RecognitionError::languageDataMissing:
      return tr("The text recognition languages are not installed.");
    case RecognitionError::recognitionFailed:
      break;
  }
  return tr("The text could not be read.");
}

}  // namespace

TextCapture::TextCapture(Services services, Notifier& notifier)
    : services_(std::move(services)), notifier_(notifier) {}

QCoro::Task<> TextCapture::recognizeText(QImage image) {
  // Taken before the wait, as the object may be gone after it and then no member may be touched,
  // life_ included. This local copy lives in the coroutine and can still be asked.
  const std::weak_ptr<bool> life = life_;
  const auto outcome = co_await services_.recognize(std::move(image));
  if (life.expired()) co_return;
  if (!outcome) {
    notifier_.report(CaptureError::failed(describe(outcome.error())));
    co_return;
  }
  const QString text = outcome->text();
  if (text.isEmpty()) {
    notifier_.toast(tr("No text found"), std::nullopt, QStringLiteral("text.magnifyingglass"), 1.8);
    co_return;
  }
  if (!services_.setClipboardText(text)) {
    CaptureClipboard::toastNotCopied(notifier_);
    co_return;
  }
  if (services_.playSound()) services_.playShutter();
  // Text without lines comes from barcodes alone, hence the other wording.
  const int lines = int(outcome->lines.size());
  notifier_.toast(
      lines == 0 ? tr("QR code copied") : trCount("Copied %n line of text", "Copied %n lines of text", lines),
      text.left(detailLength), QStringLiteral("text.viewfinder"), 1.8);
}

}  // namespace tovi
