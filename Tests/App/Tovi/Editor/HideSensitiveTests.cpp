// Hide Sensitive Data in the editor: the redactor's marks land in one undo step on the
// document current when the scan ends, and a close waits for them before it writes.
#include "Tovi/Editor/EditorModel.h"

#include "EditorTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/Resave.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/Quit.h"
#include "Tovi/Editor/EditorController.h"
#include "Tovi/Editor/EditorToolbar.h"
#include "Tovi/Editor/EditorWindowController.h"
#include "Tovi/PreferenceViews.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace tovi {
namespace {

using SensitiveDetector::Kind;
using SensitiveScanner::Finding;

// Replaces the text scanner with one that ends on command, which lets a test edit, drag, close or
// quit while a redaction is still pending. A run starts with hideSensitive(), is held by SlowScan,
// and ends with finish(), after which the marks land in the model and its item. The first tests
// look at the model alone, the next ones at a window whose close must wait for the marks, and the
// last at the controller that finds an open editor. These two findings lie apart, so they give two
// separate marks.
const Finding address{Kind::email, QStringLiteral("jane@example.org"), Rect(20, 20, 60, 12)};
const Finding iban{Kind::iban, QStringLiteral("DE89 3704 0044 0532 0130 00"), Rect(20, 50, 90, 12)};

// A scan that ends only when the test says so, one pending result per run.
class SlowScan {
 public:
  // The returned function keeps a pointer to this object, so the SlowScan has to outlive the
  // models that may still call it.
  Redactor::Scan scan() {
    return [this](const QImage&) {
      // A deque keeps references to its elements when more are added at the end, so the promise is
      // filled in where it is stored. The future is handed out unfinished, and the run stays
      // pending.
      QPromise<Redactor::Findings>& promise = pending_.emplace_back();
      promise.start();
      return promise.future();
    };
  }
  int pending() const { return int(pending_.size()); }
  // Ends the oldest run with `findings`, then lets its task go on.
  void finish(std::vector<Finding> findings) {
    // The reference is dead after pop_front, so the result and the finish come first. The events
    // processed last let the code waiting on the future run before this returns, so a test can
    // check the outcome on its next line.
    QPromise<Redactor::Findings>& promise = pending_.front();
    promise.addResult(Redactor::Findings(std::move(findings)));
    promise.finish();
    pending_.pop_front();
    QCoreApplication::processEvents();
  }
  // The same, later, from the event loop: for a caller that blocks meanwhile.
  void finishSoon(std::vector<Finding> findings) {
    // Holds its own copy of the findings, since the caller's list may be gone when the timer
    // fires. The timer needs a running event loop, which the blocked caller has to provide.
    QTimer::singleShot(0, [this, findings] { finish(findings); });
  }

 private:
  std::deque<QPromise<Redactor::Findings>> pending_;
};

EditorModel::Readers readers(SlowScan& slow) {
  EditorModel::Readers r;
  r.scanSensitive = slow.scan();
  return r;
}

// The marks a redaction added: labelled ones.
std::vector<Annotation> labelled(const EditorDocument& document) {
  // Told apart by their label, so boxes and arrows that a test adds itself are not counted.
  std::vector<Annotation> marks;
  for (const Annotation& mark : document.annotations)
    if (mark.sensitiveLabel) marks.push_back(mark);
  return marks;
}

bool idsUnique(const EditorDocument& document) {
  QSet<QUuid> ids;
  // A set drops repeated ids, so it ends up smaller than the list of marks if two share one.
  for (const Annotation& mark : document.annotations) ids.insert(mark.id);
  return ids.size() == qsizetype(document.annotations.size());
}

// The title of the last toast the editor's model told; "" before any.
QString toastTitle(const Editor& editor) {
  const QStringList& told = editor.notifier.calls();
  // For "toast Hid 1 items | E-mail | eye.slash.fill | 1.8" the part before the first separator is
  // "toast Hid 1 items"; leaving out its first 6 characters, the word toast and a space, gives
  // "Hid 1 items".
  return told.isEmpty() ? QString() : told.last().section(QStringLiteral(" | "), 0, 0).mid(6);
}

class HideSensitiveTest : public ::testing::Test {
 protected:
  // Runs what is still queued while the preferences and the scan exist, so that it does not run
  // after they are gone or during the next test.
  void TearDown() override { QCoreApplication::processEvents(); }

  test::ScratchPreferences prefs;
  SlowScan slow;
};

using HideSensitiveModel = HideSensitiveTest;

TEST_F(HideSensitiveModel, BusyFromTheStartToTheEndOfTheRunAndOneUndoStep) {
  Editor editor(*prefs, plain(200, 100));
  editor.model.setReaders(readers(slow));
  QList<bool> busy;
  QObject::connect(&editor.model, &EditorModel::busyChanged, [&](bool b) { busy << b; });
  editor.model.hideSensitive();
  EXPECT_TRUE(editor.model.busy());
  EXPECT_EQ(slow.pending(), 1) << "started at once";
  slow.finish({address, iban});
  EXPECT_FALSE(editor.model.busy());
  // One signal at the start and one at the end: landing two marks must not switch the state more
  // than once.
  EXPECT_EQ(busy, (QList<bool>{true, false}));
  const auto marks = labelled(editor.model.document());
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].rect(), address.box);
  EXPECT_EQ(marks[1].rect(), iban.box);
  EXPECT_EQ(editor.item->document, editor.model.document()) << "the item follows the model";
  EXPECT_EQ(toastTitle(editor), QStringLiteral("Hid 2 items"));
  // One undo removes both marks, and nothing is left to undo, so they went in as a single step.
  editor.model.undo();
  EXPECT_TRUE(editor.model.document().annotations.empty());
  EXPECT_FALSE(editor.model.canUndo());
}

TEST_F(HideSensitiveModel, RunningAgainAddsNoSecondSet) {
  Editor editor(*prefs, plain(200, 100));
  editor.model.setReaders(readers(slow));
  editor.model.hideSensitive();
  slow.finish({address});
  const EditorDocument once = editor.model.document();
  // Compared after the second run: a step that changed nothing would leave the document equal but
  // still show here.
  const std::size_t steps = editor.model.undoStack().past.size();
  editor.model.hideSensitive();
  slow.finish({address});
  EXPECT_EQ(editor.model.document(), once);
  EXPECT_EQ(editor.model.undoStack().past.size(), steps) << "nothing new, no step";
  EXPECT_EQ(toastTitle(editor), QStringLiteral("Nothing sensitive found"));
  EXPECT_FALSE(editor.model.busy());
}

// Ending the first run must not clear the busy state while the second is pending. The second then
// finds its two places already marked, so there are 2 marks at the end and not 4.
TEST_F(HideSensitiveModel, TwoOverlappingRunsStayBusyUntilBothEndAndAddOneSet) {
  Editor editor(*prefs, plain(200, 100));
  editor.model.setReaders(readers(slow));
  editor.model.hideSensitive();
  editor.model.hideSensitive();
  ASSERT_EQ(slow.pending(), 2);
  slow.finish({address, iban});
  EXPECT_TRUE(editor.model.busy()) << "the second run still scans";
  slow.finish({address, iban});
  EXPECT_FALSE(editor.model.busy());
  EXPECT_EQ(labelled(editor.model.document()).size(), 2u);
  EXPECT_TRUE(idsUnique(editor.model.document()));
}

// The marks must be added to the document as it stands when the scan ends. Adding them to a copy
// from its start would lose a new mark or bring back a deleted or undone one.
TEST_F(HideSensitiveModel, EditsDuringTheScanKeepEveryRedactionOnceInOneUndoStep) {
  struct Case {
    const char* name;
    int marksBefore;
    // Runs while the scan is pending.
    std::function<void(Editor&)> edit;
    int marksAfterEdit;
  };
  const Case cases[] = {
      {"a mark added", 0,
       [](Editor& e) {
         e.add(Annotation::Kind::rectangle, {120, 10}, {180, 40});
       },
       1},
      {"two marks added to one", 1,
       [](Editor& e) {
         e.add(Annotation::Kind::rectangle, {120, 10}, {180, 40});
         e.add(Annotation::Kind::arrow, {10, 80}, {60, 90});
       },
       3},
      {"a mark deleted", 2,
       [](Editor& e) {
         e.model.setSelectedID(e.model.document().annotations.front().id);
         e.model.deleteSelection();
       },
       1},
      {"a mark undone", 1, [](Editor& e) { e.model.undo(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor editor(*prefs, plain(200, 100));
    editor.model.setReaders(readers(slow));
    for (int i = 0; i < c.marksBefore; ++i)
      editor.add(Annotation::Kind::ellipse, {150, 60 + 5.0 * i}, {190, 95});
    editor.model.hideSensitive();
    c.edit(editor);
    // Taken after the edit and before the scan ends: the state that a single undo must bring back
    // exactly.
    const EditorDocument edited = editor.model.document();
    ASSERT_EQ(int(edited.annotations.size()), c.marksAfterEdit);
    // Ends the scan on the edited document, so whatever follows has both the edit and the marks to
    // keep.
    slow.finish({address, iban});

    const EditorDocument& result = editor.model.document();
    EXPECT_TRUE(idsUnique(result));
    const auto marks = labelled(result);
    ASSERT_EQ(marks.size(), 2u) << "the toast counted two";
    EXPECT_EQ(toastTitle(editor), QStringLiteral("Hid 2 items"));
    EXPECT_EQ(marks[0].rect(), address.box);
    EXPECT_EQ(marks[1].rect(), iban.box);
    EXPECT_EQ(editor.item->document, result);
    editor.model.undo();
    EXPECT_EQ(editor.model.document(), edited) << "one undo takes exactly the redactions";
  }
}

TEST_F(HideSensitiveModel, RedactionsLandingMidDragAreAStepBeforeTheDrag) {
  Editor editor(*prefs, plain(200, 100));
  editor.model.setReaders(readers(slow));
  const Annotation box = editor.add(Annotation::Kind::rectangle, {120, 10}, {180, 40});
  const EditorDocument before = editor.model.document();
  editor.model.hideSensitive();
  // Opens the drag. The edits up to finishLiveChange make one undo step together.
  editor.model.beginLiveChange();
  Annotation moved = box;
  moved.start = {130, 20};
  EditorDocument dragged = editor.model.document();
  dragged.replace(moved);
  editor.model.liveEdit(dragged);
  slow.finish({address});
  ASSERT_EQ(labelled(editor.model.document()).size(), 1u);
  moved.start = {140, 30};
  // The document is read again because the redaction has landed since. Going on with the earlier
  // copy would drop the mark at the next edit.
  dragged = editor.model.document();
  dragged.replace(moved);
  editor.model.liveEdit(dragged);
  editor.model.finishLiveChange();
  EXPECT_EQ(labelled(editor.item->document).size(), 1u);

  // Takes back the drag alone: the box returns to its starting point (120, 10) and the redaction
  // stays. The second undo then removes the redaction, which shows that it was stored as the
  // earlier step.
  editor.model.undo();
  EXPECT_EQ(labelled(editor.model.document()).size(), 1u) << "undoing the drag keeps the redaction";
  EXPECT_EQ(editor.model.document().annotations.front(), box);
  editor.model.undo();
  EXPECT_EQ(editor.model.document(), before);
}

TEST_F(HideSensitiveModel, AModelGoneBeforeTheScanEndsLeavesTheRedactionsInTheItem) {
  // The notifier outlives the window, as the application's does.
  test::FakeNotifier notifier;
  const auto item = std::make_shared<CaptureItem>(CaptureKind::area, plain(200, 100), 1, std::nullopt,
                                                  QDateTime::currentDateTime());
  const auto settings = PreferenceViews::editor(*prefs);
  // Built by hand so that the test can destroy the model while the item and the notifier live on.
  auto model = std::make_unique<EditorModel>(item, *settings, notifier);
  model->setReaders(readers(slow));
  model->hideSensitive();
  // The scan is still pending here. Its end must not touch the destroyed model, and the marks go
  // straight to the shared item.
  model.reset();
  slow.finish({address});
  EXPECT_EQ(labelled(item->document).size(), 1u);
  EXPECT_EQ(notifier.calls(), QStringList{"toast Hid 1 items | E-mail | eye.slash.fill | 1.8"})
      << "what was hidden is still said";
}

// A capture with fine detail under the findings, so their pixelation shows in the file.
std::shared_ptr<CaptureItem> striped() {
  QImage image = plain(200, 100);
  QPainter painter(&image);
  // Stripes one pixel wide on every second column. Pixelation would leave a plain picture as it
  // was, and the redacted file could not be told from the original.
  for (int x = 0; x < image.width(); x += 2) painter.fillRect(x, 0, 1, image.height(), Qt::black);
  painter.end();
  return std::make_shared<CaptureItem>(CaptureKind::area, image, 1, std::nullopt,
                                       QDateTime::currentDateTime());
}

// The close updates note the number of redactions they see on the item, so the log shows the order
// of the steps and also that the marks were there in time. The helpers are built while the fixture
// still is, so their constructors just store a reference to it; Services also reads prefs, which
// the base class has ready by then.
class HideSensitiveClose : public HideSensitiveTest {
 protected:
  // Notes "<what> <number of redactions on the item>".
  void seen(const char* what, const CaptureItem& item) {
    // For example "history 2" when the history is updated on an item with two redactions.
    services.log << QStringLiteral("%1 %2").arg(what).arg(labelled(item.document).size());
  }
  // A window on a saved capture whose close updates note how many redactions they see.
  std::unique_ptr<EditorWindowController> openSaved() {
    prefs->setSaveFolderChosen(folder.path());
    auto window = std::make_unique<EditorWindowController>(striped(), services.services(), services, history,
                                                           thumbnails, services);
    window->model().setReaders(readers(slow));
    // Gives the capture a file before the redaction, still with the stripes, for the close to
    // rewrite. It adds no entry to the log.
    window->saveDocument();
    window->show();
    return window;
  }

  struct History : test::FakeHistorySink {
    explicit History(HideSensitiveClose& test) : test(test) {}
    void update(const Item& item) override { test.seen("history", *item); }
    HideSensitiveClose& test;
  } history{*this};
  struct Thumbnails : test::FakeThumbnailSink {
    explicit Thumbnails(HideSensitiveClose& test) : test(test) {}
    void refreshThumbnail(const Item& item) override { test.seen("thumbnail", *item); }
    HideSensitiveClose& test;
  } thumbnails{*this};

  // The saved file shows the redacted capture, not the stripes it hid.
  static void expectFileRedacted(const CaptureItem& item) {
    ASSERT_TRUE(item.savedURL);
    const QImage saved = QImage(*item.savedURL).convertToFormat(QImage::Format_RGB32);
    // The two checks belong together. The first alone would pass if neither the file nor the item
    // had been redacted; the second shows that the picture did change.
    EXPECT_EQ(saved, item.renderedPicture().convertToFormat(QImage::Format_RGB32));
    EXPECT_NE(saved, item.original.convertToFormat(QImage::Format_RGB32));
  }

  QTemporaryDir folder;
  // The close's resave notes how many redactions it sees.
  struct Services : EditorServices {
    explicit Services(HideSensitiveClose& test) : EditorServices(*test.prefs), test(test) {}
    Result<std::optional<QString>, ExportError> resave(const CaptureItem& item) override {
      // Notes the count first and then runs the real resave, so these tests can open the file and
      // look at its pixels.
      test.seen("resave", item);
      return Resave::resave(item);
    }
    HideSensitiveClose& test;
  } services{*this};
};

TEST_F(HideSensitiveClose, AClosingWindowWaitsForTheRedactionThenWritesIt) {
  const auto window = openSaved();
  window->setOnClose([&] { services.log << QStringLiteral("closed"); });
  window->model().hideSensitive();
  // Queued before close(), because close() blocks until the redaction exists. The timer fires
  // inside that wait; a finish() on the next line would never be reached.
  slow.finishSoon({address, iban});
  EXPECT_TRUE(window->close());
  // The toast comes first, so the marks had landed before the updates began, and the three updates
  // see both of them.
  EXPECT_EQ(services.log, (QStringList{"toast Hid 2 items|eye.slash.fill|1.8", "history 2", "thumbnail 2",
                                       "resave 2", "closed"}));
  EXPECT_FALSE(window->model().busy());
  expectFileRedacted(*window->item());
}

// Done while the scan runs: its copy, like the close sequence, shows the redactions.
using EditorToolbarDoneWhileHiding = HideSensitiveClose;

TEST_F(EditorToolbarDoneWhileHiding, CopiesAndClosesOnlyOnceTheRedactionExists) {
  prefs->setAfterCopy(true);
  // Puts the picture on the real clipboard, so it can be read back and compared below.
  services.realClipboard = true;
  const auto window = openSaved();
  window->model().hideSensitive();
  ASSERT_TRUE(window->model().busy());
  // Done stays available during a scan; the waiting is left to the click.
  EXPECT_TRUE(window->toolbar().doneButton()->isEnabled());
  slow.finishSoon({address, iban});
  window->toolbar().doneButton()->click();
  // The copy comes after the toast and before the close updates, so it too was made from the
  // redacted capture.
  EXPECT_EQ(services.log, (QStringList{"toast Hid 2 items|eye.slash.fill|1.8", "copy", "history 2",
                                       "thumbnail 2", "resave 2"}));
  const QImage copied = clipboardPicture().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(copied, window->item()->renderedPicture().convertToFormat(QImage::Format_RGB32));
  EXPECT_NE(copied, window->item()->original.convertToFormat(QImage::Format_RGB32)) << "the stripes show";
  expectFileRedacted(*window->item());
}

TEST_F(HideSensitiveClose, ASecondCloseDuringTheWaitRunsTheSequenceOnce) {
  const auto window = openSaved();
  window->model().hideSensitive();
  bool second = false;
  QTimer::singleShot(0, [&] {
    // Runs inside the wait of the first close. This second close has to return without waiting,
    // because the scan is told to end only on the following line.
    second = window->close();
    slow.finishSoon({address});
  });
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(second);
  // One set of updates for two closes, and they see the redaction that landed after the second.
  EXPECT_EQ(services.log,
            (QStringList{"toast Hid 1 items|eye.slash.fill|1.8", "history 1", "thumbnail 1", "resave 1"}));
  expectFileRedacted(*window->item());
}

TEST_F(HideSensitiveClose, QuittingWaitsForTheRedactionBeforeTheLoopEnds) {
  const auto window = openSaved();
  window->model().hideSensitive();
  bool quit = false;
  QTimer::singleShot(0, [&] {
    // Queued before the quit request, which has to wait for the scan and so would keep a later
    // line from running.
    slow.finishSoon({address, iban});
    quit = Quit::request();
    // Logged once the request has returned, so its place after the resave shows that the quit
    // waited for the whole close.
    services.log << QStringLiteral("quit");
  });
  // Ends the loop should the quit not.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  // Should nothing end the loop within 30 seconds, it ends with code 1, and the check for 0 below
  // fails instead of the test hanging.
  guard.start(30000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(quit);
  EXPECT_EQ(services.log, (QStringList{"toast Hid 2 items|eye.slash.fill|1.8", "history 2", "thumbnail 2",
                                       "resave 2", "quit"}));
  expectFileRedacted(*window->item());
}

// Hide Sensitive Data from a thumbnail while the capture's editor is open: the marks go
// through the editor, whose next change would otherwise write the item's document over them.
TEST_F(HideSensitiveTest, FromOutsideAnOpenEditorTheMarksOutliveItsNextEdit) {
  EditorServices services{*prefs};
  EditorController controller(services.services(), services, services.history, services.thumbnails, services);
  const auto item = std::make_shared<CaptureItem>(CaptureKind::area, plain(200, 100), 1, std::nullopt,
                                                  QDateTime::currentDateTime());
  controller.open(item);
  EditorModel& model = *controller.model(item->id);
  model.setReaders(readers(slow));
  std::optional<int> added;
  controller.hideSensitive(item).then([&](int count) { added = count; });
  // The pending run sits in the test's scanner, which was given to this editor's model alone, so
  // the request did go through the open editor.
  ASSERT_EQ(slow.pending(), 1) << "the editor's scan runs";
  EXPECT_TRUE(model.busy());
  slow.finish({address, iban});
  // An optional equals 2 only if it holds a value, so this also shows that the returned future has
  // finished.
  EXPECT_EQ(added, 2);
  EXPECT_EQ(labelled(model.document()).size(), 2u);
  // Filtered to the toasts, so other entries do not matter: the hiding must be announced once, not
  // by the editor and the controller both.
  EXPECT_EQ(services.log.filter(QStringLiteral("toast ")),
            QStringList{"toast Hid 2 items|eye.slash.fill|1.8"});

  // Starts from the model's document, as an edit in the window does. Had the marks been written to
  // the item alone, this change would overwrite them.
  EditorDocument edited = model.document();
  edited.annotations.push_back(model.newAnnotation(Annotation::Kind::rectangle, {120, 10}));
  model.change(std::move(edited));
  EXPECT_EQ(labelled(item->document).size(), 2u) << "the edit kept the redactions";
  EXPECT_EQ(item->document, model.document());
  controller.controllers().at(item->id)->close();
}

TEST(HideSensitiveController, GivesTheOpenEditorsModelByCaptureID) {
  test::ScratchPreferences prefs;
  EditorServices services{*prefs};
  EditorController controller(services.services(), services, services.history, services.thumbnails, services);
  const auto item = std::make_shared<CaptureItem>(CaptureKind::area, plain(40, 30), 1, std::nullopt,
                                                  QDateTime::currentDateTime());
  EXPECT_EQ(controller.model(item->id), nullptr);
  controller.open(item);
  ASSERT_NE(controller.model(item->id), nullptr);
  EXPECT_EQ(controller.model(item->id)->item(), item);
  // Closing takes the editor out of the controller's map, so the lookup gives null again and not a
  // pointer to a closed window's model.
  controller.controllers().at(item->id)->close();
  EXPECT_EQ(controller.model(item->id), nullptr);
}

}  // namespace
}  // namespace tovi
