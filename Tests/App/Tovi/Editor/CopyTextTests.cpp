// Copy Text in the editor: the finished capture's text on the clipboard, with a toast
// either way.
#include "Tovi/Editor/EditorModel.h"

#include "EditorTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/ScratchPreferences.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <chrono>

namespace tovi {
namespace {

using TextRecognizer::Result;

// The call a fresh notifier must have recorded when nothing was read. Its second field is "-",
// where a successful copy shows the start of the copied text.
const QString noText = QStringLiteral("toast No text found | - | text.magnifyingglass | 1.8");

// Waits, within a generous bound, for `done`.
bool waitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Results and toasts may arrive through the event loop, so each turn runs it for up to 50 ms.
  // The monotonic clock keeps the bound right if the system time changes.
  while (!done() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // Asked once more, so that a condition met by the last turn before the deadline still counts.
  return done();
}

class CopyTextTest : public ::testing::Test {
 protected:
  // A known text on the clipboard shows whether a copy replaced it. Tests that copy more than once
  // call this again between copies.
  void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }
  void TearDown() override { QCoreApplication::processEvents(); }

  // Copies the text of `editor` read as `outcome`, noting the image read.
  void copy(Editor& editor, tovi::Result<Result, RecognitionError> outcome) {
    EditorModel::Readers readers;
    // `outcome` is captured by value because the model keeps the reader after this function
    // returns. `this` stays valid, since the editors are locals of the test bodies and go before
    // the fixture.
    readers.recognizeText = [this, outcome](const QImage& image) {
      read = image;
      return QtFuture::makeReadyFuture(outcome);
    };
    editor.model.setReaders(readers);
    // Counted before copying, so that a second copy on the same editor waits for its own toast:
    // with one call already noted, the wait ends at two.
    const qsizetype told = editor.notifier.calls().size();
    editor.model.copyText();
    // A failed assertion leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(waitFor([&] { return editor.notifier.calls().size() > told; }));
  }

  test::ScratchPreferences prefs;
  QImage read;
};

Result lines(const QStringList& texts) {
  Result result;
  for (const QString& text : texts) result.lines.push_back({text, Rect(0, 0, 10, 10)});
  return result;
}

TEST_F(CopyTextTest, TextGoesToTheClipboardWholeAndTheToastShows140Characters) {
  struct Case {
    const char* name;
    QString text;
    QString detail;
  };
  // One character but two UTF-16 units: after 139 letters it takes units 140 and 141, so a cut at
  // 140 units would split it.
  const QString emoji = QStringLiteral("\U0001F600");
  const QString a139(139, QLatin1Char('a'));
  // The limit counts characters as a reader sees them. In the last case 138 letters, the accented
  // e and one z make 140, though they are 141 units, and the second z is dropped.
  const Case cases[] = {
      {"short", QStringLiteral("Hello"), QStringLiteral("Hello")},
      {"500 characters", QString(500, QLatin1Char('x')), QString(140, QLatin1Char('x'))},
      {"an emoji across the 140th unit stays whole", a139 + emoji + QString(360, QLatin1Char('b')),
       a139 + emoji},
      {"a letter with its combining mark counts once",
       QString(138, QLatin1Char('c')) + QStringLiteral("e\u0301") + QStringLiteral("zz"),
       QString(138, QLatin1Char('c')) + QStringLiteral("e\u0301z")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Editor editor(*prefs);
    copy(editor, lines({c.text}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.text);
    // Comparing the whole list also proves that there was just one toast.
    EXPECT_EQ(editor.notifier.calls(),
              QStringList{"toast Text copied | " + c.detail + " | text.viewfinder | 1.8"});
  }
}

TEST_F(CopyTextTest, LinesAreJoinedAndCodesReadWhenThereAreNoLines) {
  Editor editor(*prefs);
  copy(editor, lines({QStringLiteral("one"), QStringLiteral("two")}));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
  SetUp();
  Result codes;
  codes.codes = {QStringLiteral("https://example.org")};
  copy(editor, codes);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.org"));
}

TEST_F(CopyTextTest, NoTextLeavesTheClipboardAlone) {
  Editor editor(*prefs);
  // A reading that succeeded but holds neither lines nor codes.
  copy(editor, Result{});
  EXPECT_EQ(editor.notifier.calls(), QStringList{noText});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(CopyTextTest, AFailedReadingSaysNoTextFoundAndLogsWhy) {
  Editor editor(*prefs);
  test::LogCapture log;
  // The captured lines are shared by all captures, so they are emptied first; an earlier message
  // could otherwise satisfy the check below.
  test::LogCapture::lines().clear();
  copy(editor, RecognitionError::languageDataMissing);
  EXPECT_EQ(editor.notifier.calls(), QStringList{noText});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
  EXPECT_TRUE(test::LogCapture::lines().contains(
      QStringLiteral("Pictavo copy text failed: The text recognition languages are not installed.")))
      << test::LogCapture::lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(CopyTextTest, ReadsTheFinishedCaptureWithItsCropAndBackground) {
  Editor editor(*prefs, plain(200, 100));
  EditorDocument framed = editor.model.document();
  framed.crop = Rect(10, 20, 100, 50);
  framed.background = EditorModel::defaultBackground();
  editor.model.change(framed);
  // The outcome doesn't matter here, only the image that the reader was handed.
  copy(editor, Result{});
  const std::optional<QImage> finished = editor.model.renderer().final(editor.model.document());
  ASSERT_TRUE(finished);
  EXPECT_EQ(read, *finished);
}

// A capture with two lines of large text, one above the other.
QImage twoLines(const QString& top, const QString& bottom) {
  return written(900, 300, 40, {{QPoint(40, 80), top}, {QPoint(40, 240), bottom}});
}

TEST_F(CopyTextTest, RealRecognitionReadsTypedTextAndNotWhatTheCropCutAway) {
  Editor editor(*prefs, twoLines(QStringLiteral("Visible words here"), QStringLiteral("Cropped away below")));
  EditorDocument next = editor.model.document();
  // Keeps rows 0 to 159: the line at y 80 and the note at y 100 stay, the line at y 240 goes.
  next.crop = Rect(0, 0, 900, 160);
  Annotation typed = editor.model.newAnnotation(Annotation::Kind::text, {40, 100});
  typed.text = QStringLiteral("Typed note");
  typed.fontSize = 40;
  typed.color = RGBA::Black();
  next.annotations.push_back(typed);
  editor.model.change(next);

  // Called directly and not through `copy`, which would replace the model's own readers with the
  // canned one.
  editor.model.copyText();
  ASSERT_TRUE(waitFor([&] { return !editor.notifier.calls().isEmpty(); }));
  EXPECT_TRUE(editor.notifier.calls().first().startsWith("toast Text copied | "))
      << editor.notifier.calls().first().toStdString();
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.contains(QStringLiteral("Visible words here"))) << copied.toStdString();
  EXPECT_TRUE(copied.contains(QStringLiteral("Typed note"))) << copied.toStdString();
  EXPECT_FALSE(copied.contains(QStringLiteral("Cropped"))) << copied.toStdString();
}

}  // namespace
}  // namespace tovi
