// Pictures of real windows on the shared X server.
#include "Tovi/Snapshot/WindowSnapshots.h"

#include "Support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

// Saves pictures of live widgets into a temporary folder and checks the returned count, the file
// names, the pixels and the report. The fixture makes a new folder for each test, and path() and
// files() look into the same folder that the tests hand to WindowSnapshots. shown() gives out
// plain pointers while windows_ keeps ownership, so a window stays valid for save() until the
// fixture is destroyed.
class WindowSnapshotsOnX11 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // A window of one colour, shown and mapped.
  QWidget* shown(QSize size, Qt::GlobalColor colour) {
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(size);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->show();
    QElapsedTimer timer;
    timer.start();
    while (!window->isVisible() && timer.elapsed() < 10000) QCoreApplication::processEvents();
    windows_.push_back(std::move(window));
    return windows_.back().get();
  }
  QString path(const QString& name) const { return dir_.filePath(name); }
  QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir dir_;
  std::vector<std::unique_ptr<QWidget>> windows_;
};

TEST_F(WindowSnapshotsOnX11, AnEmptyListWritesNothingAndCountsNone) {
  WindowSnapshots shots(dir_.path());
  // An empty list still adds a line to lines(), so a call that found no windows leaves a trace.
  EXPECT_EQ(shots.save(QStringLiteral("X"), {}), 0);
  EXPECT_EQ(shots.lines(), QStringList{QStringLiteral("X: 0 window image(s)")});
  EXPECT_TRUE(files().isEmpty());
}

TEST_F(WindowSnapshotsOnX11, OneWindowIsNamedWithoutAPositionAndPicturedAtItsSize) {
  WindowSnapshots shots(dir_.path());
  QWidget* window = shown({120, 80}, Qt::red);
  EXPECT_EQ(shots.save(QStringLiteral("X"), {window}), 1);
  EXPECT_EQ(files(), QStringList{QStringLiteral("X.png")});
  const QImage image(path(QStringLiteral("X.png")));
  // The picture is in device pixels: at a ratio of 2 the window of 120 by 80 gives 240 by 160.
  EXPECT_EQ(image.size(), QSize(120, 80) * window->devicePixelRatio());
  EXPECT_EQ(image.pixelColor(60, 40), QColor(Qt::red));
  // PNG at two pixels a point: 144 dots per inch.
  EXPECT_EQ(image.dotsPerMeterX(), 5669);
  EXPECT_EQ(shots.lines(), QStringList{QStringLiteral("X: 1 window image(s)")});
}

TEST_F(WindowSnapshotsOnX11, PositionsCountTheWindowsLeftOut) {
  WindowSnapshots shots(dir_.path());
  QWidget* hidden = shown({50, 50}, Qt::blue);
  hidden->hide();
  // A window never shown has no native window and is left out too.
  auto neverShown = std::make_unique<QWidget>();
  // The hidden window takes position 1 and the null pointer position 4, so the green and yellow
  // windows are saved as X-2 and X-3. The braced list is evaluated from left to right, so green is
  // shown before yellow.
  EXPECT_EQ(shots.save(QStringLiteral("X"), {hidden, shown({60, 40}, Qt::green), shown({40, 60}, Qt::yellow), nullptr}),
            2);
  EXPECT_EQ(files(), (QStringList{QStringLiteral("X-2.png"), QStringLiteral("X-3.png")}));
  EXPECT_EQ(QImage(path(QStringLiteral("X-3.png"))).pixelColor(5, 5), QColor(Qt::yellow));
  EXPECT_EQ(shots.save(QStringLiteral("Y"), {neverShown.get()}), 0);
  // internalWinId() only reports, while winId() would create the native window; zero here proves
  // that save() did not create one either.
  EXPECT_EQ(neverShown->internalWinId(), 0u);
  EXPECT_EQ(shots.lines(), (QStringList{QStringLiteral("X: 2 window image(s)"), QStringLiteral("Y: 0 window image(s)")}));
}

TEST_F(WindowSnapshotsOnX11, AWindowWhosePictureCannotBeWrittenStillCounts) {
  // A file where the folder should be.
  QFile blocker(path(QStringLiteral("taken")));
  // Opening for writing creates the file, which then occupies the folder's name.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  WindowSnapshots shots(path(QStringLiteral("taken")));
  // The result counts windows pictured, not files written, so it is 1 though no PNG appears.
  EXPECT_EQ(shots.save(QStringLiteral("X"), {shown({30, 30}, Qt::red)}), 1);
  EXPECT_EQ(shots.lines(), QStringList{QStringLiteral("X: 1 window image(s)")});
  EXPECT_FALSE(shots.writeReport());
  EXPECT_EQ(files(), QStringList{QStringLiteral("taken")});
}

TEST_F(WindowSnapshotsOnX11, NotesAreLoggedAsTheyStandAndEveryReportLineEndsWithALineFeed) {
  WindowSnapshots shots(dir_.path());
  {
    test::LogCapture log;
    // The captured lines are static, so what earlier code logged is cleared first.
    test::LogCapture::lines().clear();
    // The %1 and %s would be changed or dropped if the note were ever used as a format string.
    shots.note(QStringLiteral("100% done %1 %s — ✓"));
    EXPECT_EQ(test::LogCapture::lines(), QStringList{QStringLiteral("Pictavo snapshot: 100% done %1 %s — ✓")});
  }
  shots.note(QStringLiteral("done"));
  ASSERT_TRUE(shots.writeReport());
  QFile report(path(QStringLiteral("report.txt")));
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  // Compared as bytes, so the UTF-8 encoding and the last line feed count too.
  EXPECT_EQ(report.readAll(), QStringLiteral("100% done %1 %s — ✓\ndone\n").toUtf8());
}

}  // namespace
}  // namespace tovi
