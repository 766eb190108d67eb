/*
 * Scans a capture's original picture and covers what it finds with pixelate marks. apply()
 * suspends during the scan and reads the document only afterwards, so unhidden() compares against
 * the marks of that moment. The findings it keeps feed the new marks, the toast and the returned
 * count alike.
 */
#include "Tovi/Capture/Redactor.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Notifier.h"

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

#include <algorithm>

namespace tovi::Redactor {

namespace {

using SensitiveScanner::Finding;

QString tr(const char* text) { return QCoreApplication::translate("Redactor", text); }

// The findings no labelled mark meets, in scan order. Marks drawn by hand carry no label
// and hide nothing as far as this is concerned.
std::vector<Finding> unhidden(const std::vector<Finding>& findings, const EditorDocument& document) {
  std::vector<Rect> hidden;
  for (const Annotation& mark : document.annotations) {
    if (mark.sensitiveLabel) hidden.push_back(mark.rect());
  }
  std::vector<Finding> kept;
  // A partial overlap is enough: a box from x 10 to 60 is left out when a labelled mark covers x
  // 50 to 90 on the same rows.
  std::copy_if(findings.begin(), findings.end(), std::back_inserter(kept), [&](const Finding& finding) {
    return std::none_of(hidden.begin(), hidden.end(),
                        [&](const Rect& r) { return r.intersects(finding.box); });
  });
  return kept;
}

void announceHidden(const std::vector<Finding>& hidden, Notifier& notifier) {
  if (hidden.empty()) {
    notifier.toast(tr("Nothing sensitive found"), std::nullopt, QStringLiteral("checkmark.shield.fill"), 1.8);
    return;
  }
  QStringList labels;
  // The count is of findings but each label appears once: two of one kind and one of another give
  // a count of 3 and two labels. Sorting makes the text independent of scan order.
  for (const Finding& finding : hidden) labels << SensitiveDetector::label(finding.kind);
  labels.removeDuplicates();
  std::sort(labels.begin(), labels.end());
  notifier.toast(tr("Hid %1 items").arg(hidden.size()), labels.join(QStringLiteral(", ")),
                 QStringLiteral("eye.slash.fill"), 1.8);
}

}  // namespace

QString reason(RecognitionError error) {
  switch (error) {
    case RecognitionError::invalidImage:
      return tr("The capture has no pixels to read.");
    case RecognitionError::imageTooLarge:
      return tr("The capture is too large to read.");
    case RecognitionError::languageDataMissing:
      return tr("The text recognition languages are not installed.");
    case RecognitionError::recognitionFailed:
      // Shares the general text below with values no case names.
      break;
  }
  return tr("The text could not be read.");
}

QCoro::Task<int> apply(std::shared_ptr<CaptureItem> item, Notifier* announce, Scan scan) {
  // The original does not show the marks, so a second run finds the same text again; unhidden() is
  // what prevents a second mark over it. `announce` is a bare pointer used after this suspension
  // and must stay valid until the task ends.
  const Findings scanned = co_await scan(item->original);
  if (!scanned) {
    // Never "nothing found": the user would take the capture for clean.
    const QString why = reason(scanned.error());
    if (announce) {
      announce->toast(tr("Couldn't scan for sensitive data"), why,
                      QStringLiteral("exclamationmark.triangle.fill"), 3);
    } else {
      qWarning().noquote() << "Pictavo auto-redaction failed:" << why;
    }
    co_return 0;
  }
  const std::vector<Finding> kept = unhidden(scanned.value(), item->document);
  const std::vector<Annotation> marks = SensitiveScanner::redactions(kept, Annotation::Kind::pixelate);
  item->document.annotations.insert(item->document.annotations.end(), marks.begin(), marks.end());
  if (announce) announceHidden(kept, *announce);
  co_return int(kept.size());
}

}  // namespace tovi::Redactor
