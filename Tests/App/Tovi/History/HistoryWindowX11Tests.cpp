// The history window as a new user meets it: the built application on a home of its own,
// opened with the history keys, moved, closed with the window manager's key and opened again.
#include "Support/PictavoProcess.h"
#include "Support/X11Helpers.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <X11/keysym.h>

namespace tovi {
namespace {

const QString title = QStringLiteral("History");

QString onlyWindowTitled(const QString& name) {
  const QStringList found = test::windowsTitled(name);
  return found.size() == 1 ? found.front() : QString();
}

// "Position: 10,20 (screen: 0)" and "Geometry: 980x680" of xdotool, as one rectangle.
QRect geometry(const QString& window) {
  const QString text = test::xdotool({QStringLiteral("getwindowgeometry"), window});
  const QRegularExpressionMatch position = QRegularExpression(QStringLiteral(R"(Position: (-?\d+),(-?\d+))")).match(text);
  const QRegularExpressionMatch size = QRegularExpression(QStringLiteral(R"(Geometry: (\d+)x(\d+))")).match(text);
  if (!position.hasMatch() || !size.hasMatch()) return {};
  return {position.captured(1).toInt(), position.captured(2).toInt(), size.captured(1).toInt(),
          size.captured(2).toInt()};
}

QString activeWindow() { return test::xdotool({QStringLiteral("getactivewindow")}).trimmed(); }

void pressHistoryKeys() { test::typeKey(XK_h, {XK_Control_L, XK_Alt_L, XK_Shift_L}); }

// The window manager's own close: its key on the window it has made active.
void closeWithTheWindowManager(const QString& window) {
  test::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  test::typeKey(XK_F4, {XK_Alt_L});
}

class HistoryWindowEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }

  test::NewUserHome home_;
  QProcess process_;
};

TEST_F(HistoryWindowEndToEnd, TheHistoryKeysOpenOneWindowThatComesBackWhereItWasMoved) {
  ASSERT_TRUE(home_.isValid());
  home_.start(process_, {});
  ASSERT_TRUE(process_.waitForStarted());
  // The keys are registered before the first window, onboarding, opens.
  QString welcome;
  ASSERT_TRUE(test::waitUntil(
      [&] { return !(welcome = onlyWindowTitled(QStringLiteral("Welcome to Pictavo"))).isEmpty(); }));

  pressHistoryKeys();
  QString window;
  ASSERT_TRUE(test::waitUntil([&] { return !(window = onlyWindowTitled(title)).isEmpty(); }));
  EXPECT_TRUE(test::waitUntil([&] { return geometry(window).size() == QSize(980, 680); }))
      << test::xdotool({QStringLiteral("getwindowgeometry"), window}).toStdString();

  // Again, from the onboarding window: the same window comes forward, and no second one.
  test::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), welcome});
  pressHistoryKeys();
  EXPECT_TRUE(test::waitUntil([&] { return activeWindow() == window; }));
  EXPECT_EQ(test::windowsTitled(title), QStringList{window});

  const QRect centred = geometry(window);
  test::xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), window, QStringLiteral("140"),
                 QStringLiteral("90")});
  QRect moved;
  ASSERT_TRUE(test::waitUntil([&] { return (moved = geometry(window)).topLeft() != centred.topLeft(); }));
  closeWithTheWindowManager(window);
  ASSERT_TRUE(test::waitUntil([] { return test::windowsTitled(title).isEmpty(); }));
  EXPECT_EQ(process_.state(), QProcess::Running);

  pressHistoryKeys();
  QString again;
  ASSERT_TRUE(test::waitUntil([&] { return !(again = onlyWindowTitled(title)).isEmpty(); }));
  EXPECT_TRUE(test::waitUntil([&] { return geometry(again) == moved; }))
      << "moved to " << moved.x() << "," << moved.y() << "; now "
      << test::xdotool({QStringLiteral("getwindowgeometry"), again}).toStdString();
}

}  // namespace
}  // namespace tovi
