#pragma once

#include "ToviKit/Model/Result.h"
#include "ToviKit/Text/RecognitionError.h"
#include "ToviKit/Text/SensitiveScanner.h"

#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tovi {

class CaptureItem;
class Notifier;

// Hides the sensitive text on a capture: scans its picture and appends a labelled
// pixelate mark over every item found that no labelled mark already meets. It neither
// saves, renders nor files anything; the callers do. Main thread only; the scan itself
// runs on a worker.
//
//   const int added = co_await Redactor::apply(item, &notifier);
namespace Redactor {

using Findings = Result<std::vector<SensitiveScanner::Finding>, RecognitionError>;
// Reads an image for sensitive items away from the main thread.
using Scan = std::function<QFuture<Findings>(const QImage& image)>;

// Scans the item's original picture with `scan`, then, with the document as it is once
// the scan is done (marks added, moved or deleted meanwhile count as they are then),
// appends one mark per finding whose box meets no mark that carries a sensitive label.
// `announce`, when given, is told in a toast what was hidden, that nothing was found, or
// that the scan failed; without it a failure is only logged. Gives the number of marks added, 0 when the
// scan failed. The task keeps the item alive until it ends.
// Why a capture could not be read, for the user or the log.
QString reason(RecognitionError error);

QCoro::Task<int> apply(std::shared_ptr<CaptureItem> item, Notifier* announce,
                       Scan scan = &SensitiveScanner::scan);

}  // namespace Redactor

}  // namespace tovi
