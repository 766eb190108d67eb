// The picture under a shown thumbnail: what it draws, the press that turns into a drag of
// the capture's file, the end of that drag, and the double click that opens the capture.
// Drags run Qt's real drag loop on the X server; with no drop target there, each is
// cancelled from inside the loop.
#include "Tovi/QuickAccess/DragSourceView.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/QuickAccess/QuickAccessController.h"
#include "Tovi/QuickAccess/QuickAccessSettings.h"
#include "Tovi/QuickAccess/ThumbnailPanel.h"
#include "Tovi/QuickAccess/ThumbnailView.h"

#include "Support/FakeApplicationWindows.h"
#include "Support/FakeCaptureActions.h"
#include "Support/FakeHistorySink.h"
#include "Support/FakeRecordingResults.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "ThumbnailTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace tovi {
namespace {

using Item = std::shared_ptr<CaptureItem>;

const QPointF kPress(60, 50);

class DragSourceViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    controller = std::make_unique<QuickAccessController>(*settings, test::loggingServices(*settings, log),
                                                         actions, notifier, history, recordings, windows);
  }
  void TearDown() override {
    controller.reset();
    EXPECT_TRUE(test::thumbnailsGone());
  }

  DragSourceView& show(const Item& item) {
    controller->show(item);
    panel = controller->panels().back();
    return *panel->view()->dragSource();
  }
  bool isOpen() const { return controller->panels().size() == 1; }

  // The first button's event of `type` at `at` (view points, fractions kept).
  static void send(DragSourceView& view, QEvent::Type type, QPointF at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const QPointF inWindow = at + QPointF(view.mapTo(view.window(), QPoint()));
    QMouseEvent event(type, at, inWindow, view.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
  }

  // Moves the pressed pointer to `at`; the files of the drags it started, each cancelled.
  QStringList moveTo(DragSourceView& view, QPointF at) {
    QStringList dragged;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
      if (auto* drag = view.findChild<QDrag*>()) {
        for (const QUrl& url : drag->mimeData()->urls()) dragged << url.toLocalFile();
        QDrag::cancel();
      }
    });
    cancel.start(10);
    send(view, QEvent::MouseMove, at);
    return dragged;
  }

  QTemporaryDir dir;
  test::ScratchPreferences prefs;
  std::unique_ptr<QuickAccessSettings> settings = PreferenceViews::quickAccess(*prefs);
  QStringList log;
  // The editor opening says whether it found the thumbnail still open; a drag's file is
  // written for real, with the test's save settings.
  struct Actions : test::FakeCaptureActions {
    explicit Actions(DragSourceViewTest& test) : FakeCaptureActions(&test.log), test(test) {}
    void openEditor(const Item&) override {
      test.log << (test.isOpen() ? "editor over the open thumbnail" : "editor");
    }
    Result<QString, ExportError> exportFile(const CaptureItem& item) override {
      FakeCaptureActions::exportFile(item);
      return item.exportFile(PreferenceViews::save(*test.prefs), std::nullopt);
    }
    DragSourceViewTest& test;
  } actions{*this};
  // The result window opening says so too.
  struct Recordings : test::FakeRecordingResults {
    explicit Recordings(DragSourceViewTest& test) : test(test) {}
    void open(const Item&) override {
      test.log << (test.isOpen() ? "result window over the open thumbnail" : "result window");
    }
    DragSourceViewTest& test;
  } recordings{*this};
  test::LoggingNotifier notifier{log};
  test::FakeHistorySink history{&log};
  test::FakeApplicationWindows windows{&log};
  std::unique_ptr<QuickAccessController> controller;
  ThumbnailPanel* panel = nullptr;
};

TEST_F(DragSourceViewTest, APressTurnsIntoADragPastThreePointsAndExportsOnce) {
  DragSourceView& view = show(test::still(400, 300));
  send(view, QEvent::MouseButtonPress, kPress);
  // A trembling click: 3 pt exactly, and just under it across.
  EXPECT_TRUE(moveTo(view, kPress + QPointF(3, 0)).isEmpty());
  EXPECT_TRUE(moveTo(view, kPress + QPointF(2.12, 2.12)).isEmpty());
  EXPECT_TRUE(moveTo(view, kPress + QPointF(0, -3)).isEmpty());
  EXPECT_FALSE(log.contains(QStringLiteral("export"))) << "exported before the pointer left the threshold";

  const QStringList dragged = moveTo(view, kPress + QPointF(3.1, 0));
  ASSERT_EQ(dragged.size(), 1) << "no drag at 3.1 pt";
  EXPECT_TRUE(QFile::exists(dragged.front()));
  EXPECT_TRUE(dragged.front().endsWith(QStringLiteral(".png"))) << dragged.front().toStdString();
  EXPECT_EQ(log.count(QStringLiteral("export")), 1);
  // Cancelled: the thumbnail stays, and the press is spent.
  EXPECT_TRUE(isOpen());
  EXPECT_TRUE(moveTo(view, kPress + QPointF(40, 0)).isEmpty());
  EXPECT_EQ(log.count(QStringLiteral("export")), 1);
}

TEST_F(DragSourceViewTest, ARecordingDragsItsOwnMovie) {
  const QString movie = dir.filePath(QStringLiteral("movie.mp4"));
  QFile file(movie);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  DragSourceView& view = show(test::recording(5, movie));
  send(view, QEvent::MouseButtonPress, kPress);
  EXPECT_EQ(moveTo(view, kPress + QPointF(10, 10)), QStringList{movie});
}

TEST_F(DragSourceViewTest, AnExportThatFailsStartsNoDragAndKeepsThePress) {
  // A recording whose movie was deleted.
  const QString movie = dir.filePath(QStringLiteral("gone.mp4"));
  DragSourceView& view = show(test::recording(5, movie));
  send(view, QEvent::MouseButtonPress, kPress);
  EXPECT_TRUE(moveTo(view, kPress + QPointF(10, 0)).isEmpty());
  EXPECT_TRUE(isOpen());
  // The press is still pending: once the file is there, the next move drags it.
  QFile file(movie);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(moveTo(view, kPress + QPointF(20, 0)), QStringList{movie});
}

TEST_F(DragSourceViewTest, AnUnwritableTemporaryFolderStartsNoDrag) {
  // A file where the temporary folder should be.
  const QString notAFolder = dir.filePath(QStringLiteral("tmp"));
  QFile file(notAFolder);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QByteArray previous = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(notAFolder));
  DragSourceView& view = show(test::still(400, 300));
  send(view, QEvent::MouseButtonPress, kPress);
  const QStringList dragged = moveTo(view, kPress + QPointF(10, 0));
  qputenv("TMPDIR", previous);
  EXPECT_TRUE(dragged.isEmpty());
  EXPECT_EQ(log.count(QStringLiteral("export")), 1);
  EXPECT_TRUE(isOpen());
}

TEST_F(DragSourceViewTest, AnAcceptedDropClosesTheThumbnailACancelledOneKeepsIt) {
  struct Case {
    Qt::DropAction action;
    bool staysOpen;
  };
  for (const Case c : {Case{Qt::IgnoreAction, true}, Case{Qt::CopyAction, false}, Case{Qt::MoveAction, false}}) {
    SCOPED_TRACE(int(c.action));
    show(test::still(400, 300)).dragEnded(c.action);
    EXPECT_EQ(isOpen(), c.staysOpen);
    controller->closeAll();
  }
}

TEST_F(DragSourceViewTest, ADoubleClickClosesTheThumbnailThenOpensTheCapture) {
  struct Case {
    const char* name;
    Item item;
    const char* opens;
  };
  const std::vector<Case> cases{
      {"still", test::still(400, 300), "editor"},
      {"recording", test::recording(5, dir.filePath(QStringLiteral("m.mp4"))), "result window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    DragSourceView& view = show(c.item);
    send(view, QEvent::MouseButtonPress, kPress);
    send(view, QEvent::MouseButtonRelease, kPress);
    send(view, QEvent::MouseButtonDblClick, kPress);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(log, QStringList{QString::fromLatin1(c.opens)});
  }
}

TEST_F(DragSourceViewTest, AVeryWidePictureCoversTheThumbnailWithoutStretching) {
  // 20000 x 400 pixels of blue with a 400 x 400 green square in the middle.
  QImage wide(20000, 400, QImage::Format_ARGB32_Premultiplied);
  wide.fill(Qt::blue);
  QPainter(&wide).fillRect(9800, 0, 400, 400, Qt::green);
  const Item item = std::make_shared<CaptureItem>(CaptureKind::area, wide, 1, std::nullopt,
                                                  QDateTime::currentDateTime());
  DragSourceView& view = show(item);
  ASSERT_EQ(panel->size(), QSize(240, 110));
  const QImage drawn = view.grab().toImage();
  // Covered to every edge; the square keeps its shape: 110 x 110 in the middle.
  for (const QPoint at : {QPoint(0, 0), QPoint(239, 0), QPoint(0, 109), QPoint(239, 109), QPoint(60, 55)})
    EXPECT_EQ(drawn.pixelColor(at), QColor(Qt::blue)) << at.x() << "," << at.y();
  for (const QPoint at : {QPoint(70, 2), QPoint(120, 55), QPoint(170, 107)})
    EXPECT_EQ(drawn.pixelColor(at), QColor(Qt::green)) << at.x() << "," << at.y();
}

}  // namespace
}  // namespace tovi
