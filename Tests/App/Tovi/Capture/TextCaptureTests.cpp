#include "Tovi/Capture/TextCapture.h"

#include "Tovi/Common/Preferences.h"

#include "SelectionTestSupport.h"
#include "Support/FakeNotifier.h"
#include "Support/ScratchPreferences.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tovi {
namespace {

using Recognized = Result<TextRecognizer::Result, RecognitionError>;

// Runs text captures, noting what they do and tell the user.
class TextCaptureTest : public ::testing::Test {
 protected:
  // Runs a text capture whose recognition gives `outcome`; what it did, in order.
  QStringList run(const Recognized& outcome) {
    // A test may call run() several times; each list must hold only its own run.
    log.clear();
    TextCapture::Services s;
    s.playSound = [this] { return prefs->playSound(); };
    // The coroutine reads outcome through a reference captured by the lambda. That holds because
    // it finishes without suspending, while run() and the services are still alive.
    s.recognize = [&](QImage) -> QCoro::Task<Recognized> { co_return outcome; };
    s.setClipboardText = [&](const QString& text) {
      log << QStringLiteral("clipboard ") + text;
      return true;
    };
    s.playShutter = [&] { log << QStringLiteral("sound"); };
    TextCapture capture(std::move(s), notifier);
    auto task = capture.recognizeText(QImage(8, 8, QImage::Format_RGB32));
    // Confirms that nothing was left suspended; otherwise the log returned below could be
    // incomplete.
    EXPECT_TRUE(task.isReady());
    return log;
  }

  static TextRecognizer::Result result(const QStringList& lines, const QStringList& codes) {
    TextRecognizer::Result r;
    // Every line gets the same box, so the boxes say nothing about order; the expected text
    // follows the order of the list.
    for (const QString& line : lines) r.lines.push_back({line, Rect{0, 0, 10, 10}});
    r.codes = codes;
    return r;
  }

  test::ScratchPreferences prefs;
  QStringList log;
  // Holds a pointer to log and is therefore declared after it, so that log is created first and
  // destroyed last.
  test::FakeNotifier notifier{&log};
};

TEST_F(TextCaptureTest, CopiesTheTextOrElseTheCodesAndSaysWhich) {
  // Text wins over codes: with both present, the code appears neither on the clipboard nor in the
  // toast.
  EXPECT_EQ(run(result({"Hello", "world"}, {"https://example.org"})),
            (QStringList{"clipboard Hello\nworld", "sound",
                         "toast Copied 2 lines of text | Hello\nworld | text.viewfinder | 1.8"}));
  EXPECT_EQ(run(result({}, {"https://example.org"})),
            (QStringList{"clipboard https://example.org", "sound",
                         "toast QR code copied | https://example.org | text.viewfinder | 1.8"}));
  prefs->setPlaySound(false);
  EXPECT_EQ(run(result({"One"}, {})),
            (QStringList{"clipboard One", "toast Copied 1 line of text | One | text.viewfinder | 1.8"}));
}

TEST_F(TextCaptureTest, TheTitleSaysLineForOneAndLinesForMore) {
  const struct {
    int lines;
    const char* title;
  } cases[] = {
      {1, "Copied 1 line of text"},
      {3, "Copied 3 lines of text"},
      {21, "Copied 21 lines of text"},  // one in the last digit is still many in English
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const QStringList done = run(result(QStringList(c.lines, QStringLiteral("x")), {}));
    // Clipboard, sound and toast, in that order; checked first because the toast is read at index
    // 2.
    ASSERT_EQ(done.size(), 3);
    EXPECT_TRUE(done[2].startsWith(QStringLiteral("toast ") + QLatin1String(c.title) + QStringLiteral(" | ")))
        << done[2].toStdString();
  }
}

TEST_F(TextCaptureTest, NothingReadLeavesTheClipboardAlone) {
  // With neither text nor codes there is a toast but no clipboard entry and no sound.
  EXPECT_EQ(run(result({}, {})), (QStringList{"toast No text found | - | text.magnifyingglass | 1.8"}));
  // A failed recognition is reported as an error and leaves that single entry, without a toast.
  const QStringList failed = run(RecognitionError::languageDataMissing);
  ASSERT_EQ(failed.size(), 1);
  EXPECT_TRUE(failed.front().startsWith(QStringLiteral("report "))) << failed.front().toStdString();
}

TEST_F(TextCaptureTest, TheToastShowsTheFirst140Characters) {
  const QString longLine(300, QLatin1Char('x'));
  const QStringList done = run(result({longLine}, {}));
  ASSERT_EQ(done.size(), 3);
  // Only the toast is cut: all 300 characters go to the clipboard.
  EXPECT_EQ(done[0], QStringLiteral("clipboard ") + longLine);
  EXPECT_EQ(done[2], QStringLiteral("toast Copied 1 line of text | %1 | text.viewfinder | 1.8")
                         .arg(QString(140, QLatin1Char('x'))));
}

}  // namespace
}  // namespace tovi
