// The built application on the shared X server, tried as a new user would: a long text in
// a pager in xterm (whose wheel scrolls the pager), the Scrolling Capture keys, a drag over
// the text and Return; then auto-scroll, or the wheel and Done, or Escape (Cancel). The page ends
// up in the save folder and on the clipboard, and reads back line by line in order.
#include "Support/ChildProcess.h"
#include "Support/PictavoProcess.h"
#include "Support/RawWindows.h"
#include "Support/X11Helpers.h"
#include "ToviKit/Text/TextRecognizer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <X11/keysym.h>

#include <optional>
#include <vector>

namespace tovi {
namespace {

constexpr int pageLines = 120;
// The pager's rows of text (the last of the terminal's 30 holds its prompt).
constexpr int pagerRows = 29;

QString runTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  tool.waitForFinished(test::eventBound);
  return QString::fromLatin1(tool.readAllStandardOutput());
}

// The frame of the one top-level window titled `title` (root pixels); null when there
// is not exactly one.
QRect windowTitled(const QString& title) {
  const QStringList ids = runTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^" + title + "$"})
                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (ids.size() != 1) return {};
  const QString geometry = runTool(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", ids.front()});
  const auto value = [&](const char* key) {
    return QRegularExpression(QStringLiteral("%1=(-?\\d+)").arg(QLatin1String(key))).match(geometry).captured(1).toInt();
  };
  return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

// The numbers of the page's lines that the picture reads back, in reading order: the
// three-digit numbers that begin them.
std::vector<int> lineNumbers(const QImage& picture) {
  const auto outcome = TextRecognizer::recognizeSynchronously(picture, false, {}, false);
  std::vector<int> numbers;
  if (!outcome) return numbers;
  const QRegularExpression threeDigits(QStringLiteral("^\\d{3}$"));
  for (const QString& word : outcome->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    if (threeDigits.match(word).hasMatch()) numbers.push_back(word.toInt());
  return numbers;
}

// A pager in xterm showing a 120-line text, and Pictavo started on a new user's home.
class ScrollingCaptureEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    QFile text(home_.filePath(QStringLiteral("page.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    for (int i = 1; i <= pageLines; ++i)
      text.write(QStringLiteral("    %1 the quick brown fox jumps over the lazy dog\n").arg(i, 3, 10, QLatin1Char('0')).toLatin1());
    text.close();
    terminal_.setWorkingDirectory(home_.path());
    test::endWithTheTest(terminal_);
    terminal_.start(QStringLiteral("xterm"),
                    {"-xrm", "XTerm*alternateScroll: true", "-fa", "DejaVu Sans Mono", "-fs", "14", "-title",
                     "Long page", "-geometry", "70x30+40+40", "-e", "less", "page.txt"});
    ASSERT_TRUE(terminal_.waitForStarted());
    ASSERT_TRUE(test::waitUntil([&] { return !windowTitled(QStringLiteral("Long page")).isNull(); }));
    const QRect window = windowTitled(QStringLiteral("Long page"));
    // Below the first line and above the pager's prompt.
    area_ = QRect(window.x() + 8, window.y() + 30, 600, 480);
    ASSERT_TRUE(test::waitUntil([&] { return !lineNumbers(client_.grab(area_)).empty(); }))
        << "the pager never showed its text";
    const std::vector<int> shown = lineNumbers(client_.grab(area_));
    firstLine_ = shown.front();
    lastLine_ = shown.back();
    // Started at login by a returning user, Pictavo opens no window: a first launch's
    // welcome or a later launch's history would cover part of the area, and our own
    // windows are in every grab.
    ASSERT_TRUE(home_.finishOnboarding());
    home_.start(pictavo_, {QStringLiteral("--launched-at-login")});
    ASSERT_TRUE(pictavo_.waitForStarted());
  }
  void TearDown() override {
    for (QProcess* process : {&pictavo_, &terminal_}) {
      process->kill();
      process->waitForFinished();
    }
  }

  // Scrolling Capture's keys (the standard ⌥⇧⌘S), a drag over the area and Return; the
  // side panel's frame once it shows, null when it never does (the screen is then in
  // scrolling-no-panel.png). On a loaded machine the drag can reach the page below while
  // the overlay is still being mapped over it: the overlay then stays without a selection,
  // and the user's way on is Escape and another try.
  QRect startCapture() {
    const auto panel = [&] { return windowTitled(QStringLiteral("Scrolling Capture")); };
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!client_.openOverlay(pictavo_.processId(), XK_s, {XK_Control_L, XK_Alt_L, XK_Shift_L})) break;
      test::drag(area_.topLeft(), area_.bottomRight() + QPoint(1, 1));
      test::typeKey(XK_Return);
      QRect shown;
      if (test::waitUntil([&] { return !(shown = panel()).isNull(); })) return shown;
      if (!client_.showsFullScreenWindowOf(pictavo_.processId())) break;
      test::typeKey(XK_Escape);
      test::waitUntil([&] { return !client_.showsFullScreenWindowOf(pictavo_.processId()); });
    }
    client_.grab(QRect(0, 0, 1600, 1000))
        .save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("scrolling-no-panel.png")));
    return {};
  }

  // The buttons along the panel's bottom, 14 points in from its sides.
  static QPoint autoScrollButton(const QRect& panel) { return {panel.left() + 14 + 30, panel.bottom() - 14 - 10}; }
  static QPoint doneButton(const QRect& panel) { return {panel.right() - 14 - 20, panel.bottom() - 14 - 10}; }

  // The pictures saved to the new user's save folder.
  QStringList savedPictures() const {
    return QDir(home_.filePath(QStringLiteral("Desktop"))).entryList({QStringLiteral("*.png")}, QDir::Files);
  }
  QImage savedPicture() const {
    const QStringList saved = savedPictures();
    return saved.size() == 1 ? QImage(home_.filePath(QStringLiteral("Desktop/") + saved.front())) : QImage();
  }
  // The picture on the clipboard.
  static QImage clipboardPicture() {
    return QImage::fromData(runTool(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"}).toLatin1(), "PNG");
  }

  // Checks a delivered page: as wide as the area, several areas tall, on the clipboard
  // too, and reading the lines in order from the first on screen to the last.
  void expectTallPage(int lastLineAtLeast, std::optional<int> lastLine = {}) {
    const QImage page = savedPicture();
    ASSERT_FALSE(page.isNull()) << savedPictures().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(page.width(), area_.width());
    EXPECT_GE(page.height(), 3 * area_.height());
    const QImage copied = clipboardPicture();
    EXPECT_EQ(copied.size(), page.size());
    const std::vector<int> numbers = lineNumbers(page);
    ASSERT_FALSE(numbers.empty());
    // A line cut by the area's edge may or may not read.
    EXPECT_NEAR(numbers.front(), firstLine_, 1);
    EXPECT_GE(numbers.back(), lastLineAtLeast);
    if (lastLine) {
      EXPECT_NEAR(numbers.back(), *lastLine, 1);
    }
    for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[i - 1] + 1) << i;
  }

  test::NewUserHome home_;
  test::RawClient client_;
  QProcess terminal_;
  QProcess pictavo_;
  QRect area_;
  // The first and last lines the area showed before the capture.
  int firstLine_ = 0;
  int lastLine_ = 0;
};

TEST_F(ScrollingCaptureEndToEnd, AutoScrollRunsToThePagesEndAndDeliversOneTallPicture) {
  const QRect panel = startCapture();
  ASSERT_FALSE(panel.isNull()) << "no scrolling panel";
  EXPECT_GT(panel.left(), area_.right());
  test::click(autoScrollButton(panel));
  const bool ended = test::waitUntil([&] { return savedPictures().size() == 1; }, 2 * test::eventBound);
  if (!ended)
    client_.grab(QRect(0, 0, 1600, 1000))
        .save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("scrolling-never-ended.png")));
  ASSERT_TRUE(ended) << "the page never ended (the screen is in scrolling-never-ended.png)";
  EXPECT_TRUE(windowTitled(QStringLiteral("Scrolling Capture")).isNull());
  // At its end the pager shows the page's last rows: the area's last line is as many
  // lines further down as the pager scrolled.
  expectTallPage(lastLine_ + 3 * 20, lastLine_ + pageLines - pagerRows);
}

TEST_F(ScrollingCaptureEndToEnd, TheWheelAndDoneDeliverWhatWasScrolledAndEscapeLeavesNoFile) {
  QRect panel = startCapture();
  ASSERT_FALSE(panel.isNull()) << "no scrolling panel";
  const QRect panelInside = panel.adjusted(14, 40, -14, -60);
  for (int i = 0; i < 12; ++i) {
    const QImage before = client_.grab(panelInside);
    runTool(QStringLiteral("xdotool"), {"mousemove", QString::number(area_.center().x()),
                                        QString::number(area_.center().y()), "click", "5"});
    // The panel shows the page grown before the wheel turns again, as a user would wait.
    ASSERT_TRUE(test::waitUntil([&] { return client_.grab(panelInside) != before; })) << i;
  }
  test::click(doneButton(panel));
  ASSERT_TRUE(test::waitUntil([&] { return savedPictures().size() == 1; })) << "Done saved nothing";
  expectTallPage(40);
  const QString saved = savedPictures().front();
  // Done ends the session: its panel goes before another capture starts.
  ASSERT_TRUE(test::waitUntil([&] { return windowTitled(QStringLiteral("Scrolling Capture")).isNull(); }));

  panel = startCapture();
  ASSERT_FALSE(panel.isNull()) << "no second scrolling panel";
  // A click on the panel's title gives it the keys: Escape is Cancel. The key waits for the
  // window manager to have moved the focus there.
  test::click({panel.center().x(), panel.top() + 20});
  ASSERT_TRUE(test::waitUntil([] {
    return test::xdotool({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}).trimmed() ==
           QStringLiteral("Scrolling Capture");
  })) << "the panel never took the keys";
  test::typeKey(XK_Escape);
  ASSERT_TRUE(test::waitUntil([&] { return windowTitled(QStringLiteral("Scrolling Capture")).isNull(); }));
  EXPECT_EQ(savedPictures(), QStringList{saved});
}

}  // namespace
}  // namespace tovi
