// One thumbnail's countdown and actions, shown by a real controller on a manual clock.
// Saving and resaving write real files into a temporary save folder; the other services
// are stand-ins that say what they were asked.
#include "Tovi/QuickAccess/ThumbnailModel.h"

#include "Platform/Async.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/Redactor.h"
#include "Tovi/Capture/Resave.h"
#include "Tovi/Capture/SaveSettings.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/QuickAccess/QuickAccessController.h"
#include "Tovi/QuickAccess/QuickAccessSettings.h"
#include "Tovi/QuickAccess/ThumbnailPanel.h"
#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/Text/TextRecognizer.h"

#include "Support/FakeApplicationWindows.h"
#include "Support/FakeCaptureActions.h"
#include "Support/FakeHistorySink.h"
#include "Support/FakeNotifier.h"
#include "Support/FakeRecordingResults.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "ThumbnailTestSupport.h"

#include <gtest/gtest.h>

#include <qcoro/qcorofuture.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

namespace tovi {
namespace {

using namespace std::chrono_literals;
using Item = std::shared_ptr<CaptureItem>;

Item still(int width = 400, int height = 300) { return test::still(width, height); }

Item recording() {
  QImage poster(320, 180, QImage::Format_ARGB32_Premultiplied);
  poster.fill(Qt::darkGray);
  Item item = std::make_shared<CaptureItem>(CaptureKind::recording, poster, 1, std::nullopt,
                                            QDateTime::currentDateTime());
  item->videoURL = QStringLiteral("/tmp/movie.mp4");
  return item;
}

// Turns a box into the two opposite corners an annotation takes: {20, 20, 120, 60} runs from 20,20
// to 140,80. The mark is filled, so a pixel at its middle changes too.
Annotation mark(Annotation::Kind kind, Rect box) {
  return Annotation(QUuid::createUuid(), kind, box.origin, Point{box.maxX(), box.maxY()}, {}, RGBA::Red(), 8,
                    true, QString(), 24, 0);
}

// QImage's comparison also looks at the format, and a picture read from a file may come in another
// one than a rendered picture. Both are brought to one format first.
bool samePixels(const QImage& a, const QImage& b) {
  return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// Gives empty bytes when the file cannot be opened, the same as for an empty file.
QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Converts seconds to the clock's own ticks, cutting off what is smaller than a tick.
Async::Duration after(double seconds) {
  return std::chrono::duration_cast<Async::Duration>(std::chrono::duration<double>(seconds));
}

// What the thumbnails ask of their capture actions and the services, and what they tell the
// user, is noted in the log.
class ThumbnailModelTest : public ::testing::Test {
 protected:
  // The save folder is only named, not made: the first save has to create it, which lets one test
  // put a file in its way.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    prefs->setSaveFolderChosen(saveFolder());
    controller = std::make_unique<QuickAccessController>(*settings, services(), actions, notifier, history,
                                                         recordings, windows);
    start = clock.now();
  }
  void TearDown() override {
    controller.reset();
    // Panels fading out finish, and go with their models and countdowns.
    EXPECT_TRUE(test::thumbnailsGone());
  }

  ThumbnailModel::Services services() {
    ThumbnailModel::Services s;
    s.settings = settings.get();
    s.reveal = [this](const QString& path) { log << QStringLiteral("reveal ") + path; };
    // Keeps the picture it was given, so that a test can check which one was sent to be read.
    s.recognizeText = [this](QImage image) -> QCoro::Task<QString> {
      recognized = image;
      // A copy: QCoro moves what a coroutine returns.
      co_return QString(recognizedText);
    };
    s.setClipboardText = [this](const QString& text) {
      log << QStringLiteral("clipboard ") + text;
      // The result tells the model whether the clipboard took the text; false leads to the toast
      // about the refusal.
      return !clipboardRefusesText;
    };
    // The item is taken by value and so lives in the coroutine, which keeps it alive through the
    // wait even if its thumbnail closes meanwhile.
    s.redact = [this](Item item) -> QCoro::Task<int> {
      log << QStringLiteral("redact");
      // With no duration there is no suspension, and the whole redaction ends inside the call.
      // With one, it goes on only when the manual clock has been advanced far enough.
      if (redactionTakes > Async::Duration::zero()) co_await Async::sleep(redactionTakes);
      for (const Rect& box : redactions)
        item->document.annotations.push_back(mark(Annotation::Kind::pixelate, box));
      // The number of marks added. Zero tells the model that nothing was found, and it then leaves
      // picture, history, file and clipboard alone.
      co_return int(redactions.size());
    };
    return s;
  }

  // What opens after the thumbnail, said with whether the thumbnail was still open then.
  void opened(const QString& what) {
    // The suffix appears only if the thumbnail was still listed at that moment, so a plain
    // "editor" in an expected log also proves that the thumbnail closed first.
    log << what + (shown && isOpen(shown) ? QStringLiteral(" over the open thumbnail") : QString());
  }

  QString saveFolder() const { return dir.filePath(QStringLiteral("Shots")); }

  // The thumbnail of `item`, shown now.
  ThumbnailModel* show(const Item& item) {
    // Takes the newest panel as the item's own, so `item` must not have a thumbnail already:
    // showing it again would add none, and the last panel might be another's.
    controller->show(item);
    shown = controller->panels().back()->model();
    return shown;
  }
  bool isOpen(const ThumbnailModel* model) const {
    // Compares addresses without following `model`, so it may be asked about a thumbnail that has
    // since been deleted.
    const auto& panels = controller->panels();
    return std::any_of(panels.begin(), panels.end(), [&](ThumbnailPanel* panel) { return panel->model() == model; });
  }
  // Moves the clock to `seconds` after the test began.
  void at(double seconds) { clock.advance(start + after(seconds) - clock.now()); }
  // Needs a running countdown, as the deadline is read without a check that there is one.
  double deadlineIn(const ThumbnailModel* model) const {
    return std::chrono::duration<double>(*model->deadline() - start).count();
  }

  Async::ManualClock clock;
  // The zero of at() and deadlineIn(). A test with several cases sets it again for each.
  Async::TimePoint start;
  QTemporaryDir dir;
  test::ScratchPreferences prefs;
  std::unique_ptr<QuickAccessSettings> settings = PreferenceViews::quickAccess(*prefs);
  std::unique_ptr<QuickAccessController> controller;
  // One list for the actions, the services, the notifier and the rest, so that the order between
  // them can be checked as well.
  QStringList log;
  test::FakeNotifier notifier{&log};
  // A save writes a real file and a resave rewrites it; the editor and the pin opening say
  // whether they found the thumbnail still open.
  struct Actions : test::FakeCaptureActions {
    explicit Actions(ThumbnailModelTest& test) : FakeCaptureActions(&test.log), test(test) {}
    Result<QString, Exporter::SaveError> save(const Item& item, bool announce) override {
      // The note goes into the log before the real save runs, so any toast or report from the save
      // comes after it.
      FakeCaptureActions::save(item, announce);
      // The notifier is handed over only for an announced save; otherwise the exporter has nobody
      // to tell.
      return Exporter::save(item, std::nullopt, std::nullopt, announce ? &test.notifier : nullptr,
                            PreferenceViews::save(*test.prefs));
    }
    Result<std::optional<QString>, ExportError> resave(const CaptureItem& item) override {
      FakeCaptureActions::resave(item);
      return Resave::resave(item);
    }
    void openEditor(const Item&) override { test.opened(QStringLiteral("editor")); }
    void pin(const Item&) override { test.opened(QStringLiteral("pin")); }
    ThumbnailModelTest& test;
  } actions{*this};
  test::FakeHistorySink history{&log};
  // The result window opening says whether it found the thumbnail still open.
  struct Recordings : test::FakeRecordingResults {
    explicit Recordings(ThumbnailModelTest& test) : FakeRecordingResults(&test.log), test(test) {}
    void open(const Item&) override { test.opened(QStringLiteral("result window")); }
    ThumbnailModelTest& test;
  } recordings{*this};
  test::FakeApplicationWindows windows{&log};
  // May point to a deleted model once the thumbnail has closed, so after that it is only compared.
  ThumbnailModel* shown = nullptr;
  QImage recognized;
  QString recognizedText;
  // Set to make the clipboard turn text away; the picture has its own switch in the actions.
  bool clipboardRefusesText = false;
  std::vector<Rect> redactions;
  Async::Duration redactionTakes{};
};

// One visit of the pointer. Resting on a thumbnail stops its countdown; leaving starts it again
// with what was left, but at least 3 seconds.
struct HoverCase {
  const char* name;
  qint64 autoClose;
  // When the pointer enters and leaves, in seconds; none when it never comes.
  std::optional<std::pair<double, double>> hover;
  // Seconds from the start of the case. Entering at 2 of 7 leaves 5, so leaving at 10 closes at
  // 15; entering at 6.5 leaves 0.5, raised to 3, so leaving at 20 closes at 23.
  double closesAt;
  // The length changes only if the resumed countdown is longer than it: 3 seconds do not alter 7,
  // but with an automatic close of 2 they raise the length to 3.
  double lengthAfter;
};

TEST_F(ThumbnailModelTest, ClosesWhenTheCountdownRunsOutWithThePointerAway) {
  const std::vector<HoverCase> cases{
      {"no hover", 7, std::nullopt, 7, 7},
      {"5 s left when the pointer came: 5 more after it left", 7, std::pair{2.0, 10.0}, 15, 7},
      {"0.5 s left: raised to 3", 7, std::pair{6.5, 20.0}, 23, 7},
      {"a resumed countdown longer than the one shown lengthens it", 2, std::pair{0.5, 4.0}, 7, 3},
  };
  for (const HoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    prefs->setQuickAccessAutoClose(c.autoClose);
    // The clock is not reset between cases, so the zero moves up to now and each case's times
    // start afresh.
    start = clock.now();
    ThumbnailModel* model = show(still());
    EXPECT_EQ(model->countdownLength(), double(c.autoClose));
    if (c.hover) {
      at(c.hover->first);
      model->hoverChanged(true);
      EXPECT_TRUE(model->hovering());
      // There is no deadline at all while the pointer rests on the thumbnail, so the clock can
      // pass the old one without closing it.
      EXPECT_FALSE(model->deadline());
      at(c.hover->second);
      EXPECT_TRUE(isOpen(model)) << "never closes while the pointer rests on it";
      model->hoverChanged(false);
    }
    EXPECT_DOUBLE_EQ(deadlineIn(model), c.closesAt);
    EXPECT_EQ(model->countdownLength(), c.lengthAfter);
    // Tests both sides of the moment: still open a hundredth of a second before the deadline,
    // closed once the clock reaches it.
    at(c.closesAt - 0.01);
    EXPECT_TRUE(isOpen(model));
    at(c.closesAt);
    EXPECT_FALSE(isOpen(model));
    controller->closeAll();
  }
}

// Zero means no automatic close. A pointer that comes and goes must not start a countdown either,
// and the length falls back to 7.
TEST_F(ThumbnailModelTest, AutoCloseOffNeverStartsACountdown) {
  prefs->setQuickAccessAutoClose(0);
  ThumbnailModel* model = show(still());
  EXPECT_FALSE(model->deadline());
  model->hoverChanged(true);
  model->hoverChanged(false);
  EXPECT_FALSE(model->deadline());
  EXPECT_EQ(model->countdownLength(), 7);
  at(3600);
  EXPECT_TRUE(isOpen(model));
  // Nothing waits on the clock, so it is not just that the hour was too short.
  EXPECT_EQ(clock.pending(), 0u);
}

// Each signal must follow a real change. Auto-close is off so that showing and hovering set no
// deadlines of their own, and the ones noted come from the calls to schedule.
TEST_F(ThumbnailModelTest, SaysWhatChangedAndOnlyWhenItChanged) {
  prefs->setQuickAccessAutoClose(0);
  ThumbnailModel* model = show(still());
  QStringList said;
  QObject::connect(model, &ThumbnailModel::hoveringChanged, [&] { said << QStringLiteral("hovering"); });
  QObject::connect(model, &ThumbnailModel::deadlineChanged, [&] { said << QStringLiteral("deadline"); });
  QObject::connect(model, &ThumbnailModel::countdownLengthChanged, [&] { said << QStringLiteral("length"); });
  QObject::connect(model, &ThumbnailModel::imageChanged, [&] { said << QStringLiteral("image"); });

  model->hoverChanged(true);
  model->hoverChanged(true);
  // 7 is already the length when auto-close is off, and the next line gives back the picture
  // already held, so neither may signal.
  model->setCountdownLength(7);
  model->setImage(model->image());
  EXPECT_EQ(said, QStringList({"hovering"}));

  said.clear();
  model->hoverChanged(false);
  model->schedule(4);
  model->schedule(4);  // a new deadline only once the clock moved
  // The same 4 seconds now end at 5 instead of 4, which is a new deadline. The length stays quiet
  // throughout, as 4 is less than 7.
  at(1);
  model->schedule(4);
  model->item()->document.annotations.push_back(mark(Annotation::Kind::rectangle, {10, 10, 50, 50}));
  model->setImage(ThumbnailModel::makeImage(*model->item()));
  EXPECT_EQ(said, QStringList({"hovering", "deadline", "deadline", "image"}));
}

// Save has two meanings: it writes the file when there is none, and reveals it when there is.
// Whether the file still exists decides, not just the path remembered in the item.
TEST_F(ThumbnailModelTest, SaveWritesTheFileThenRevealsItAndSavesAgainOnceItIsGone) {
  ThumbnailModel* model = show(still());
  EXPECT_FALSE(model->isSaved());

  model->save();
  ASSERT_TRUE(model->item()->savedURL);
  const QString first = *model->item()->savedURL;
  EXPECT_TRUE(model->isSaved());
  EXPECT_EQ(QFileInfo(first).absolutePath(), saveFolder());
  EXPECT_EQ(QImage(first).size(), QSize(400, 300));

  model->save();
  const auto saidSaved = [](const QString& path) {
    return "toast Saved | " + QFileInfo(path).fileName() + " | arrow.down.circle.fill | 1.8";
  };
  // The second save adds only the reveal: no new write and no second toast.
  EXPECT_EQ(log, QStringList({"save announced", saidSaved(first), "reveal " + first}));

  // The item still remembers the path, but the file is gone, so the next save must write again and
  // not reveal.
  ASSERT_TRUE(QFile::remove(first));
  log.clear();
  model->save();
  ASSERT_TRUE(model->item()->savedURL);
  EXPECT_EQ(log, QStringList({"save announced", saidSaved(*model->item()->savedURL)}));
  EXPECT_TRUE(QFile::exists(*model->item()->savedURL));
  EXPECT_TRUE(isOpen(model));
}

// A plain file with the folder's name keeps the folder from being made, so the write fails. The
// item must not count as saved afterwards.
TEST_F(ThumbnailModelTest, ASaveThatFailsIsReportedAndTheThumbnailStays) {
  // A file where the save folder should be made.
  QFile blocker(saveFolder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  ThumbnailModel* model = show(still());
  model->save();
  ASSERT_EQ(log.size(), 2);
  EXPECT_EQ(log[0], QStringLiteral("save announced"));
  // Only the beginning is fixed, as the reason after it depends on the failure; the next check
  // makes sure that some reason is given.
  EXPECT_TRUE(log[1].startsWith(QStringLiteral("report Couldn't save to \u201cShots\u201d: "))) << log[1].toStdString();
  EXPECT_GT(log[1].size(), QStringLiteral("report Couldn't save to \u201cShots\u201d: ").size());
  EXPECT_FALSE(model->isSaved());
  EXPECT_TRUE(isOpen(model));
}

// A copy that succeeds closes the thumbnail. One that is refused must leave it open, so that the
// user can try again.
TEST_F(ThumbnailModelTest, ACopyTheClipboardRefusedIsToldAndTheThumbnailStays) {
  const QString refused = QStringLiteral(
      "toast Couldn't copy to the clipboard | Another program kept the clipboard. Try again."
      " | exclamationmark.triangle.fill | 3");
  // The clipboard takes neither the picture nor the text.
  actions.copies = false;
  clipboardRefusesText = true;
  ThumbnailModel* model = show(still());
  model->copy();
  EXPECT_EQ(log, (QStringList{"copy", refused}));
  EXPECT_TRUE(isOpen(model));

  log.clear();
  recognizedText = QStringLiteral("Invoice 42");
  model->copyText();
  ASSERT_TRUE(test::waitUntil([&] { return log.size() == 2; }));
  EXPECT_EQ(log, (QStringList{"clipboard Invoice 42", refused}));
}

TEST_F(ThumbnailModelTest, HidingSensitiveTextThatFindsNothingChangesNothing) {
  ThumbnailModel* model = show(still());
  model->save();
  const QByteArray saved = contents(*model->item()->savedURL);
  // Sharing the picture keeps its cache key, so a later difference would mean that the model made
  // a new one. The name hides the fixture's pointer within this test.
  const QImage shown = model->image();
  log.clear();

  model->hideSensitive();
  // Nothing follows the redaction: no history update, no resave, no copy and no toast.
  EXPECT_EQ(log, QStringList({"redact"}));
  EXPECT_EQ(model->image().cacheKey(), shown.cacheKey());
  EXPECT_EQ(contents(*model->item()->savedURL), saved);
}

// A redaction that finds something must reach each place that already holds the capture, or the
// hidden text would stay readable there. The clipboard is renewed only if captures are copied
// after they are taken.
TEST_F(ThumbnailModelTest, HiddenSensitiveTextReachesThePictureTheHistoryTheFileAndTheClipboard) {
  for (const bool afterCopy : {true, false}) {
    SCOPED_TRACE(afterCopy ? "copying after captures" : "not copying");
    prefs->setAfterCopy(afterCopy);
    ThumbnailModel* model = show(still());
    model->save();
    const QString path = *model->item()->savedURL;
    const QImage before = model->image();
    log.clear();
    redactions = {{20, 20, 120, 60}};

    model->hideSensitive();
    QStringList expected{"redact", "history update", "resave"};
    if (afterCopy) expected << QStringLiteral("copy");
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(samePixels(model->image(), before));
    // At 400 x 300 the capture is under the limit for reducing, so the thumbnail's picture has the
    // rendered one's size and can be compared pixel by pixel.
    EXPECT_TRUE(samePixels(model->image(), model->item()->renderedPicture()));
    EXPECT_TRUE(samePixels(QImage(path), model->item()->renderedPicture())) << "the saved file was rewritten";
    EXPECT_TRUE(isOpen(model));
    controller->closeAll();
  }
}

// Closing during the wait deletes the model, but the capture is still in the history and on disk,
// so the rest of the work must not depend on the model being alive.
TEST_F(ThumbnailModelTest, ARedactionThatEndsAfterTheThumbnailClosedStillReachesTheHistoryAndTheFile) {
  ThumbnailModel* model = show(still());
  model->save();
  log.clear();
  redactions = {{20, 20, 120, 60}};
  redactionTakes = 2s;
  const QPointer<ThumbnailModel> held(model);

  model->hideSensitive();
  controller->closeAll();
  // Carries out the deletions put off until the event loop, so that the model is really gone
  // before the redaction resumes.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(held);
  // Passes the 2 seconds of the redaction. The copy at the end of the log comes from the
  // preference's default, which is not changed here.
  at(3);
  EXPECT_EQ(log, QStringList({"redact", "history update", "resave", "copy"}));
}

// closeAll takes the panel off the list but leaves its deletion to the event loop. In between the
// model can still be called: the copy is made and announced, and the close after it finds no panel
// to remove.
TEST_F(ThumbnailModelTest, ACountdownOrActionAfterTheThumbnailLeftDoesNothing) {
  ThumbnailModel* model = show(still());
  const QPointer<ThumbnailModel> held(model);
  controller->closeAll();
  EXPECT_TRUE(controller->panels().empty());
  // Not deleted yet: its own close finds nothing to close.
  ASSERT_TRUE(held);
  model->close();
  model->copy();
  EXPECT_EQ(log, QStringList({"copy", "toast Copied to the clipboard | - | doc.on.clipboard.fill | 1.8"}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(held);
  // Far past the countdown that was running when the thumbnail was closed, and with the model
  // already deleted.
  at(60);
  EXPECT_TRUE(controller->panels().empty());
}

struct ActionCase {
  const char* name;
  // A pointer to the model's method, so that one loop can run every case on a fresh thumbnail.
  void (ThumbnailModel::*action)();
  bool video;
  QStringList expected;
  // Whether the action ends the thumbnail. Saving as, converting and showing in the history leave
  // it open for more.
  bool closes;
};

// Edit depends on the kind of capture: a still goes to the editor, a recording to its result
// window. Deleting a capture without a history entry asks nothing of the history and just closes.
TEST_F(ThumbnailModelTest, EachActionCallsItsServiceAndClosesWhenItEndsTheThumbnail) {
  const std::vector<ActionCase> cases{
      {"copy",
       &ThumbnailModel::copy,
       false,
       {"copy", "toast Copied to the clipboard | - | doc.on.clipboard.fill | 1.8"},
       true},
      {"edit a still", &ThumbnailModel::edit, false, {"editor"}, true},
      {"trim a recording", &ThumbnailModel::edit, true, {"result window"}, true},
      {"pin", &ThumbnailModel::pin, false, {"pin"}, true},
      {"save as", &ThumbnailModel::saveAs, false, {"save as"}, false},
      {"make a GIF", &ThumbnailModel::makeGIF, true, {"make GIF"}, false},
      {"compact", &ThumbnailModel::compact, true, {"compact"}, false},
      {"show in history", &ThumbnailModel::showInHistory, false, {"history ''"}, false},
      {"delete a capture never filed", &ThumbnailModel::deleteItem, false, {}, true},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    ThumbnailModel* model = show(c.video ? recording() : still());
    (model->*c.action)();
    // Compares the entire log, so an extra request or toast fails as well as a missing one.
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(isOpen(model), !c.closes);
    controller->closeAll();
  }
}

TEST_F(ThumbnailModelTest, DeleteRemovesTheFiledCaptureAndCloses) {
  Item item = still();
  // The ID marks the capture as filed, and is what the history is asked to delete.
  item->historyID = QStringLiteral("7F3A");
  ThumbnailModel* model = show(item);
  model->deleteItem();
  EXPECT_EQ(log, QStringList({"history delete 7F3A"}));
  EXPECT_FALSE(isOpen(model));
}

TEST_F(ThumbnailModelTest, CopyTextReadsTheAnnotatedPictureAndCopiesWhatItFinds) {
  Item item = still();
  item->document.annotations.push_back(mark(Annotation::Kind::rectangle, {10, 10, 100, 100}));
  ThumbnailModel* model = show(item);
  // Ten longer than the toast shows: the clipboard must get all 150 characters, the toast the
  // first 140.
  recognizedText = QString(150, QLatin1Char('x'));
  model->copyText();
  EXPECT_TRUE(samePixels(recognized, item->renderedPicture())) << "the full-size rendered picture is read";
  EXPECT_EQ(log, QStringList(
                     {"clipboard " + recognizedText,
                      "toast Text copied | " + QString(140, QLatin1Char('x')) + " | text.viewfinder | 1.8"}));

  // An emoji across the 140th unit is shown whole: the toast counts characters as the user does.
  log.clear();
  // One character to the user but four UTF-16 units, a thumb and a skin tone of two each. After
  // 139 letters it is the 140th character, so it stays whole and only "tail" is cut. Cutting at
  // 140 units would split it.
  const QString thumb = QStringLiteral("👍🏽");
  recognizedText = QString(139, QLatin1Char('x')) + thumb + QStringLiteral("tail");
  model->copyText();
  EXPECT_EQ(log, QStringList({"clipboard " + recognizedText, "toast Text copied | " +
                                                                 QString(139, QLatin1Char('x')) + thumb +
                                                                 " | text.viewfinder | 1.8"}));

  log.clear();
  // With nothing found the clipboard is not touched, so what the user had there stays.
  recognizedText.clear();
  model->copyText();
  EXPECT_EQ(log, QStringList({"toast No text found | - | text.magnifyingglass | 1.8"}));
  EXPECT_TRUE(isOpen(model));
}

TEST_F(ThumbnailModelTest, CopyTextFindsTheWordsOfATextMark) {
  // The real reader, on a blank capture whose only text is a mark on it.
  controller = nullptr;
  ThumbnailModel::Services s = services();
  s.recognizeText = [](QImage image) -> QCoro::Task<QString> {
    const auto outcome = co_await TextRecognizer::recognize(image, false, {}, true);
    // A failed reading counts as no text, so the log would then hold the toast for nothing found
    // and the comparison below would fail.
    co_return outcome ? outcome->text() : QString();
  };
  controller =
      std::make_unique<QuickAccessController>(*settings, s, actions, notifier, history, recordings, windows);
  QImage blank(900, 240, QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::white);
  Item item = std::make_shared<CaptureItem>(CaptureKind::area, blank, 1, std::nullopt, QDateTime::currentDateTime());
  // The box has no size: the mark is placed by its corner, and the font size set below decides how
  // large the word is.
  Annotation words = mark(Annotation::Kind::text, {40, 60, 0, 0});
  words.text = QStringLiteral("PELICAN");
  words.fontSize = 96;
  words.color = RGBA::Black();
  words.filled = false;
  item->document.annotations.push_back(words);
  show(item)->copyText();
  ASSERT_TRUE(test::waitUntil([&] { return !log.isEmpty(); }));
  EXPECT_EQ(log.front(), QStringLiteral("clipboard PELICAN"));
}

TEST_F(ThumbnailModelTest, HideSensitiveDataPixelatesAnAddressOnTheCapture) {
  // The real redactor, reading a capture that shows an e-mail address.
  controller = nullptr;
  ThumbnailModel::Services s = services();
  s.redact = [this](Item item) { return Redactor::apply(std::move(item), &notifier); };
  controller =
      std::make_unique<QuickAccessController>(*settings, s, actions, notifier, history, recordings, windows);
  QImage page(900, 200, QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::white);
  {
    // The painter lives in a block of its own, so that it has finished with the image before the
    // capture takes it.
    QPainter painter(&page);
    QFont font = painter.font();
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(30, 60, 840, 80), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Write to jane.doe@example.org"));
  }
  Item item = std::make_shared<CaptureItem>(CaptureKind::area, page, 1, std::nullopt, QDateTime::currentDateTime());
  ThumbnailModel* model = show(item);
  // Saved before the redaction, so that there is a file to be rewritten and read back at the end.
  model->save();
  const QImage before = model->image();
  log.clear();

  model->hideSensitive();
  // The entry is noted just before the file is rewritten, but within the same call, so the file is
  // done by the time the wait sees it.
  ASSERT_TRUE(test::waitUntil([&] { return log.contains(QStringLiteral("resave")); }))
      << log.join(", ").toStdString();
  // One address gives one mark; the words before it must stay readable.
  ASSERT_EQ(item->document.annotations.size(), 1u);
  const Annotation& hidden = item->document.annotations.front();
  EXPECT_EQ(hidden.kind, Annotation::Kind::pixelate);
  // Set by the real redactor; the marks this file makes for itself leave it alone.
  EXPECT_TRUE(hidden.sensitiveLabel);
  EXPECT_FALSE(samePixels(model->image(), before));
  EXPECT_TRUE(samePixels(QImage(*item->savedURL), item->renderedPicture()));
}

// The longer side is brought down to 700: 3000 x 700 / 4000 = 525. A smaller capture without marks
// is passed on as it is, which saves a copy.
TEST(ThumbnailModelImage, ReducesToSevenHundredPixelsAndDrawsTheMarks) {
  const Item large = still(4000, 3000);
  const QImage reduced = ThumbnailModel::makeImage(*large);
  EXPECT_EQ(reduced.size(), QSize(700, 525));

  const Item small = still(500, 300);
  EXPECT_EQ(ThumbnailModel::makeImage(*small).cacheKey(), small->original.cacheKey()) << "kept as it is";

  small->document.annotations.push_back(mark(Annotation::Kind::rectangle, {100, 100, 200, 100}));
  const QImage marked = ThumbnailModel::makeImage(*small);
  EXPECT_EQ(marked.size(), QSize(500, 300));
  // The mark covers 100,100 to 300,200, so this point is its middle; the point at 20,20 lies
  // outside and must be unchanged.
  EXPECT_NE(marked.pixel(200, 150), small->original.pixel(200, 150)) << "the filled box";
  EXPECT_EQ(marked.pixel(20, 20), small->original.pixel(20, 20));
}

// When neither rendering nor reducing works, the thumbnail must still show something, so the
// original picture is the last resort.
TEST(ThumbnailModelImage, ShowsTheUnrenderedCaptureWhenItCannotBeRendered) {
  // At 32 bits a row of this capture would pass the largest a bitmap row may be.
  QImage tooWide(70'000'000, 1, QImage::Format_Mono);
  ASSERT_FALSE(tooWide.isNull());
  tooWide.fill(1);
  CaptureItem item(CaptureKind::area, tooWide, 1, std::nullopt, QDateTime::currentDateTime());
  // The mark makes rendering necessary; without it that failure would not be reached.
  item.document.annotations.push_back(mark(Annotation::Kind::rectangle, {0, 0, 100, 1}));
  // Too wide to reduce as well: the capture itself.
  EXPECT_EQ(ThumbnailModel::makeImage(item).cacheKey(), item.original.cacheKey());
}

}  // namespace
}  // namespace tovi
