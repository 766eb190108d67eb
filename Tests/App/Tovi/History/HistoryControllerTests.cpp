// The history controller over a temporary folder with scratch preferences, a recogniser
// whose readings the tests answer by hand, and a fixed clock: the files on disk, the rows
// in the store and the notifications, as the rest of the application sees them.
#include "Tovi/History/HistoryController.h"

#include "Platform/TemporaryFolder.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Annotation/Annotation.h"

#include "Support/BusyPool.h"
#include "Support/ChildRun.h"
#include "Support/FileSizeLimit.h"
#include "Support/ScratchHistory.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPromise>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <qcoro/qcorofuture.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace tovi {
namespace {

using Item = std::shared_ptr<CaptureItem>;

// What the history tells the user, noted as "<title> / <detail>".
class Announcements : public Notifier {
 public:
  explicit Announcements(QStringList& said) : said_(said) {}
  void toast(const QString& title, const std::optional<QString>& detail, const QString&, double) override {
    said_ << title + " / " + detail.value_or(QString());
  }
  void dismiss(const QString& title) override { said_ << QStringLiteral("dismiss ") + title; }
  void report(const CaptureError& error) override { said_ << error.errorDescription(); }

 private:
  QStringList& said_;
};

const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC);

// A picture with something on it in every corner, so that a crop or a wrong scale shows.
QImage picture(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.fillRect(0, 0, width / 2, height / 2, QColor(200, 40, 40));
  p.fillRect(width / 2, height / 2, width / 2, height / 2, QColor(40, 40, 200));
  return image;
}

Item still(int width = 1200, int height = 600, double scale = 2, QDateTime created = kNow) {
  return std::make_shared<CaptureItem>(CaptureKind::area, picture(width, height), scale,
                                       QStringLiteral("Notes"), created);
}

bool samePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return false;
  return true;
}

// The longer side of the picture in a file.
int longerSide(const QString& path) {
  const QImage image(path);
  return std::max(image.width(), image.height());
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's number on its file system; 0 when it cannot be read.
ino_t inode(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

bool write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The time zone of the process, for the span of one test.
class LocalTimeZone {
 public:
  explicit LocalTimeZone(const char* zone) : before_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    ::tzset();
  }
  ~LocalTimeZone() {
    qputenv("TZ", before_);
    ::tzset();
  }

 private:
  QByteArray before_;
};

class HistoryControllerTest : public ::testing::Test {
 protected:
  // One reading of a picture's text, answered by the test; its picture is made only when
  // the test asks for it, as a reader makes it when the reading starts.
  struct Reading {
    HistoryController::PictureSource picture;
    std::shared_ptr<QPromise<QString>> answer;
  };

  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  void TearDown() override {
    // Readings left unanswered come back empty, so no coroutine waits past the test.
    for (std::size_t i = 0; i < readings.size(); ++i) answer(i, QString());
    settle();
    controller.reset();
  }

  QString folder() const { return dir.filePath(QStringLiteral("History")); }

  // The controller, made on first use so that a test can prepare its folder first.
  HistoryController& history() {
    if (!controller) {
      HistoryController::Services s;
      s.historyDays = [this] { return prefs->historyDays(); };
      s.recognize = [this](HistoryController::PictureSource picture) -> QCoro::Task<QString> {
        auto answer = std::make_shared<QPromise<QString>>();
        answer->start();
        QFuture<QString> text = answer->future();
        readings.push_back({std::move(picture), answer});
        co_return co_await text;
      };
      s.now = [] { return kNow; };
      s.log = [this](const QString& line) { logged << line; };
      controller = std::make_unique<HistoryController>(folder(), std::move(s), announcements);
      QObject::connect(controller.get(), &HistoryController::changed, controller.get(), [this] {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        ++changes;
      });
    }
    return *controller;
  }

  void answer(std::size_t index, const QString& text) {
    const auto& promise = readings.at(index).answer;
    if (promise->future().isFinished()) return;
    promise->addResult(text);
    promise->finish();
  }

  // Lets everything asked of the history so far finish and be said: the store's steps run
  // in order, and each round lets one more step of an operation that takes several (read
  // the row, then write it) run. No operation takes more than two; readings still wait
  // for their answer.
  void settle() {
    if (controller) test::settle(*controller);
  }

  // settle(), then how many notifications came so far.
  int settled() {
    settle();
    return changes;
  }

  std::optional<HistoryItem> row(const QString& id) {
    const auto found = history().store()->item(id).result();
    EXPECT_TRUE(found);
    return found ? found.value() : std::nullopt;
  }
  qint64 rowCount() { return history().store()->count().result().value(); }
  std::vector<HistoryItem> search(const QString& text) {
    return history().store()->items(text, HistoryStore::Filter::all, 100).result().value();
  }

  QString path(const QString& name) const { return QDir(folder()).filePath(name); }
  QStringList filesIn(const QString& month) const {
    return QDir(path(month)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  // A file outside the history, such as a recording's temporary file.
  QString source(const QString& name, const QByteArray& bytes) const {
    const QString file = dir.filePath(name);
    EXPECT_TRUE(write(file, bytes));
    return file;
  }

  QTemporaryDir dir;
  test::ScratchPreferences prefs;
  std::unique_ptr<HistoryController> controller;
  std::vector<Reading> readings;
  QStringList logged;
  QStringList announced;
  Announcements announcements{announced};
  int changes = 0;
};

TEST_F(HistoryControllerTest, AStillIsFiledFromItsOriginalThenItsTextIsRead) {
  const Item item = still();
  history().add(item);
  ASSERT_TRUE(item->historyID);
  const QString id = *item->historyID;
  EXPECT_EQ(id, id.toUpper());
  EXPECT_FALSE(QUuid::fromString(id).isNull());

  ASSERT_EQ(settled(), 1);
  EXPECT_EQ(filesIn(QStringLiteral("2026-03")), (QStringList{id + "-thumb.jpg", id + ".png"}));
  const QImage png(path("2026-03/" + id + ".png"));
  EXPECT_TRUE(samePixels(png, item->original));
  // 72 dots per inch per point: 144 at scale 2.
  EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 144, 0.5);
  const QImage thumbnail(path("2026-03/" + id + "-thumb.jpg"));
  EXPECT_EQ(thumbnail.size(), QSize(520, 260));

  const std::optional<HistoryItem> filed = row(id);
  ASSERT_TRUE(filed);
  EXPECT_EQ(*filed, (HistoryItem{id, kNow, CaptureKind::area, "2026-03/" + id + ".png",
                                 "2026-03/" + id + "-thumb.jpg", 1200, 600, 2, QStringLiteral("Notes"),
                                 QString(), QFileInfo(path("2026-03/" + id + ".png")).size(), 0}));

  ASSERT_EQ(readings.size(), 1u);
  EXPECT_TRUE(samePixels(readings[0].picture().convertToFormat(item->original.format()), item->original));
  answer(0, QStringLiteral("Quarterly figures\nTotal 42"));
  ASSERT_EQ(settled(), 2);
  EXPECT_EQ(row(id)->text, QStringLiteral("Quarterly figures\nTotal 42"));
  EXPECT_EQ(search(QStringLiteral("figures")).size(), 1u);
  settle();
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// A scrolling capture's page: its thumbnail is its top at the page's width, readable in a
// cell, not the whole page shrunk to a sliver; a picture no taller than a cell is whole.
TEST_F(HistoryControllerTest, ATallPageIsThumbnailedByItsTopPart) {
  struct Case {
    QSize page;
    QSize thumbnail;
  };
  for (const Case c : {Case{{350, 33050}, {350, 233}}, Case{{1200, 9000}, {520, 347}},
                       Case{{600, 1201}, {520, 347}}, Case{{600, 1200}, {260, 520}}, Case{{900, 600}, {520, 347}}}) {
    SCOPED_TRACE(c.page.height());
    // Red on top, blue below the part a cell shows.
    QImage page(c.page, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::blue);
    QPainter(&page).fillRect(0, 0, page.width(), std::min(page.height(), page.width() * 2 / 3), Qt::red);
    const Item item = std::make_shared<CaptureItem>(CaptureKind::scrolling, page, 1, std::nullopt, kNow);
    history().add(item);
    settle();
    const QImage thumbnail(path("2026-03/" + *item->historyID + "-thumb.jpg"));
    EXPECT_EQ(thumbnail.size(), c.thumbnail);
    EXPECT_GT(qRed(thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() / 6)), 200);
    EXPECT_LT(qBlue(thumbnail.pixel(thumbnail.width() / 2, thumbnail.height() / 6)), 60);
    EXPECT_EQ(row(*item->historyID)->pixelHeight, c.page.height()) << "the row keeps the page's size";
  }
}

TEST_F(HistoryControllerTest, AnAnnotatedStillIsFiledAsRenderedWithTheSizeOfItsOriginal) {
  const Item item = still();
  item->document.crop = Rect(400, 200, 400, 300);
  item->document.annotations.push_back(Annotation(QUuid::createUuid(), Annotation::Kind::rectangle,
                                                  Point(420, 220), Point(520, 280), {}, RGBA::Green(), 4,
                                                  true, QString(), 0, 0));
  history().add(item);
  const QString id = *item->historyID;
  ASSERT_EQ(settled(), 1);

  const QImage png(path("2026-03/" + id + ".png"));
  ASSERT_EQ(png.size(), QSize(400, 300));
  // The filled box, drawn where it was put (the crop moved the origin to 400, 200) over
  // the red quarter.
  const QColor mark = png.pixelColor(70, 50);
  EXPECT_TRUE(mark.green() > 150 && mark.red() < 100) << mark.name().toStdString();
  // The cropped original around it: the red top-left quarter, white, the blue bottom-right.
  EXPECT_EQ(png.pixelColor(180, 90), QColor(200, 40, 40));
  EXPECT_EQ(png.pixelColor(300, 50), QColor(Qt::white));
  EXPECT_EQ(png.pixelColor(300, 200), QColor(40, 40, 200));
  EXPECT_EQ(QImage(path("2026-03/" + id + "-thumb.jpg")).size(), QSize(400, 300));

  EXPECT_EQ(row(id)->pixelWidth, 1200);
  EXPECT_EQ(row(id)->pixelHeight, 600);
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(readings[0].picture().size(), QSize(400, 300));
}

TEST_F(HistoryControllerTest, ARecordingIsFiledWithItsSizeAndDurationSharingItsBytes) {
  const QByteArray movie(300'000, 'm');
  // A 1920 x 1080 recording's poster is made smaller: the row keeps the recording's size.
  const auto item =
      std::make_shared<CaptureItem>(CaptureKind::recording, picture(1280, 720), 2, std::nullopt, kNow);
  item->videoURL = source(QStringLiteral("Pictavo-Recording-1.mp4"), movie);
  // Made private, as the recording's file is.
  ASSERT_TRUE(QFile::setPermissions(*item->videoURL, QFile::ReadOwner | QFile::WriteOwner));
  item->videoSize = QSize(1920, 1080);
  item->duration = 4.5;
  history().add(item);
  const QString id = *item->historyID;
  settle();

  EXPECT_EQ(filesIn(QStringLiteral("2026-03")), (QStringList{id + "-thumb.jpg", id + ".mp4"}));
  EXPECT_EQ(contents(path("2026-03/" + id + ".mp4")), movie);
  // On one file system the recording is on disk once.
  EXPECT_EQ(inode(path("2026-03/" + id + ".mp4")), inode(*item->videoURL));
  EXPECT_EQ(longerSide(path("2026-03/" + id + "-thumb.jpg")), 520);
  EXPECT_EQ(changes, 1) << "a recording is not read";
  EXPECT_TRUE(readings.empty());
  const HistoryItem filed = *row(id);
  EXPECT_EQ(filed.kind, CaptureKind::recording);
  EXPECT_EQ(filed.fileName, "2026-03/" + id + ".mp4");
  EXPECT_EQ(filed.bytes, 300'000);
  EXPECT_EQ(filed.pixelWidth, 1920);
  EXPECT_EQ(filed.pixelHeight, 1080);
  EXPECT_EQ(filed.duration, 4.5);
  EXPECT_EQ(filed.appName, QString());
  EXPECT_EQ(filed.text, QString());
}

// A recording made in the temporary folder is there once delivered no more: the item
// names its files in the history, which hold its bytes (the same file where it can).
TEST_F(HistoryControllerTest, ARecordingLeavesTheTemporaryFolderOnceFiled) {
  const Result<QString, std::error_code> temporary = TemporaryFolder::forFiles();
  ASSERT_TRUE(temporary) << temporary.error().message();
  const QString stem = QDir(temporary.value())
                           .filePath(QStringLiteral("Pictavo-Recording-") +
                                     QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  const struct {
    const char* name;
    CaptureKind kind;
    bool video, gif;
    QStringList filed;  // after the id
  } cases[] = {
      {"a recording", CaptureKind::recording, true, false, {"-thumb.jpg", ".mp4"}},
      {"a GIF recording", CaptureKind::gif, true, true, {"-thumb.jpg", ".gif", ".mp4"}},
      {"a GIF alone", CaptureKind::gif, false, true, {"-thumb.jpg", ".gif"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto item = std::make_shared<CaptureItem>(c.kind, picture(640, 360), 1, std::nullopt, kNow);
    const QByteArray movie(7000, 'm');
    const QByteArray gif = QByteArray("GIF89a") + QByteArray(3000, 'g');
    if (c.video) {
      item->videoURL = stem + QStringLiteral(".mp4");
      ASSERT_TRUE(write(*item->videoURL, movie));
    }
    if (c.gif) {
      item->gifURL = stem + QStringLiteral(".gif");
      ASSERT_TRUE(write(*item->gifURL, gif));
    }
    const std::optional<QString> madeVideo = item->videoURL;
    const std::optional<QString> madeGIF = item->gifURL;
    history().add(item);
    const QString id = *item->historyID;
    settle();

    QStringList expected;
    for (const QString& end : c.filed) expected << id + end;
    EXPECT_EQ(filesIn(QStringLiteral("2026-03")).filter(id), expected);
    if (madeVideo) {
      EXPECT_FALSE(QFileInfo::exists(*madeVideo));
      EXPECT_EQ(item->videoURL, path("2026-03/" + id + ".mp4"));
      EXPECT_EQ(contents(*item->videoURL), movie);
    }
    if (madeGIF) {
      EXPECT_FALSE(QFileInfo::exists(*madeGIF));
      EXPECT_EQ(item->gifURL, path("2026-03/" + id + ".gif"));
      EXPECT_EQ(contents(*item->gifURL), gif);
    }
    EXPECT_EQ(row(id)->bytes, c.gif ? gif.size() : movie.size());
  }
}

TEST_F(HistoryControllerTest, AGifKeepsItsSourceVideoBesideItAndReopensWithBoth) {
  const struct {
    const char* name;
    bool withVideo;
  } cases[] = {{"with its source video", true}, {"without one", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto item = std::make_shared<CaptureItem>(CaptureKind::gif, picture(640, 360), 2,
                                                    QStringLiteral("Browser"), kNow);
    item->gifURL = source(QStringLiteral("clip.gif"), QByteArray("GIF89a") + QByteArray(5000, 'g'));
    if (c.withVideo) item->videoURL = source(QStringLiteral("clip.mp4"), QByteArray(9000, 'v'));
    item->duration = 2.5;
    history().add(item);
    const QString id = *item->historyID;
    const QString month = QStringLiteral("2026-03/");
    settle();

    const QStringList expected = c.withVideo ? QStringList{id + "-thumb.jpg", id + ".gif", id + ".mp4"}
                                             : QStringList{id + "-thumb.jpg", id + ".gif"};
    EXPECT_EQ(filesIn(QStringLiteral("2026-03")).filter(id), expected);
    if (c.withVideo) {
      EXPECT_EQ(contents(path(month + id + ".mp4")), QByteArray(9000, 'v'));
    }
    const HistoryItem filed = *row(id);
    EXPECT_EQ(filed.fileName, month + id + ".gif");
    EXPECT_EQ(filed.bytes, 5006);

    const Item reopened = history().captureItem(filed);
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened->id, item->id);
    EXPECT_EQ(reopened->historyID, id);
    EXPECT_EQ(reopened->kind, CaptureKind::gif);
    EXPECT_EQ(reopened->gifURL, path(month + id + ".gif"));
    EXPECT_EQ(reopened->videoURL,
              c.withVideo ? std::optional<QString>(path(month + id + ".mp4")) : std::nullopt);
    EXPECT_EQ(reopened->duration, 2.5);
    EXPECT_EQ(reopened->pixelScale, 1);
    EXPECT_EQ(reopened->original.width(), 520) << "the thumbnail stands for the video";
    EXPECT_EQ(reopened->appName, QStringLiteral("Browser"));
  }
}

TEST_F(HistoryControllerTest, AStillReopensFromItsFileAndNotOnceTheFileIsGone) {
  const auto item =
      std::make_shared<CaptureItem>(CaptureKind::window, picture(300, 200), 2, std::nullopt, kNow);
  history().add(item);
  const auto recording =
      std::make_shared<CaptureItem>(CaptureKind::recording, picture(64, 36), 1, std::nullopt, kNow);
  recording->videoURL = source(QStringLiteral("movie.mp4"), QByteArray(100, 'm'));
  history().add(recording);
  settle();

  const HistoryItem filed = *row(*item->historyID);
  const Item reopened = history().captureItem(filed);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->kind, CaptureKind::window);
  EXPECT_TRUE(samePixels(reopened->original, item->original));
  EXPECT_EQ(reopened->pixelScale, 2);
  EXPECT_EQ(reopened->created, kNow);
  // An empty application name stays an empty name.
  EXPECT_EQ(reopened->appName, QString());
  EXPECT_TRUE(reopened->document.isEmpty());
  EXPECT_EQ(reopened->document.pixelScale, 2);
  EXPECT_FALSE(reopened->isVideo());
  EXPECT_FALSE(reopened->savedURL);
  EXPECT_FALSE(reopened->smartTitle);

  const HistoryItem movie = *row(*recording->historyID);
  ASSERT_TRUE(history().captureItem(movie));
  EXPECT_EQ(history().captureItem(movie)->videoURL, path(movie.fileName));

  for (const HistoryItem& gone : {filed, movie}) {
    ASSERT_TRUE(QFile::remove(path(gone.fileName)));
    EXPECT_FALSE(history().captureItem(gone)) << gone.fileName.toStdString();
  }
}

TEST_F(HistoryControllerTest, ATitleThatCameBeforeTheTextStaysInFrontOfItAndOfLaterText) {
  const Item item = still();
  history().add(item);
  const QString id = *item->historyID;
  ASSERT_EQ(settled(), 1);
  // As smart naming hands it over: on the capture first, then to the history.
  item->smartTitle = QStringLiteral("Quarterly report");
  history().addTitle(item, *item->smartTitle);
  ASSERT_EQ(settled(), 2);
  EXPECT_EQ(row(id)->text, QStringLiteral("Quarterly report"));

  answer(0, QStringLiteral("Revenue\nTotal 42"));
  ASSERT_EQ(settled(), 3);
  EXPECT_EQ(row(id)->text, QStringLiteral("Quarterly report\nRevenue\nTotal 42"));

  history().update(item);
  ASSERT_EQ(settled(), 4);
  ASSERT_EQ(readings.size(), 2u);
  answer(1, QStringLiteral("Revenue\nTotal 43"));
  ASSERT_EQ(settled(), 5);
  EXPECT_EQ(row(id)->text, QStringLiteral("Quarterly report\nRevenue\nTotal 43"));
}

// Captures taken faster than their text is read (a burst, on a busy machine) wait for
// their readings without their pixels: a reading reads the filed file when it starts, and
// keeps the capture's smart title, not the capture.
TEST_F(HistoryControllerTest, AStillWaitingForItsReadingKeepsNeitherTheCaptureNorItsPixels) {
  Item item = still(300, 200, 2);
  const QImage expected = item->original.copy();
  history().add(item);
  const QString id = *item->historyID;
  ASSERT_EQ(settled(), 1);
  ASSERT_EQ(readings.size(), 1u);
  item->smartTitle = QStringLiteral("Quarterly report");
  history().addTitle(item, *item->smartTitle);
  ASSERT_EQ(settled(), 2);

  const std::weak_ptr<CaptureItem> capture = item;
  item.reset();
  EXPECT_TRUE(capture.expired()) << "the waiting reading keeps the capture";
  EXPECT_TRUE(samePixels(readings[0].picture().convertToFormat(expected.format()), expected));
  answer(0, QStringLiteral("Revenue\nTotal 42"));
  ASSERT_EQ(settled(), 3);
  EXPECT_EQ(row(id)->text, QStringLiteral("Quarterly report\nRevenue\nTotal 42"));
}

TEST_F(HistoryControllerTest, TextHiddenByARedactionLeavesTheRowAndTheIndex) {
  const Item item = still();
  history().add(item);
  const QString id = *item->historyID;
  ASSERT_EQ(settled(), 1);
  answer(0, QStringLiteral("jane.doe@example.org\nInvoice 2026-118"));
  ASSERT_EQ(settled(), 2);
  ASSERT_EQ(search(QStringLiteral("jane.doe@example.org")).size(), 1u);

  // "Hide Sensitive Data" pixelates the address, and the history files the capture again.
  item->document.annotations.push_back(Annotation(QUuid::createUuid(), Annotation::Kind::pixelate,
                                                  Point(0, 0), Point(600, 40), {}, RGBA::Red(), 0, false,
                                                  QString(), 0, 0, QStringLiteral("Email")));
  history().update(item);
  ASSERT_EQ(settled(), 3);
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_NE(readings[1].picture(), item->original) << "the redacted picture is read";
  answer(1, QStringLiteral("Invoice 2026-118"));
  ASSERT_EQ(settled(), 4);

  EXPECT_EQ(row(id)->text, QStringLiteral("Invoice 2026-118"));
  for (const char* query : {"jane.doe@example.org", "jane", "example.org"})
    EXPECT_TRUE(search(QString::fromUtf8(query)).empty()) << query;
  EXPECT_EQ(search(QStringLiteral("Invoice")).size(), 1u);
}

TEST_F(HistoryControllerTest, AnUpdateBeforeTheFirstRowIsStoredWins) {
  const Item item = still();
  history().add(item);
  item->document.crop = Rect(0, 0, 600, 300);
  history().update(item);
  const QString id = *item->historyID;
  ASSERT_EQ(settled(), 2);
  ASSERT_EQ(readings.size(), 2u);
  // The reading of the first picture ends last, and is not the one that counts.
  answer(1, QStringLiteral("after the edit"));
  ASSERT_EQ(settled(), 3);
  answer(0, QStringLiteral("before the edit"));
  settle();
  EXPECT_EQ(row(id)->text, QStringLiteral("after the edit"));
  EXPECT_EQ(rowCount(), 1);
  EXPECT_EQ(QImage(path("2026-03/" + id + ".png")).size(), QSize(600, 300));
  EXPECT_EQ(QImage(path("2026-03/" + id + "-thumb.jpg")).size(), QSize(520, 260));
}

TEST_F(HistoryControllerTest, ACaptureFiledAgainUnderItsIdReplacesItsRow) {
  const Item first = still(1200, 600);
  history().add(first);
  const Item again = still(800, 500, 1, kNow.addSecs(60));
  again->historyID = first->historyID;
  history().add(again);
  settle();
  EXPECT_EQ(again->historyID, first->historyID);
  EXPECT_EQ(rowCount(), 1);
  const HistoryItem filed = *row(*first->historyID);
  EXPECT_EQ(QSize(int(filed.pixelWidth), int(filed.pixelHeight)), QSize(800, 500));
  EXPECT_EQ(filed.created, kNow.addSecs(60));
  EXPECT_EQ(QImage(path(filed.fileName)).size(), QSize(800, 500));
}

TEST_F(HistoryControllerTest, TheLastMinuteOfTheYearIsFiledInItsDecember) {
  // West of Greenwich, where that minute is already the next year in UTC.
  const LocalTimeZone newYork("America/New_York");
  const QDateTime lastMinute(QDate(2025, 12, 31), QTime(23, 59), Qt::LocalTime);
  ASSERT_EQ(lastMinute.toUTC().date(), QDate(2026, 1, 1));
  EXPECT_EQ(HistoryController::monthFolder(lastMinute), QStringLiteral("2025-12"));
  EXPECT_EQ(HistoryController::monthFolder(lastMinute.addSecs(60)), QStringLiteral("2026-01"));
  EXPECT_EQ(HistoryController::monthFolder(QDateTime(QDate(987, 3, 1), QTime(12, 0), Qt::LocalTime)),
            QStringLiteral("0987-03"));

  const Item item = still(40, 30, 1, lastMinute);
  history().add(item);
  settle();
  EXPECT_EQ(filesIn(QStringLiteral("2025-12")).size(), 2);
  EXPECT_TRUE(row(*item->historyID)->fileName.startsWith(QStringLiteral("2025-12/")));
}

TEST_F(HistoryControllerTest, RetentionDeletesWhatIsNoLongerKeptAndSaysSoOnce) {
  const struct {
    qint64 days;
    int kept;
    bool off;
  } cases[] = {{30, 1, false}, {0, 2, false}, {-1, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    history().deleteAll();
    prefs->setHistoryDays(30);
    const Item old = still(40, 30, 1, kNow.addDays(-31));
    const Item recent = still(40, 30, 1, kNow.addDays(-29));
    history().add(old);
    history().add(recent);
    settle();
    ASSERT_EQ(rowCount(), 2);
    const int before = changes;

    prefs->setHistoryDays(c.days);
    history().purge();
    settle();
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(rowCount(), c.kept);
    EXPECT_EQ(QFileInfo::exists(path("2026-02/" + *old->historyID + ".png")), c.kept == 2);
    EXPECT_EQ(QFileInfo::exists(path("2026-02/" + *recent->historyID + ".png")), c.kept >= 1);
    if (c.off) {
      // And while it is off, nothing is filed.
      const Item ignored = still();
      history().add(ignored);
      EXPECT_FALSE(ignored->historyID);
      EXPECT_TRUE(filesIn(QStringLiteral("2026-03")).isEmpty());
      settle();
      EXPECT_EQ(rowCount(), 0);
    }
  }
}

// What is on the captures is the user's own: every file the history writes (a still, its
// rewrite after an edit, a GIF with its source video, a trim) is readable by its owner
// alone, in folders only he can enter, whatever the umask.
TEST_F(HistoryControllerTest, EveryFileFiledIsItsOwnersAlone) {
  const mode_t umask = ::umask(022);
  const Item shot = still();
  history().add(shot);
  settle();
  shot->document.crop = Rect(0, 0, 100, 100);
  history().update(shot);
  const auto gif = std::make_shared<CaptureItem>(CaptureKind::gif, picture(320, 180), 1, std::nullopt, kNow);
  gif->gifURL = source(QStringLiteral("clip.gif"), QByteArray(4000, 'g'));
  gif->videoURL = source(QStringLiteral("clip.mp4"), QByteArray(8000, 'v'));
  history().add(gif);
  settle();
  gif->gifURL = source(QStringLiteral("trimmed.gif"), QByteArray(1500, 'G'));
  gif->videoURL = source(QStringLiteral("trimmed.mp4"), QByteArray(3000, 't'));
  history().replaceVideo(gif);
  settle();
  ::umask(umask);

  EXPECT_EQ(filesIn(QStringLiteral("2026-03")).size(), 5);
  QDirIterator files(folder(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  QStringList open;
  while (files.hasNext()) {
    const QFileInfo entry(files.next());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    if (entry.permissions() & others) open << entry.filePath();
  }
  EXPECT_TRUE(open.isEmpty()) << open.join('\n').toStdString();
  EXPECT_EQ(QFileInfo(folder()).permissions() & (QFile::ReadOther | QFile::ExeOther), QFile::Permissions());
}

TEST_F(HistoryControllerTest, ATrimmedVideoReplacesTheFiledOneOnlyWhenItIsCopiedWhole) {
  const auto item = std::make_shared<CaptureItem>(CaptureKind::gif, picture(320, 180), 1, std::nullopt, kNow);
  item->gifURL = source(QStringLiteral("clip.gif"), QByteArray(4000, 'g'));
  item->videoURL = source(QStringLiteral("clip.mp4"), QByteArray(8000, 'v'));
  item->duration = 6;
  history().add(item);
  settle();
  const HistoryItem filed = *row(*item->historyID);
  const QString gif = path(filed.fileName);
  const QString twin = path(QStringLiteral("2026-03/") + *item->historyID + ".mp4");

  // The trimmed GIF cannot be read: a folder stands where it should be.
  item->gifURL = dir.filePath(QStringLiteral("trimmed.gif"));
  ASSERT_TRUE(QDir().mkpath(*item->gifURL));
  item->videoURL = source(QStringLiteral("trimmed.mp4"), QByteArray(3000, 't'));
  item->duration = 2;
  history().replaceVideo(item);
  settle();
  EXPECT_EQ(contents(gif), QByteArray(4000, 'g'));
  EXPECT_EQ(contents(twin), QByteArray(8000, 'v'));
  EXPECT_EQ(*row(filed.id), filed);
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Pictavo history: "))) << logged[0].toStdString();
  EXPECT_EQ(filesIn(QStringLiteral("2026-03")).size(), 3) << "no temporary file is left";

  item->gifURL = source(QStringLiteral("trimmed-2.gif"), QByteArray(1500, 'G'));
  const int before = changes;
  history().replaceVideo(item);
  settle();
  EXPECT_EQ(changes, before + 1);
  EXPECT_EQ(contents(gif), QByteArray(1500, 'G'));
  EXPECT_EQ(contents(twin), QByteArray(3000, 't'));
  HistoryItem trimmed = filed;
  trimmed.duration = 2;
  trimmed.bytes = 1500;
  EXPECT_EQ(*row(filed.id), trimmed);
}

TEST_F(HistoryControllerTest, FilesThatCannotBeWrittenLeaveNoRowAndTheCaptureAsItWas) {
  const struct {
    const char* what;
    std::function<Item()> prepare;
  } cases[] = {
      {"a file where the month folder should be",
       [&] {
         EXPECT_TRUE(QDir().mkpath(folder()));
         EXPECT_TRUE(write(path(QStringLiteral("2026-03")), "not a folder"));
         return still();
       }},
      {"a recording whose video cannot be read",
       [&] {
         const auto item =
             std::make_shared<CaptureItem>(CaptureKind::recording, picture(64, 36), 1, std::nullopt, kNow);
         item->videoURL = dir.filePath(QStringLiteral("vanished.mp4"));
         return item;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    logged.clear();
    const Item item = c.prepare();
    item->savedURL = QStringLiteral("/somewhere/Shot.png");
    history().add(item);
    settle();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(rowCount(), 0);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Pictavo history: "))) << logged[0].toStdString();
    EXPECT_EQ(item->savedURL, QStringLiteral("/somewhere/Shot.png"));
    EXPECT_TRUE(item->document.isEmpty());
  }
}

TEST_F(HistoryControllerTest, AFullDiskWhileThePictureIsWrittenLeavesNoRow) {
  if (!test::inChild()) return test::runInChild({}, {});
  history();
  const Item item = still(1200, 600);
  {
    // The month folder is made and the picture begun before the disk is full; the
    // picture is written on a worker thread, while the limit holds.
    const test::FileSizeLimit fullDisk(16);
    history().add(item);
    settle();
  }
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(rowCount(), 0);
  EXPECT_TRUE(filesIn(QStringLiteral("2026-03")).isEmpty())
      << filesIn(QStringLiteral("2026-03")).join(' ').toStdString();
  ASSERT_EQ(logged.size(), 1);
  EXPECT_EQ(logged[0], QStringLiteral("Pictavo history: File too large"));
  EXPECT_TRUE(readings.empty());
}

// Captures not filed because the disk is full are said once, naming the history's folder;
// once one is filed again, the next failure is said again. A failure the user cannot
// mend (a capture whose file is gone) is only logged.
TEST_F(HistoryControllerTest, ADiskTooFullToFileIsSaidOnce) {
  if (!test::inChild()) return test::runInChild({}, {});
  history();
  const QString said = QStringLiteral("Captures are not kept in the history / ") + folder() +
                       QStringLiteral(": File too large.");
  const auto fileWhileFull = [&] {
    const test::FileSizeLimit fullDisk(16);
    history().add(still(1200, 600));
    settle();
  };
  fileWhileFull();
  fileWhileFull();
  EXPECT_EQ(announced, QStringList{said});
  const auto gone =
      std::make_shared<CaptureItem>(CaptureKind::recording, picture(64, 36), 1, std::nullopt, kNow);
  gone->videoURL = dir.filePath(QStringLiteral("vanished.mp4"));
  history().add(gone);
  history().add(still());
  // Its row is stored before the disk is full again.
  settle();
  EXPECT_EQ(rowCount(), 1);
  EXPECT_EQ(announced, QStringList{said});
  fileWhileFull();
  EXPECT_EQ(announced, (QStringList{said, said}));
}

TEST_F(HistoryControllerTest, AHistoryThatCannotOpenFilesNothingAndSaysNothingChanged) {
  ASSERT_TRUE(write(folder(), "a file where the history should be"));
  const Item item = still();
  EXPECT_EQ(history().store(), nullptr);
  ASSERT_EQ(logged.size(), 1);
  EXPECT_TRUE(logged[0].startsWith(QStringLiteral("Pictavo history: "))) << logged[0].toStdString();

  history().add(item);
  EXPECT_FALSE(item->historyID);
  item->historyID = QStringLiteral("A");
  item->smartTitle = QStringLiteral("Title");
  history().update(item);
  history().replaceVideo(item);
  history().addTitle(item, *item->smartTitle);
  history().deleteItem(QStringLiteral("A"));
  history().deleteAll();
  history().purge();
  EXPECT_FALSE(history().captureItem(HistoryItem{
      QStringLiteral("A"), kNow, CaptureKind::area, "a.png", "a-thumb.jpg", 1, 1, 1, {}, {}, 0, 0}));
  QCoreApplication::processEvents();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(contents(folder()), "a file where the history should be");
}

// The history of a run before this one: two stills and a recording filed, their text read,
// the controller gone (the database closed). Gives the ids.
QStringList fileEarlierRun(const QString& folder, test::ScratchPreferences& prefs, const QString& video) {
  QStringList ids;
  const std::unique_ptr<HistoryController> earlier = test::scratchHistory(folder, *prefs);
  for (const Item& item : {still(400, 300, 1), still(200, 100, 1)}) {
    earlier->add(item);
    ids << *item->historyID;
  }
  const auto recording =
      std::make_shared<CaptureItem>(CaptureKind::recording, picture(320, 180), 1, std::nullopt, kNow);
  recording->videoURL = video;
  earlier->add(recording);
  ids << *recording->historyID;
  test::settle(*earlier);
  return ids;
}

QStringList corruptCopies(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("history.sqlite.corrupt-*")}, QDir::Files, QDir::Name);
}

TEST_F(HistoryControllerTest, ADamagedDatabaseIsSetAsideAndItsRowsAreRebuiltFromTheMonthFolders) {
  const struct {
    const char* damage;
    std::function<QByteArray(const QByteArray&)> damaged;
    bool setAside;
  } cases[] = {
      // An empty file is an empty database: nothing to set aside, the files are filed again.
      {"truncated", [](const QByteArray&) { return QByteArray(); }, false},
      {"cut in half", [](const QByteArray& bytes) { return bytes.left(bytes.size() / 2); }, true},
      {"random bytes",
       [](const QByteArray& bytes) {
         QByteArray noise(bytes.size(), Qt::Uninitialized);
         std::srand(7);
         for (char& c : noise) c = char(std::rand());
         return noise;
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    QDir(folder()).removeRecursively();
    controller.reset();
    readings.clear();
    const QStringList ids =
        fileEarlierRun(folder(), prefs, source(QStringLiteral("earlier.mp4"), QByteArray(5000, 'm')));
    const QString database = path(QStringLiteral("history.sqlite"));
    const QByteArray before = contents(database);
    ASSERT_GT(before.size(), 0);
    ASSERT_FALSE(QFileInfo::exists(database + "-wal")) << "the earlier run left its log";
    ASSERT_TRUE(write(database, c.damaged(before)));

    QStringList announced;
    Announcements announcements{announced};
    {
      HistoryController::Services s;
      s.historyDays = [this] { return prefs->historyDays(); };
      s.recognize = [](HistoryController::PictureSource) -> QCoro::Task<QString> {
        co_return QStringLiteral("read again");
      };
      s.now = [] { return kNow; };
      s.log = [](const QString&) {};
      controller = std::make_unique<HistoryController>(folder(), std::move(s), announcements);
    }
    ASSERT_NE(controller->store(), nullptr);
    // Every capture on disk is listed again, each with its file, its thumbnail and its
    // picture's size; the stills' text is read again.
    ASSERT_TRUE(test::waitUntil([&] {
      settle();
      return rowCount() == 3 && row(ids[0])->text == u"read again" && row(ids[1])->text == u"read again";
    }));
    const std::optional<HistoryItem> first = row(ids[0]);
    EXPECT_EQ(first->kind, CaptureKind::area);
    EXPECT_EQ(first->fileName, QStringLiteral("2026-03/") + ids[0] + ".png");
    EXPECT_EQ(first->thumbnailName, QStringLiteral("2026-03/") + ids[0] + "-thumb.jpg");
    EXPECT_EQ(QSize(int(first->pixelWidth), int(first->pixelHeight)), QSize(400, 300));
    EXPECT_EQ(first->bytes, QFileInfo(path(first->fileName)).size());
    EXPECT_EQ(row(ids[2])->kind, CaptureKind::recording);
    EXPECT_EQ(search(QStringLiteral("again")).size(), 2u);

    // The damaged file is kept, and said once.
    const QStringList kept = corruptCopies(folder());
    if (c.setAside) {
      ASSERT_EQ(kept.size(), 1);
      EXPECT_EQ(contents(path(kept.front())), c.damaged(before));
      ASSERT_EQ(announced.size(), 1);
      EXPECT_TRUE(announced.front().contains(kept.front())) << announced.front().toStdString();
    } else {
      EXPECT_TRUE(kept.isEmpty());
      EXPECT_TRUE(announced.isEmpty());
    }
    // New captures are filed.
    history().add(still(40, 30, 1));
    settle();
    EXPECT_EQ(rowCount(), 4);
    QFile::remove(path(kept.value(0)));
  }
}

TEST_F(HistoryControllerTest, ADatabaseDamagedAgainIsSetAsideBesideTheEarlierOne) {
  for (int run = 0; run < 2; ++run) {
    controller.reset();
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(write(path(QStringLiteral("history.sqlite")), QByteArray(8192, char(0x5A + run))));
    history();
    ASSERT_NE(controller->store(), nullptr);
  }
  const QStringList kept = corruptCopies(folder());
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(contents(path(kept[0])), QByteArray(8192, char(0x5A)));
  EXPECT_EQ(contents(path(kept[1])), QByteArray(8192, char(0x5B)));
}

TEST_F(HistoryControllerTest, ARowWhoseFileIsGoneIsDroppedAtThePurgeAndAFileWithNoRowIsAdopted) {
  const QStringList ids =
      fileEarlierRun(folder(), prefs, source(QStringLiteral("earlier.mp4"), QByteArray(5000, 'm')));
  ASSERT_TRUE(QFile::remove(path(QStringLiteral("2026-03/") + ids[0] + ".png")));
  // A picture that reached the folder when its row did not (no thumbnail either).
  const QString orphan = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
  ASSERT_TRUE(picture(64, 48).save(path(QStringLiteral("2026-03/") + orphan + ".png")));
  // Not ours: not filed.
  ASSERT_TRUE(picture(64, 48).save(path(QStringLiteral("2026-03/holiday.png"))));

  history();
  ASSERT_TRUE(test::waitUntil([&] {
    settle();
    return rowCount() == 4;
  }));
  EXPECT_EQ(row(orphan)->fileName, QStringLiteral("2026-03/") + orphan + ".png");
  EXPECT_EQ(QImage(path(row(orphan)->thumbnailName)).size(), QSize(64, 48));

  prefs->setHistoryDays(0);
  history().purge();
  settle();
  EXPECT_EQ(rowCount(), 3);
  EXPECT_FALSE(row(ids[0]));
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("2026-03/") + ids[0] + "-thumb.jpg")));
  EXPECT_TRUE(row(ids[1]));
}

// A picture whose PNG takes a while to encode: noise does not compress.
QImage noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  quint32 seed = 12345;
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) line[x] = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
  }
  return image;
}

// The ids of the stored rows, in the order of their dates.
QStringList storedIDs(HistoryStore& store) {
  QStringList ids;
  const auto rows = store.items(QString(), HistoryStore::Filter::all, 100).result();
  if (rows)
    for (const HistoryItem& row : rows.value()) ids.prepend(row.id);
  return ids;
}

// While the files of a capture are still being written, the GUI thread goes on: add()
// returns before anything is on disk, the next capture is taken and filed after it, and
// what is asked meanwhile of a capture being filed (an edit, a title, a trim, a delete)
// waits for its filing instead of finding no row or being undone by it.
TEST_F(HistoryControllerTest, FilingRunsOffTheGUIThreadInOrderAndWhatIsAskedMeanwhileWaitsForIt) {
  history();
  settle();
  QStringList seen;  // the rows there at each notification
  QObject::connect(controller.get(), &HistoryController::changed, controller.get(),
                   [&] { seen << storedIDs(*controller->store()).join(' '); });

  const Result<QString, std::error_code> temporary = TemporaryFolder::forFiles();
  ASSERT_TRUE(temporary) << temporary.error().message();
  const QString stem = QDir(temporary.value())
                           .filePath(QStringLiteral("Pictavo-Recording-") +
                                     QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());

  // Slow to encode first, quick after it; dated in the order they were taken.
  const Item large =
      std::make_shared<CaptureItem>(CaptureKind::screen, noise(2400, 1600), 1, std::nullopt, kNow);
  const Item small = still(120, 60, 1, kNow.addSecs(1));
  const Item titled = still(90, 60, 1, kNow.addSecs(2));
  const Item deleted = still(80, 60, 1, kNow.addSecs(3));
  const auto movie = std::make_shared<CaptureItem>(CaptureKind::recording, picture(64, 36), 1, std::nullopt,
                                                   kNow.addSecs(4));
  movie->videoURL = stem + QStringLiteral(".mp4");
  ASSERT_TRUE(write(*movie->videoURL, QByteArray(6000, 'm')));
  movie->duration = 6;
  const QString trimmed = stem + QStringLiteral("-trimmed.mp4");
  ASSERT_TRUE(write(trimmed, QByteArray(2000, 't')));
  {
    test::BusyPool busy;
    ASSERT_TRUE(busy.held());
    for (const Item& item : {large, small, titled, deleted, movie}) history().add(item);
    // Each has its id at once, and nothing of them is written yet.
    for (const Item& item : {large, small, titled, deleted, movie}) ASSERT_TRUE(item->historyID);
    EXPECT_TRUE(filesIn(QStringLiteral("2026-03")).isEmpty()) << filesIn("2026-03").join(' ').toStdString();
    EXPECT_EQ(movie->videoURL, stem + QStringLiteral(".mp4"));
    EXPECT_EQ(changes, 0);

    // What is asked next comes before any filing has reported back: that needs the GUI
    // thread's events. (Rendering the edit uses the pool too.)
    busy.release();
    large->document.crop = Rect(0, 0, 300, 200);
    history().update(large);
    titled->smartTitle = QStringLiteral("Meeting notes");
    history().addTitle(titled, *titled->smartTitle);
    history().deleteItem(*deleted->historyID);
    // Trimmed while it is filed: the item keeps the trimmed file, which replaces the filed one.
    movie->videoURL = trimmed;
    movie->duration = 2;
    history().replaceVideo(movie);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(rowCount(), 0);
  }
  settle();
  for (std::size_t i = 0; i < readings.size(); ++i) answer(i, QString());
  settle();

  const QString large_ = *large->historyID, small_ = *small->historyID, titled_ = *titled->historyID,
                deleted_ = *deleted->historyID, movie_ = *movie->historyID;
  // The rows arrive one after the other in the order the captures were taken: no row is
  // ever there before the row of a capture taken earlier (the large one is the slowest).
  ASSERT_FALSE(seen.isEmpty());
  const QStringList order{large_, small_, titled_, movie_};
  for (const QString& snapshot : seen) {
    QStringList present = snapshot.split(' ', Qt::SkipEmptyParts);
    present.removeAll(deleted_);
    EXPECT_EQ(present, order.mid(0, present.size())) << snapshot.toStdString();
  }
  EXPECT_EQ(storedIDs(*history().store()), (QStringList{large_, small_, titled_, movie_}));

  // The edit made while it was filed is what the history holds; the row keeps the size
  // of the capture as taken.
  EXPECT_EQ(QImage(path("2026-03/" + large_ + ".png")).size(), QSize(300, 200));
  EXPECT_EQ(QImage(path("2026-03/" + large_ + "-thumb.jpg")).size(), QSize(300, 200));
  EXPECT_EQ(row(large_)->pixelWidth, 2400);
  EXPECT_EQ(QImage(path("2026-03/" + small_ + ".png")).size(), QSize(120, 60));
  EXPECT_EQ(row(titled_)->text, QStringLiteral("Meeting notes"));
  EXPECT_FALSE(row(deleted_));
  EXPECT_TRUE(filesIn(QStringLiteral("2026-03")).filter(deleted_).isEmpty());
  EXPECT_EQ(movie->videoURL, trimmed);
  EXPECT_EQ(contents(trimmed), QByteArray(2000, 't'));
  EXPECT_EQ(contents(path("2026-03/" + movie_ + ".mp4")), QByteArray(2000, 't'));
  EXPECT_EQ(row(movie_)->duration, 2);
  EXPECT_EQ(row(movie_)->bytes, 2000);
  EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
  QFile::remove(trimmed);
}

// At quit the application waits for settled(): captures whose files are still being
// written then are all in the history the next run opens.
TEST_F(HistoryControllerTest, CapturesStillBeingFiledAtQuitAreAllThereAtTheNextStart) {
  history();
  settle();
  QStringList ids;
  {
    test::BusyPool busy;
    ASSERT_TRUE(busy.held());
    for (int i = 0; i < 3; ++i) {
      const Item item = still(200 + i, 100, 1, kNow.addSecs(i));
      history().add(item);
      ids << *item->historyID;
    }
    const Item edited = still(64, 48, 1, kNow.addSecs(3));
    history().add(edited);
    ids << *edited->historyID;
    auto early = history().settled();
    EXPECT_FALSE(early.isReady());
    // Rendering the edit uses the pool too; no filing has reported back before the GUI
    // thread's events run.
    busy.release();
    edited->document.crop = Rect(0, 0, 32, 24);
    history().update(edited);
    auto quitting = history().settled();
    ASSERT_TRUE(test::waitUntil([&] { return quitting.isReady(); }));
  }
  for (std::size_t i = 0; i < readings.size(); ++i) answer(i, QString());
  controller.reset();

  auto reopened = HistoryStore::open(folder());
  ASSERT_TRUE(reopened);
  EXPECT_EQ(storedIDs(*reopened.value()), ids);
  for (const QString& id : ids) {
    EXPECT_TRUE(QFileInfo::exists(path("2026-03/" + id + ".png"))) << id.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path("2026-03/" + id + "-thumb.jpg"))) << id.toStdString();
  }
  EXPECT_EQ(QImage(path("2026-03/" + ids[3] + ".png")).size(), QSize(32, 24));
}

// A capture a save encoded already is filed with the save's PNG, byte for byte: the
// picture is not encoded twice.
TEST_F(HistoryControllerTest, AStillTheSaveEncodedIsFiledWithTheSavesBytes) {
  const Item item = still(300, 200, 2);
  const auto saved = item->encoded(ImageFormat::png);
  ASSERT_TRUE(saved.hasValue());
  history().add(item);
  ASSERT_EQ(settled(), 1);
  const QString id = *item->historyID;
  EXPECT_EQ(contents(path("2026-03/" + id + ".png")), saved.value());
  EXPECT_EQ(QImage(path("2026-03/" + id + "-thumb.jpg")).size(), QSize(300, 200));
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_TRUE(samePixels(readings[0].picture().convertToFormat(item->original.format()), item->original));
}

TEST(HistoryControllerFolder, TheHistoryLivesInTheApplicationsDataFolder) {
  EXPECT_EQ(HistoryController::standardFolder(), qEnvironmentVariable("XDG_DATA_HOME") + "/Pictavo/History");
}

}  // namespace
}  // namespace tovi
