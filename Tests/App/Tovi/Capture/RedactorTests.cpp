/*
 * Checks how Redactor::apply turns the findings of a text scan into labelled pixelate marks on a
 * capture's document, which count it returns and what it tells the user. The scan is passed in as
 * a function: finds() and fails() answer at once, while PendingScan holds its answer back until
 * finish() is called. Tests go through the fixture's apply(), which blocks until the task ends,
 * and read the toasts with told(). The last two call Redactor::apply themselves, because they must
 * act while the scan is still open.
 */
#include "Tovi/Capture/Redactor.h"

#include "Tovi/Capture/CaptureItem.h"

#include "Support/FakeNotifier.h"
#include "Support/LogCapture.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>
#include <QUuid>

#include <memory>
#include <utility>

namespace tovi {
namespace {

using SensitiveDetector::Kind;
using SensitiveScanner::Finding;
using Item = std::shared_ptr<CaptureItem>;

// Given as origin and size, so this box ends at (150, 120). The next one is the same box 100 lower
// and of the same kind: a mark moved by {0, 100} goes from one onto the other, and both share the
// label E-mail.
const Finding address{Kind::email, QStringLiteral("jane@example.org"), Rect(100, 100, 50, 20)};
const Finding otherAddress{Kind::email, QStringLiteral("joe@example.org"), Rect(100, 200, 50, 20)};
const Finding iban{Kind::iban, QStringLiteral("DE89 3704 0044 0532 0130 00"), Rect(100, 300, 200, 20)};

Item still() {
  QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  return std::make_shared<CaptureItem>(CaptureKind::area, image, 1, std::nullopt,
                                       QDateTime::currentDateTime());
}

// The future is finished before it is returned, so the scan ends at once. The findings are
// captured by value because the scan runs after this function has returned.
Redactor::Scan finds(std::vector<Finding> findings) {
  return [findings](const QImage&) { return QtFuture::makeReadyFuture(Redactor::Findings(findings)); };
}

Redactor::Scan fails(RecognitionError error) {
  return [error](const QImage&) { return QtFuture::makeReadyFuture(Redactor::Findings(error)); };
}

Annotation mark(Annotation::Kind kind, Point start, Point end, std::optional<QString> label) {
  return Annotation(QUuid::createUuid(), kind, start, end, {}, RGBA::Red(), 6, false, QString(), 36, 0,
                    std::move(label));
}

Annotation labelled(const Rect& r) {
  return mark(Annotation::Kind::pixelate, {r.minX(), r.minY()}, {r.maxX(), r.maxY()},
              QStringLiteral("E-mail"));
}

// The boxes of the marks from `first` on.
std::vector<Rect> boxesFrom(const Item& item, std::size_t first) {
  std::vector<Rect> boxes;
  const auto& marks = item->document.annotations;
  for (std::size_t i = first; i < marks.size(); ++i) boxes.push_back(marks[i].rect());
  return boxes;
}

class RedactorTest : public ::testing::Test {
 protected:
  // Applies `scan` to the item, announcing to `notifier` when asked to.
  int apply(const Item& item, bool announce, Redactor::Scan scan) {
    // A null notifier keeps the call silent. waitFor runs an event loop until the task ends, so
    // the document and the log are final on return.
    return QCoro::waitFor(Redactor::apply(item, announce ? &notifier : nullptr, std::move(scan)));
  }
  // What the user was told since the last look, and forgets it.
  QStringList told() { return std::exchange(log, {}); }

  // Declared before the notifier, which writes through a pointer to it, so it is built first and
  // destroyed last.
  QStringList log;
  test::FakeNotifier notifier{&log};
};

TEST_F(RedactorTest, AppendsALabelledPixelateOverEachFindingOfTheOriginalPicture) {
  const Item item = still();
  const Annotation arrow = mark(Annotation::Kind::arrow, {5, 5}, {50, 50}, std::nullopt);
  item->document.annotations.push_back(arrow);
  QImage scanned;
  const int added = apply(item, false, [&](const QImage& image) {
    scanned = image;
    return QtFuture::makeReadyFuture(Redactor::Findings(std::vector<Finding>{address, iban}));
  });
  EXPECT_EQ(scanned, item->original) << "the capture without its marks";
  EXPECT_EQ(added, 2);
  const auto& marks = item->document.annotations;
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0], arrow);
  EXPECT_EQ(marks[1].kind, Annotation::Kind::pixelate);
  EXPECT_EQ(marks[1].rect(), address.box);
  EXPECT_EQ(marks[1].sensitiveLabel, QStringLiteral("E-mail"));
  EXPECT_EQ(marks[2].kind, Annotation::Kind::pixelate);
  EXPECT_EQ(marks[2].rect(), iban.box);
  EXPECT_EQ(marks[2].sensitiveLabel, QStringLiteral("IBAN"));
}

// A mark hides a finding when it has a sensitive label and the two boxes share some area; its kind
// and the direction it was drawn in don't matter, and covering a part is enough. Touching along an
// edge or at a corner shares no area, and neither does a mark with no width or height.
TEST_F(RedactorTest, OnlyLabelledMarksThatMeetAFindingHideIt) {
  // The finding is (100, 100)-(150, 120).
  struct Case {
    const char* name;
    Annotation existing;
    bool added;
  };
  using K = Annotation::Kind;
  const QString label = QStringLiteral("E-mail");
  // The corner case (140, 110)-(200, 200) shares 10 by 10 with the finding, from (140, 110) to
  // (150, 120), so nothing is added. The one starting at x = 150 shares just the line x = 150,
  // width 0, so the finding still gets its own mark.
  const std::vector<Case> cases{
      {"a labelled mark over it", mark(K::pixelate, {100, 100}, {150, 120}, label), false},
      {"a labelled mark over one corner", mark(K::pixelate, {140, 110}, {200, 200}, label), false},
      {"a labelled mark drawn from its far corner", mark(K::pixelate, {150, 120}, {100, 100}, label), false},
      {"a labelled mark of another kind", mark(K::rectangle, {90, 90}, {160, 130}, label), false},
      {"a pixelate drawn by hand", mark(K::pixelate, {100, 100}, {150, 120}, std::nullopt), true},
      {"a blur drawn by hand", mark(K::blur, {90, 90}, {160, 130}, std::nullopt), true},
      {"a labelled mark touching its right edge", mark(K::pixelate, {150, 100}, {200, 120}, label), true},
      {"a labelled mark touching its bottom-right corner", mark(K::pixelate, {150, 120}, {160, 130}, label),
       true},
      {"a labelled mark squashed to no width across it", mark(K::pixelate, {120, 90}, {120, 130}, label),
       true},
      {"a labelled mark squashed to no height across it", mark(K::pixelate, {90, 110}, {160, 110}, label),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Item item = still();
    item->document.annotations.push_back(c.existing);
    EXPECT_EQ(apply(item, false, finds({address})), c.added ? 1 : 0);
    EXPECT_EQ(boxesFrom(item, 1), c.added ? std::vector<Rect>{address.box} : std::vector<Rect>{});
  }
}

// The marks of the first run overlap the same findings in the second, so none is left to hide. The
// toast goes by the marks added, not by the findings: two were found again, yet it says nothing
// sensitive was found.
TEST_F(RedactorTest, ASecondApplyAddsNothingAndSaysNothingSensitiveWasFound) {
  const Item item = still();
  ASSERT_EQ(apply(item, true, finds({address, iban})), 2);
  const EditorDocument first = item->document;
  EXPECT_EQ(apply(item, true, finds({address, iban})), 0);
  EXPECT_EQ(item->document, first);
  EXPECT_EQ(told(), (QStringList{"toast Hid 2 items | E-mail, IBAN | eye.slash.fill | 1.8",
                                 "toast Nothing sensitive found | - | checkmark.shield.fill | 1.8"}));
}

TEST_F(RedactorTest, AMovedMarkHidesItsNewItemAndTheItemItLeftGetsANewOne) {
  const Item item = still();
  ASSERT_EQ(apply(item, false, finds({address, otherAddress})), 2);
  // The user drags the first mark down onto the second address.
  Annotation& moved = item->document.annotations[0];
  // Moves the box to (100, 200)-(150, 220), right on the second address, which then has two marks
  // while the first has none. Marks are matched by where they lie now, not by the finding they
  // were made for.
  moved = moved.offset({0, 100});
  EXPECT_EQ(apply(item, false, finds({address, otherAddress})), 1);
  EXPECT_EQ(boxesFrom(item, 2), std::vector<Rect>{address.box});
}

TEST_F(RedactorTest, AfterADeletionApplyingAgainHidesTheItemAgain) {
  const Item item = still();
  ASSERT_EQ(apply(item, false, finds({address, iban})), 2);
  item->document.remove(item->document.annotations[1].id);
  EXPECT_EQ(apply(item, false, finds({address, iban})), 1);
  EXPECT_EQ(boxesFrom(item, 1), std::vector<Rect>{iban.box});
}

TEST_F(RedactorTest, TheToastCountsFindingsAndListsEachLabelOnceInOrder) {
  // The boxes lie apart, so a mark made for one finding can't cover another and the count equals
  // the number of findings.
  const Finding card{Kind::card, QStringLiteral("4111 1111 1111 1111"), Rect(10, 10, 90, 20)};
  const Finding secret{Kind::secret, QStringLiteral("hunter22x"), Rect(10, 40, 90, 20)};
  const Finding ip{Kind::ipAddress, QStringLiteral("10.0.0.1"), Rect(10, 70, 90, 20)};
  const Finding phone{Kind::phone, QStringLiteral("+49 30 1234567"), Rect(10, 380, 90, 20)};
  struct Case {
    std::vector<Finding> findings;
    QString expected;
  };
  // The first two cases differ in the order of the findings alone and give the same text: the
  // labels have an order of their own, and two addresses count as two items but name E-mail once.
  const std::vector<Case> cases{
      {{address, otherAddress, iban}, "toast Hid 3 items | E-mail, IBAN | eye.slash.fill | 1.8"},
      {{iban, address, otherAddress}, "toast Hid 3 items | E-mail, IBAN | eye.slash.fill | 1.8"},
      {{card}, "toast Hid 1 items | Card number | eye.slash.fill | 1.8"},
      {{phone, ip, secret, address},
       "toast Hid 4 items | E-mail, IP address, Key or password, Phone number | eye.slash.fill | 1.8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apply(still(), true, finds(c.findings)), int(c.findings.size()));
    EXPECT_EQ(told(), QStringList{c.expected});
  }
}

TEST_F(RedactorTest, WithoutAnnounceNothingIsShownAndTheCountIsGiven) {
  for (const auto& findings : {std::vector<Finding>{}, std::vector<Finding>{address, iban}}) {
    EXPECT_EQ(apply(still(), false, finds(findings)), int(findings.size()));
    EXPECT_EQ(told(), QStringList());
  }
}

// A failed scan returns 0, just as one that finds nothing, so the count can't tell them apart. The
// reason has to reach the user through the toast, or the log when there is no notifier.
TEST_F(RedactorTest, AFailedScanIsNeverReportedAsClean) {
  struct Case {
    RecognitionError error;
    QString reason;
  };
  const std::vector<Case> cases{
      {RecognitionError::languageDataMissing, "The text recognition languages are not installed."},
      {RecognitionError::recognitionFailed, "The text could not be read."},
      {RecognitionError::imageTooLarge, "The capture is too large to read."},
      {RecognitionError::invalidImage, "The capture has no pixels to read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason.toStdString());
    const Item item = still();
    item->document.annotations.push_back(labelled(address.box));
    const EditorDocument before = item->document;
    {
      SCOPED_TRACE("announced");
      EXPECT_EQ(apply(item, true, fails(c.error)), 0);
      EXPECT_EQ(item->document, before);
      EXPECT_EQ(told(), QStringList{"toast Couldn't scan for sensitive data | " + c.reason +
                                    " | exclamationmark.triangle.fill | 3"});
    }
    {
      SCOPED_TRACE("on delivery");
      const test::LogCapture logged;
      test::LogCapture::lines().clear();
      EXPECT_EQ(apply(item, false, fails(c.error)), 0);
      EXPECT_EQ(item->document, before);
      EXPECT_EQ(told(), QStringList());
      EXPECT_EQ(test::LogCapture::lines(), QStringList{"Pictavo auto-redaction failed: " + c.reason});
    }
  }
}

// A scan that ends when the test says.
struct PendingScan {
  // QPromise can't be copied; through the shared pointer the scan's lambda and finish() work on
  // the same one, and it outlives whichever goes first.
  std::shared_ptr<QPromise<Redactor::Findings>> promise = std::make_shared<QPromise<Redactor::Findings>>();

  Redactor::Scan scan() {
    return [promise = promise](const QImage&) {
      promise->start();
      return promise->future();
    };
  }
  void finish(std::vector<Finding> findings) {
    promise->addResult(Redactor::Findings(std::move(findings)));
    promise->finish();
  }
};

TEST_F(RedactorTest, ReadsTheMarksAsTheyAreWhenTheScanEnds) {
  const Item item = still();
  item->document.annotations.push_back(labelled(otherAddress.box));
  PendingScan pending;
  QCoro::Task<int> task = Redactor::apply(item, nullptr, pending.scan());
  ASSERT_FALSE(task.isReady());
  // While the scan runs, the user hides the first address and deletes the mark over the other.
  item->document.annotations.clear();
  item->document.annotations.push_back(labelled(address.box));
  pending.finish({address, otherAddress});
  // Both readings of the marks would give 1: the old marks leave the first address open, the new
  // ones the second. The box checked next is what tells them apart.
  EXPECT_EQ(QCoro::waitFor(std::move(task)), 1);
  EXPECT_EQ(boxesFrom(item, 1), std::vector<Rect>{otherAddress.box});
}

TEST_F(RedactorTest, KeepsTheItemUntilTheScanEnds) {
  Item item = still();
  // A weak pointer watches the item without keeping it alive, so what holds it after reset() is
  // the running task.
  const std::weak_ptr<CaptureItem> watched = item;
  PendingScan pending;
  // Started and left to run on its own.
  Redactor::apply(item, &notifier, pending.scan());
  // Every window that showed the capture has closed.
  item.reset();
  EXPECT_FALSE(watched.expired());
  pending.finish({address});
  EXPECT_TRUE(test::waitUntil([&] { return watched.expired(); })) << "let go once done";
  EXPECT_EQ(told(), QStringList{"toast Hid 1 items | E-mail | eye.slash.fill | 1.8"});
}

}  // namespace
}  // namespace tovi
