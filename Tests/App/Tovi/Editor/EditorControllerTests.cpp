// The table of open editors: one window per capture, gone when it closes, and the edits
// reaching the saved file when the application quits with an editor open.
#include "Tovi/Editor/EditorController.h"

#include "EditorTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/Exporter.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/Quit.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/PreferenceViews.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace tovi {
namespace {

std::shared_ptr<CaptureItem> capture() {
  return std::make_shared<CaptureItem>(CaptureKind::area, plain(120, 80, Qt::white), 1, std::nullopt,
                                       QDateTime::currentDateTime());
}

// A filled red box over the capture's middle, in one undo step.
void mark(EditorModel& model) { addBox(model, {40, 20}, {80, 60}, RGBA::Red()); }

// Deletes the windows their close let go of.
void deleteClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class EditorControllerTest : public ::testing::Test {
 protected:
  test::ScratchPreferences prefs;
  EditorServices services{*prefs};
  EditorController editors{services.services(), services, services.history, services.thumbnails, services};
};

TEST_F(EditorControllerTest, OneWindowPerCaptureKeepingItsUndoHistory) {
  const auto item = capture();
  editors.open(item);
  ASSERT_EQ(editors.controllers().size(), 1u);
  const QPointer<EditorWindowController> window = editors.controllers().at(item->id);
  EXPECT_TRUE(window->isVisible());
  mark(window->model());

  editors.open(item);
  EXPECT_EQ(editors.controllers().size(), 1u);
  EXPECT_EQ(editors.controllers().at(item->id), window);
  EXPECT_TRUE(window->model().canUndo());

  // Another capture has a window of its own.
  const auto other = capture();
  editors.open(other);
  EXPECT_EQ(editors.controllers().size(), 2u);
  editors.controllers().at(other->id)->close();
  EXPECT_EQ(editors.controllers().size(), 1u);
}

TEST_F(EditorControllerTest, ReopeningAfterTheCloseShowsTheEditsWithNothingToUndo) {
  const auto item = capture();
  editors.open(item);
  QPointer<EditorWindowController> window = editors.controllers().at(item->id);
  mark(window->model());
  ASSERT_TRUE(window->close());
  EXPECT_TRUE(editors.controllers().empty());
  deleteClosed();
  EXPECT_TRUE(window.isNull());
  EXPECT_EQ(services.log, (QStringList{"history update", "thumbnail refreshed", "resave"}));

  editors.open(item);
  window = editors.controllers().at(item->id);
  EXPECT_EQ(window->model().document().annotations.size(), 1u);
  EXPECT_FALSE(window->model().canUndo());
}

// Quitting closes every window through its close sequence, so the marks of an open editor
// reach the file the capture was saved to.
TEST_F(EditorControllerTest, QuittingWritesTheOpenEditorsMarksIntoTheSavedFile) {
  QTemporaryDir folder;
  prefs->setSaveFolderChosen(folder.path());
  const auto item = capture();
  const auto saved = Exporter::save(item, std::nullopt, std::nullopt, nullptr, PreferenceViews::save(*prefs));
  ASSERT_TRUE(saved);
  const QPoint middle(60, 40);
  ASSERT_EQ(QImage(saved.value()).pixel(middle), qRgb(255, 255, 255));

  editors.open(item);
  mark(editors.controllers().at(item->id)->model());
  QTimer::singleShot(0, [] { Quit::request(); });
  // Ends the loop should the quit not.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0);

  EXPECT_TRUE(editors.controllers().empty());
  EXPECT_EQ(QImage(saved.value()).pixel(middle), RGBA::Red().qColor().rgb());
}

}  // namespace
}  // namespace tovi
