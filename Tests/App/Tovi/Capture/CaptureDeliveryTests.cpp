/*
 * Delivers captures through a CaptureDelivery wired to fakes and compares what happens with an
 * expected list of strings. The fixture, its history sink, its thumbnail sink and its notifier
 * write into one QStringList, so a list states both which steps ran and in what order. A test sets
 * preferences and fixture flags, builds a delivery with make() and calls deliver(). With no wait
 * arranged, the whole delivery runs inside that call and the log can be compared at once.
 * Unfinished futures hold up saving or filing, and a manual clock holds up redaction, so a test
 * can also look at a delivery halfway.
 */
#include "Tovi/Capture/CaptureDelivery.h"

#include "Platform/Async.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/DeliverySettings.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"

#include "SelectionTestSupport.h"
#include "Support/FakeCaptureActions.h"
#include "Support/FakeHistorySink.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeThumbnailSink.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>
#include <QStringList>

#include <qcoro/qcorofuture.h>

namespace tovi {
namespace {

using namespace std::chrono_literals;

// The test is the delivery's capture actions: it notes what it is asked, and what it is told
// beside it.
class DeliveryTest : public ::testing::Test, public test::FakeCaptureActions {
 protected:
  // The request is noted before the answer, so a refused copy still shows up as "copy" in the log.
  bool copy(const CaptureItem&) override {
    log << QStringLiteral("copy");
    return !copyRefused;
  }
  // Delivery saves off the GUI thread, never through this.
  Result<QString, Exporter::SaveError> save(const Item&, bool) override {
    // No expected list holds this entry, so a delivery that saved through here would fail the
    // tests that compare the whole log.
    log << QStringLiteral("save on the GUI thread");
    return QStringLiteral("/shots/a.png");
  }
  void pin(const Item&) override { log << QStringLiteral("pin"); }
  void openEditor(const Item&) override { log << QStringLiteral("editor"); }

  // The services' tasks: their frames hold the test, not the closures that started them,
  // which go with the delivery.
  QCoro::Task<> redaction() {
    // Start and end are noted apart. With redactionTakes at zero the task does not suspend and
    // both entries appear within the call; with 1s, "redacted" waits until the clock has moved
    // that far.
    log << QStringLiteral("redact");
    if (redactionTakes > Async::Duration::zero()) co_await Async::sleep(redactionTakes);
    log << QStringLiteral("redacted");
  }
  // Runs on the calling thread in spite of its name, and waits only if a test has put an
  // unfinished future into saving. The announce flag goes into the log: the lists below expect
  // "save announced" when the thumbnail preference is off and plain "save" when it is on. The
  // outcome is chosen after the wait.
  QCoro::Task<Result<QString, Exporter::SaveError>> saveOffThread(Item, bool announce) override {
    log << (announce ? QStringLiteral("save announced") : QStringLiteral("save"));
    if (saving.isValid() && !saving.isFinished()) co_await saving;
    // The folder has a parent so that the two reports can be told apart: the toast names only its
    // last part, “Shots”, while the log line has the full path.
    if (saveFails) co_return Exporter::SaveError{QStringLiteral("/nowhere/Shots"), failureReason};
    co_return QStringLiteral("/shots/a.png");
  }
  // The item is taken by value so that the coroutine's frame owns it while it is suspended; a
  // reference could outlive the caller's pointer.
  QCoro::Task<> filingInTurn(CaptureDelivery::Item item) {
    log << QStringLiteral("history");
    if (filing.isValid() && !filing.isFinished()) co_await filing;
    // The path changes only after the wait, as a file does not move before it is filed. A still
    // has no videoURL and is left as it is.
    if (filingMoves && item->videoURL) item->videoURL = QStringLiteral("/history/2026-03/A.mp4");
  }

  // The closures capture the fixture and the settings pointer is borrowed from it, so a delivery
  // must not outlive the test. The tests keep it as a local variable, which goes before the
  // fixture does.
  CaptureDelivery make() {
    CaptureDelivery::Services s;
    s.settings = settings.get();
    s.playShutter = [this] { log << QStringLiteral("sound"); };
    s.redact = [this](CaptureDelivery::Item) { return redaction(); };
    // Answers yes only for the path recording() sets. After filing has rewritten videoURL, the
    // delivery has to ask with the old path; asked with the one under /history, this says no and
    // the second "copy" is missing from the log.
    s.clipboardHolds = [this](const QString& path) {
      return clipboardKept && path == QStringLiteral("/tmp/movie.mp4");
    };
    s.log = [this](const QString& line) { log << QStringLiteral("log ") + line; };
    return CaptureDelivery(std::move(s), *this, history, thumbnails, notifier);
  }

  static CaptureDelivery::Item still() {
    return std::make_shared<CaptureItem>(CaptureKind::area, QImage(4, 4, QImage::Format_ARGB32_Premultiplied),
                                         1, std::nullopt, QDateTime::currentDateTime());
  }
  // The videoURL is what makes this a video, the kind alone does not. The path has to stay the
  // same as the one clipboardHolds compares with in make().
  static CaptureDelivery::Item recording() {
    auto item = std::make_shared<CaptureItem>(CaptureKind::recording,
                                              QImage(4, 4, QImage::Format_ARGB32_Premultiplied), 1,
                                              std::nullopt, QDateTime::currentDateTime());
    item->videoURL = QStringLiteral("/tmp/movie.mp4");
    return item;
  }

  // The order of these members matters: settings is built from *prefs by its initializer, so prefs
  // must be declared before it, and log before the fakes that keep its address.
  test::ScratchPreferences prefs;
  std::unique_ptr<DeliverySettings> settings = PreferenceViews::delivery(*prefs);
  QStringList log;
  test::FakeNotifier notifier{&log};
  // Files through filingInTurn().
  struct History : test::FakeHistorySink {
    // Called while the fixture is still being constructed, so it may only store the reference and
    // must not use the test yet.
    explicit History(DeliveryTest& test) : test(test) {}
    QCoro::Task<> add(Item item) override { return test.filingInTurn(std::move(item)); }
    DeliveryTest& test;
  } history{*this};
  // Notes "thumbnail".
  test::FakeThumbnailSink thumbnails{&log};
  bool saveFails = false;
  bool copyRefused = false;
  // Filing takes a recording out of the temporary folder, as the history does.
  bool filingMoves = false;
  // When valid, filing ends once it finishes.
  QFuture<void> filing;
  // When valid, a save ends once it finishes.
  QFuture<void> saving;
  // The clipboard still holds the recording's file when filing ends.
  bool clipboardKept = true;
  // Has no full stop of its own; the toast adds one, giving "Denied. Choose another folder".
  QString failureReason = QStringLiteral("Denied");
  // Zero keeps redaction() from suspending, so tests that leave it alone need no clock.
  Async::Duration redactionTakes{};
};

// A toast is logged as four fields parted by " | ". The second is the second line of the message,
// with "-" standing for none; a recording cut short puts its reason there.
const QString copiedToast = QStringLiteral("toast Copied to the clipboard | - | doc.on.clipboard.fill | 1.8");

// The five flags from copy to redact are preferences. The video flag picks recording() or still(),
// and clipboardOnly is an argument of deliver(), not a preference.
struct Row {
  const char* name;
  bool copy, save, quickAccess, editor, redact;
  bool video;
  bool clipboardOnly;
  QStringList expected;
};

// The rows fix these rules. Clipboard only copies even with copying off and skips saving, editor
// and thumbnail, but still redacts and files. The editor takes the thumbnail's place for a still,
// while a recording gets no editor and no redaction. The copied toast appears when the copy is the
// only visible result: "copy alone" has it, "copy and save, no thumbnail" has the save announced
// instead. The history is given the capture in every row, even in "nothing at all".
TEST_F(DeliveryTest, RunsTheStepsThePreferencesChoose) {
  const std::vector<Row> rows{
      {"defaults",
       true,
       true,
       true,
       false,
       false,
       false,
       false,
       {"sound", "copy", "save", "history", "thumbnail"}},
      {"clipboard only, everything on",
       true,
       true,
       true,
       true,
       true,
       false,
       true,
       {"sound", "redact", "redacted", "copy", "history", copiedToast}},
      {"clipboard only, copying off",
       false,
       false,
       false,
       false,
       false,
       false,
       true,
       {"sound", "copy", "history", copiedToast}},
      {"copy alone",
       true,
       false,
       false,
       false,
       false,
       false,
       false,
       {"sound", "copy", "history", copiedToast}},
      {"copy and save, no thumbnail",
       true,
       true,
       false,
       false,
       false,
       false,
       false,
       {"sound", "copy", "save announced", "history"}},
      {"save and thumbnail",
       false,
       true,
       true,
       false,
       false,
       false,
       false,
       {"sound", "save", "history", "thumbnail"}},
      {"nothing at all", false, false, false, false, false, false, false, {"sound", "history"}},
      {"editor before the thumbnail",
       true,
       true,
       true,
       true,
       false,
       false,
       false,
       {"sound", "copy", "save", "history", "editor"}},
      {"editor on for a recording",
       true,
       true,
       true,
       true,
       false,
       true,
       false,
       {"sound", "copy", "save", "history", "thumbnail"}},
      {"editor on for a recording, no thumbnail, copy alone",
       true,
       false,
       false,
       true,
       false,
       true,
       false,
       {"sound", "copy", "history", copiedToast}},
      {"redaction before the copy",
       true,
       true,
       true,
       false,
       true,
       false,
       false,
       {"sound", "redact", "redacted", "copy", "save", "history", "thumbnail"}},
      {"no redaction for a recording",
       true,
       true,
       true,
       false,
       true,
       true,
       false,
       {"sound", "copy", "save", "history", "thumbnail"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    prefs->setAfterCopy(row.copy);
    prefs->setAfterSave(row.save);
    prefs->setAfterQuickAccess(row.quickAccess);
    prefs->setAfterEditor(row.editor);
    prefs->setAutoRedact(row.redact);
    log.clear();
    // A new delivery for each row, so nothing carries over from the row before except the
    // preferences, all five of which are set again above.
    CaptureDelivery delivery = make();
    delivery.deliver(row.video ? recording() : still(), true, row.clipboardOnly);
    // Can be compared straight after deliver() because no row sets redactionTakes, saving or
    // filing, so nothing suspends.
    EXPECT_EQ(log, row.expected);
  }
}

// Goes through all eight combinations of the three flags. clipboardOnly is among them to show that
// it has no say: with caller true and preference false there is no sound either way.
TEST_F(DeliveryTest, PlaysTheShutterOnlyWhenTheCallerAndThePreferenceBothSay) {
  prefs->setAfterSave(false);
  prefs->setAfterQuickAccess(false);
  for (const bool caller : {true, false})
    for (const bool preference : {true, false})
      for (const bool clipboardOnly : {true, false}) {
        prefs->setPlaySound(preference);
        log.clear();
        CaptureDelivery delivery = make();
        delivery.deliver(still(), caller, clipboardOnly);
        EXPECT_EQ(log.contains(QStringLiteral("sound")), caller && preference)
            << caller << preference << clipboardOnly;
      }
}

// The clipboard can refuse a copy (another program kept it): no toast says it was copied.
TEST_F(DeliveryTest, ACopyTheClipboardRefusedIsToldAndDeliveryGoesOn) {
  const QString refused = QStringLiteral(
      "toast Couldn't copy to the clipboard | Another program kept the clipboard. Try again."
      " | exclamationmark.triangle.fill | 3");
  copyRefused = true;
  // The place of the refusal differs: clipboard only tells it after the history, in the spot of
  // the copied toast, while the other deliveries tell it right after the copy and then go on.
  // Copying is not set here, so the lists rely on it being on by default.
  struct Case {
    const char* name;
    bool save, quickAccess, clipboardOnly;
    QStringList expected;
  };
  const std::vector<Case> cases{
      {"clipboard only", true, true, true, {"copy", "history", refused}},
      {"copy alone", false, false, false, {"copy", refused, "history"}},
      {"copy and thumbnail", true, true, false, {"copy", refused, "save", "history", "thumbnail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs->setAfterSave(c.save);
    prefs->setAfterQuickAccess(c.quickAccess);
    log.clear();
    CaptureDelivery delivery = make();
    delivery.deliver(still(), false, c.clipboardOnly);
    EXPECT_EQ(log, c.expected);
    EXPECT_FALSE(log.contains(copiedToast));
  }
}

// The editor is on but the thumbnail is off, which is enough for the save to be announced. The
// failure puts a toast and then a log line between the save and the history, and the editor still
// opens afterwards.
TEST_F(DeliveryTest, AFailedSaveIsToldAndLoggedAndDeliveryGoesOn) {
  prefs->setAfterQuickAccess(false);
  prefs->setAfterEditor(true);
  saveFails = true;
  CaptureDelivery delivery = make();
  delivery.deliver(still(), false, false);
  EXPECT_EQ(
      log, (QStringList{
               "copy",
               "save announced",
               "toast The capture was not saved | Couldn't save to “Shots”: Denied. Choose another folder in "
               "Settings › Saving. | exclamationmark.triangle.fill | 7",
               "log Pictavo save failed: SaveError(folder: \"/nowhere/Shots\", reason: \"Denied\")",
               "history",
               "editor",
           }));
}

// A recording cut short is delivered, not reported as failed: the message the delivery
// shows says why in its second line, and with no message of its own one says so.
TEST_F(DeliveryTest, ARecordingCutShortIsDeliveredWithItsMessageSayingWhy) {
  const QString why = QStringLiteral("The recorded window was closed.");
  const QString stoppedEarly =
      QStringLiteral("toast The recording stopped early | The recorded window was closed. | video.fill | 3");
  // The reason is told by whatever message the delivery shows: as the second line of the copied
  // toast, or on a new line after the advice when the save failed. A separate toast comes last if
  // there was no such message, as with the thumbnail or with nothing chosen. When the save is
  // announced, the delivery adds no toast of its own.
  const struct {
    const char* name;
    bool copy, save, quickAccess;
    bool saveFails;
    QStringList expected;
  } cases[] = {
      {"defaults: a thumbnail",
       true,
       true,
       true,
       false,
       {"copy", "save", "history", "thumbnail", stoppedEarly}},
      {"saved and announced by the save", false, true, false, false, {"save announced", "history"}},
      {"copied",
       true,
       false,
       false,
       false,
       {"copy", "history", "toast Copied to the clipboard | " + why + " | doc.on.clipboard.fill | 1.8"}},
      {"not saved",
       false,
       true,
       true,
       true,
       {"save",
        "toast The capture was not saved | Couldn't save to “Shots”: Denied. Choose another folder in "
        "Settings › Saving.\n" +
            why + " | exclamationmark.triangle.fill | 7",
        "log Pictavo save failed: SaveError(folder: \"/nowhere/Shots\", reason: \"Denied\")", "history",
        "thumbnail"}},
      {"nothing else at all", false, false, false, false, {"history", stoppedEarly}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prefs->setAfterCopy(c.copy);
    prefs->setAfterSave(c.save);
    prefs->setAfterQuickAccess(c.quickAccess);
    saveFails = c.saveFails;
    log.clear();
    CaptureDelivery delivery = make();
    const CaptureDelivery::Item item = recording();
    // Has to be set before deliver(), since the whole delivery runs inside that call.
    item->cutShort = why;
    delivery.deliver(item, false, false);
    EXPECT_EQ(log, c.expected);
  }
}

// Filing a recording moves its file out of the temporary folder: the clipboard is given it
// again where it now is, once, and only when it had taken the recording and still holds it.
TEST_F(DeliveryTest, TheClipboardNamesTheRecordingWhereFilingPutIt) {
  // The second "copy" follows "history" directly, and with clipboard only it comes before the
  // toast. In "a copy that did not take" clipboardKept is true and there is still no second copy,
  // so the first one must have succeeded. The still has no file to move.
  const struct {
    const char* name;
    bool video, clipboardOnly, copyRefused, clipboardKept;
    QStringList expected;
  } cases[] = {
      {"a recording", true, false, false, true, {"copy", "save", "history", "copy", "thumbnail"}},
      {"a recording to the clipboard alone",
       true,
       true,
       false,
       true,
       {"copy", "history", "copy", copiedToast}},
      {"a copy that did not take",
       true,
       false,
       true,
       true,
       {"copy",
        "toast Couldn't copy to the clipboard | Another program kept the clipboard. Try "
        "again. | exclamationmark.triangle.fill | 3",
        "save", "history", "thumbnail"}},
      {"something else copied meanwhile",
       true,
       false,
       false,
       false,
       {"copy", "save", "history", "thumbnail"}},
      {"a still", false, false, false, true, {"copy", "save", "history", "thumbnail"}},
  };
  filingMoves = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    copyRefused = c.copyRefused;
    clipboardKept = c.clipboardKept;
    log.clear();
    CaptureDelivery delivery = make();
    // A fresh item for each case, because filing rewrites videoURL and clipboardHolds would not
    // know the new path.
    const CaptureDelivery::Item item = c.video ? recording() : still();
    delivery.deliver(item, false, c.clipboardOnly);
    EXPECT_EQ(log, c.expected);
  }
}

// The thumbnail does not wait for the history's filing: the clipboard is given the filed
// recording when its filing ends, after the rest of the delivery.
TEST_F(DeliveryTest, TheDeliveryGoesOnWhileTheRecordingIsFiled) {
  filingMoves = true;
  QPromise<void> filed;
  // A started, unfinished promise gives a valid future that is not finished, which is the
  // condition under which filingInTurn() suspends.
  filed.start();
  filing = filed.future();
  CaptureDelivery delivery = make();
  const CaptureDelivery::Item item = recording();
  delivery.deliver(item, false, false);
  // Only one "copy" so far and the path is still the temporary one: the second copy depends on the
  // filing, the thumbnail does not.
  EXPECT_EQ(log, (QStringList{"copy", "save", "history", "thumbnail"}));
  EXPECT_EQ(item->videoURL, QStringLiteral("/tmp/movie.mp4"));
  filed.finish();
  // The waiting coroutine is resumed through the Qt event loop, so the fifth entry cannot be
  // expected right after finish(). Once it is there the new path is set as well, since
  // filingInTurn() rewrites it before the delivery copies again.
  ASSERT_TRUE(test::waitUntil([&] { return log.size() == 5; }));
  EXPECT_EQ(log.back(), QStringLiteral("copy"));
  EXPECT_EQ(item->videoURL, QStringLiteral("/history/2026-03/A.mp4"));
}

// At quit the application waits for settled(): a recording still being saved then is
// saved and handed to the history before the history settles, and deliveries started
// meanwhile are waited for as well.
TEST_F(DeliveryTest, SettledWaitsUntilEveryDeliveryHasReachedTheHistory) {
  prefs->setAfterCopy(false);
  CaptureDelivery delivery = make();
  auto idle = delivery.settled();
  EXPECT_TRUE(idle.isReady()) << "nothing is being delivered";

  QPromise<void> saved;
  saved.start();
  // Both deliveries below wait on this one future, so a single finish() lets both go on.
  saving = saved.future();
  delivery.deliver(recording(), false, false);
  auto settling = delivery.settled();
  // Gives settled() a chance to finish too early before the check that it has not.
  QCoreApplication::processEvents();
  EXPECT_FALSE(settling.isReady());
  // Started after settled() was called, yet its "history" must be in the log as well by the time
  // settling is ready.
  delivery.deliver(still(), false, false);
  EXPECT_EQ(log, (QStringList{"save", "save"}));
  saved.finish();
  ASSERT_TRUE(test::waitUntil([&] { return settling.isReady(); }));
  // The first delivery runs through to its thumbnail before the second one resumes, hence the two
  // pairs in turn.
  EXPECT_EQ(log, (QStringList{"save", "save", "history", "thumbnail", "history", "thumbnail"}));
}

// The reason and the advice are two sentences, whether or not the reason brings its own stop.
TEST_F(DeliveryTest, TheSaveFailureToastKeepsReasonAndAdviceApart) {
  prefs->setAfterQuickAccess(false);
  saveFails = true;
  // Each pair has the reason and the text expected up to the first word of the advice. "Not a
  // directory" is given a full stop; a reason that ends in "." or "!" keeps its own and gets no
  // second one.
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("Not a directory"), QStringLiteral("Not a directory. Choose")},
      {QStringLiteral("The image could not be encoded."),
       QStringLiteral("The image could not be encoded. Choose")},
      {QStringLiteral("Disk full!"), QStringLiteral("Disk full! Choose")},
  };
  for (const auto& [reason, shown] : cases) {
    failureReason = reason;
    log.clear();
    CaptureDelivery delivery = make();
    delivery.deliver(still(), false, false);
    const QStringList toasts = log.filter(QStringLiteral("toast "));
    // Fatal on purpose: front() below must not be called on an empty list.
    ASSERT_EQ(toasts.size(), 1) << reason.toStdString();
    EXPECT_TRUE(
        toasts.front().contains(QStringLiteral("“Shots”: ") + shown + QStringLiteral(" another folder")))
        << toasts.front().toStdString();
  }
}

TEST_F(DeliveryTest, ReturnsAfterTheSoundAndFinishesOnceRedactionIsDone) {
  // The clock is handed to nobody: while it exists, Async::sleep() in redaction() follows it, and
  // no real second passes.
  Async::ManualClock clock;
  prefs->setAutoRedact(true);
  redactionTakes = 1s;
  CaptureDelivery delivery = make();
  delivery.deliver(still(), true, false);
  // The copy, the save and the history all wait for the redaction, so that the unredacted picture
  // reaches none of them.
  EXPECT_EQ(log, (QStringList{"sound", "redact"}));
  // Resumes the sleeping redaction within the call, so the log is complete on the next line
  // without running the event loop.
  clock.advance(1s);
  EXPECT_EQ(log, (QStringList{"sound", "redact", "redacted", "copy", "save", "history", "thumbnail"}));
}

// The application takes its parts down in order while a capture may still be on its way:
// a delivery gone before the redaction ends copies, saves and files nothing.
TEST_F(DeliveryTest, ADeliveryGoneWhileRedactingDoesNothingMore) {
  Async::ManualClock clock;
  prefs->setAutoRedact(true);
  redactionTakes = 1s;
  for (const bool clipboardOnly : {false, true}) {
    log.clear();
    {
      // The inner scope destroys the delivery while its redaction is asleep.
      CaptureDelivery delivery = make();
      delivery.deliver(still(), false, clipboardOnly);
    }
    clock.advance(1s);
    // "redacted" shows that the redaction did reach its end: its frame uses the fixture only and
    // outlives the delivery. Nothing that would follow it may appear.
    EXPECT_EQ(log, (QStringList{"redact", "redacted"})) << "clipboard only: " << clipboardOnly;
  }
}

}  // namespace
}  // namespace tovi
