// A new user's first capture, taken as they would take it: the built application on an
// empty home, its default area hot key and a drag over a window that shows a word. The
// history then holds the capture's picture and thumbnail in the month's folder, and its
// row holds the word, read off the picture; the history window finds it by that word.
#include "Support/PictavoProcess.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"
#include "ToviKit/Text/TextRecognizer.h"

#include <QDateTime>
#include <QFile>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace tovi {
namespace {

struct Row {
  QString id;
  double created = 0;
  QString file;
  QString thumb;
  QString text;
};

QString column(sqlite3_stmt* statement, int index) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, index)));
}

// The history's rows, read with SQLite's own library as any other program would read them;
// none while the database is not there.
std::vector<Row> rowsOf(const QString& database) {
  std::vector<Row> rows;
  if (!QFile::exists(database)) return rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, created, file, thumb, text FROM captures", -1, &statement,
                           nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        rows.push_back({column(statement, 0), sqlite3_column_double(statement, 1), column(statement, 2),
                        column(statement, 3), column(statement, 4)});
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

// A new user's first capture with the built application: a window showing "PELICAN",
// the default area hot key and a drag over the word, until its row holds the word read off
// the picture. The application goes on running.
class FirstCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    // Above the windows the application opens at its first start (onboarding).
    word.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    QFont font = word.font();
    font.setPixelSize(110);
    font.setBold(true);
    word.setFont(font);
    word.setAlignment(Qt::AlignCenter);
    word.setStyleSheet(QStringLiteral("background: white; color: black;"));
    word.setGeometry(120, 160, 760, 240);
    word.show();
    ASSERT_TRUE(test::waitUntil([&] { return word.windowHandle() && word.windowHandle()->isExposed(); }));

    home.start(pictavo, {});
    ASSERT_TRUE(pictavo.waitForStarted());
    const test::RawClient client;
    // Capture Area's keys for someone who has not chosen yet: the standard ⇧⌘4.
    ASSERT_TRUE(client.openOverlay(pictavo.processId(), XK_4, {XK_Control_L, XK_Shift_L}))
        << "the overlay never opened";
    from = word.mapToGlobal(QPoint(30, 40));
    to = word.mapToGlobal(QPoint(word.width() - 30, word.height() - 40));
    test::drag(from, to);

    const bool read = test::waitUntil([&] {
      rows = rowsOf(history() + QStringLiteral("/history.sqlite"));
      return rows.size() == 1 && rows.front().text.contains(QStringLiteral("PELICAN"));
    });
    ASSERT_TRUE(read) << (rows.empty() ? std::string("no row") : rows.front().text.toStdString());
  }

  void TearDown() override {
    pictavo.kill();
    pictavo.waitForFinished();
  }

  QString history() const { return home.filePath(QStringLiteral(".local/share/Pictavo/History")); }

  const test::NewUserHome home;
  QLabel word{QStringLiteral("PELICAN")};
  QProcess pictavo;
  QPoint from;
  QPoint to;
  std::vector<Row> rows;
};

using HistoryControllerEndToEnd = FirstCapture;

TEST_F(HistoryControllerEndToEnd, ANewUsersFirstCaptureIsFiledAndFoundByTheWordOnIt) {
  const QString history = this->history();
  const Row& row = rows.front();
  const QString month =
      QDateTime::fromMSecsSinceEpoch(qint64(row.created * 1000)).toString(QStringLiteral("yyyy-MM"));
  EXPECT_EQ(row.file, month + QLatin1Char('/') + row.id + QStringLiteral(".png"));
  EXPECT_EQ(row.thumb, month + QLatin1Char('/') + row.id + QStringLiteral("-thumb.jpg"));
  const QImage picture(history + QLatin1Char('/') + row.file);
  EXPECT_EQ(picture.size(), QSize(to.x() - from.x(), to.y() - from.y()));
  const QImage thumbnail(history + QLatin1Char('/') + row.thumb);
  ASSERT_FALSE(thumbnail.isNull());
  EXPECT_EQ(std::max(thumbnail.width(), thumbnail.height()), 520);
}


// Whether a pixel is the highlight of a search word: yellow at 45 % over the window.
bool highlighted(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 180 && qBlue(pixel) < 170; }

using HistoryViewEndToEnd = FirstCapture;

TEST_F(HistoryViewEndToEnd, TheHistoryKeysAndAWordOnTheCaptureFindIt) {
  // The history's keys for someone who has not chosen yet: ⌃⌥⇧H.
  test::typeKey(XK_h, {XK_Control_L, XK_Alt_L, XK_Shift_L});
  QString window;
  ASSERT_TRUE(test::waitUntil([&] {
    const QStringList found = test::windowsTitled(QStringLiteral("History"));
    window = found.size() == 1 ? found.front() : QString();
    return !window.isEmpty();
  }));
  word.hide();
  test::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  // The search field has the focus as the window shows.
  test::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("pelican")});

  QImage shown;
  const bool marked = test::waitUntil([&] {
    shown = QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (highlighted(shown.pixel(x, y))) return true;
    return false;
  });
  ASSERT_TRUE(marked) << "no highlighted excerpt";

  // What the user reads: one capture, its excerpt with the word, and the summary, read
  // on its own at the header's right end (small grey text reads better enlarged).
  auto readOff = [](const QImage& image) {
    const auto read = TextRecognizer::recognizeSynchronously(
        image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), false, {}, false);
    return read ? read->text() : QString();
  };
  const QString summary = readOff(shown.copy(shown.width() * 3 / 4, 0, shown.width() / 4, 52));
  // The reading may lose the narrow space after the digit.
  EXPECT_TRUE(summary.simplified().remove(QLatin1Char(' ')).startsWith(QStringLiteral("1items")))
      << summary.toStdString();
  const QString text = readOff(shown);
  EXPECT_TRUE(text.contains(QStringLiteral("PELICAN"))) << text.toStdString();
}

}  // namespace
}  // namespace tovi
