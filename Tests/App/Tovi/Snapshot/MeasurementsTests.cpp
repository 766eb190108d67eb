/*
 * Checks the report lines on reading and hiding the demo mail, and those on the GIF and the
 * compact copy. Measurements::noteText takes its text recognition and its sensitive-data scan as
 * functions, so a test can hand in canned answers or the real recognizer. It works on the mail
 * picture in Items, leaves the hidden copy there, and appends its lines to a WindowSnapshots, from
 * which the tests read them. The single lines are also checked directly as functions of a text or
 * of plain numbers.
 */
#include "Tovi/Snapshot/Measurements.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Snapshot/WindowSnapshots.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tovi {
namespace {

using SensitiveDetector::Kind;
using SensitiveScanner::Finding;

// A recognizer that ignores the picture and answers at once with the given text, one recognized
// line for each piece between line feeds. All lines get the same box, so it suits only tests that
// don't depend on where text lies.
Measurements::Recognize reads(const QString& text) {
  return [text](const QImage&) {
    TextRecognizer::Result result;
    for (const QString& line : text.split(QLatin1Char('\n'))) result.lines.push_back({line, Rect(0, 0, 10, 10)});
    return QtFuture::makeReadyFuture(Result<TextRecognizer::Result, RecognitionError>(result));
  };
}

// A recognizer whose future is already finished with an error, for the path where no text can be
// had.
Measurements::Recognize fails() {
  return [](const QImage&) {
    return QtFuture::makeReadyFuture(
        Result<TextRecognizer::Result, RecognitionError>(RecognitionError::recognitionFailed));
  };
}

// A scan that reports the same findings for any picture. The list is captured by value because the
// returned function outlives this call.
Redactor::Scan finds(std::vector<Finding> findings) {
  return [findings](const QImage&) { return QtFuture::makeReadyFuture(Redactor::Findings(findings)); };
}

// Where the mail's body lines lie in its picture at scale 1: the body starts 196 points
// in, line n (the subject being 0) at 70 + 30 n points down.
Rect bodyLine(int n) { return Rect(190, 70 + 30 * n - 4, 620, 28); }
const Finding address{Kind::email, QStringLiteral("mara.lindqvist@example.com"), bodyLine(2)};
const Finding card{Kind::card, QStringLiteral("4242 4242 4242 4242"), bodyLine(4)};
const Finding key{Kind::secret, DemoContent::apiKey(), bodyLine(5)};

// Holds the folder and the Items between a call of noteText and the checks after it, since the
// hidden copy is reached through items_.
class MeasurementsText : public ::testing::Test {
 protected:
  // The text block over the demo mail of a 1600 × 1000 screen; its report lines.
  QStringList noteText(Measurements::Readers readers) {
    const std::optional<QImage> mail = Measurements::mailPicture(DemoContent::desktop({1600, 1000}, 1), 1);
    // Not an ASSERT, which can't be used in a function that returns a value; a missing picture is
    // recorded as a failure and the run goes on with a null image.
    EXPECT_TRUE(mail);
    items_.mailPicture = mail.value_or(QImage());
    // A new collector on each call, so a test that calls twice gets only the lines of the latest
    // run.
    WindowSnapshots shots(folder_.path());
    QCoro::waitFor(Measurements::noteText(shots, items_, 1, std::move(readers)));
    return shots.lines();
  }

  QTemporaryDir folder_;
  Measurements::Items items_;
};

TEST_F(MeasurementsText, AFailedReadingReadsAsNothingAndNothingFoundIsStillNoted) {
  // All three lines appear even with nothing read and nothing found. The list of names is then
  // empty, so the second line ends in the space after the dash.
  EXPECT_EQ(noteText({fails(), finds({})}),
            (QStringList{"text recognized: 0 lines; contains invoice: false", "sensitive data hidden: 0 — ",
                         "after hiding, still readable: email false, card false, key false"}));
  EXPECT_TRUE(items_.hiddenItem->document.annotations.empty());
}

TEST_F(MeasurementsText, CountsTheLinesReadAndNamesWhatWasHiddenInOrder) {
  // The card is given before the address, though it lies lower in the mail: the names follow the
  // order of the findings. The third line isn't compared, because the canned reader would answer
  // the same for the hidden picture.
  const QStringList lines = noteText({reads(DemoContent::lines().join(QLatin1Char('\n'))), finds({card, address})});
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("text recognized: 7 lines; contains invoice: true"));
  EXPECT_EQ(lines[1], QStringLiteral("sensitive data hidden: 2 — Card number, E-mail"));
  EXPECT_EQ(items_.hiddenItem->document.annotations.size(), 2u);
}

// What is left readable is read off the hidden mail itself: a key left visible reads as
// readable.
TEST_F(MeasurementsText, ReadsTheHiddenMailAgainForWhatIsStillReadable) {
  // The real recognizer runs here, so the number of lines it reads is left out of the comparison.
  // The findings omit the key, which therefore stays uncovered.
  const QStringList keyLeft = noteText({Measurements::recognize, finds({address, card})});
  ASSERT_EQ(keyLeft.size(), 3);
  EXPECT_EQ(keyLeft[0].left(16), QStringLiteral("text recognized:"));
  EXPECT_TRUE(keyLeft[0].endsWith(QStringLiteral("contains invoice: true"))) << keyLeft[0].toStdString();
  EXPECT_EQ(keyLeft[2], QStringLiteral("after hiding, still readable: email false, card false, key true"));

  const QStringList allHidden = noteText({Measurements::recognize, finds({address, card, key})});
  ASSERT_EQ(allHidden.size(), 3);
  EXPECT_EQ(allHidden[1], QStringLiteral("sensitive data hidden: 3 — E-mail, Card number, Key or password"));
  EXPECT_EQ(allHidden[2], QStringLiteral("after hiding, still readable: email false, card false, key false"));
}

TEST(MeasurementsLines, SayWhatTheTextHolds) {
  struct Case {
    QString text;
    QString recognized;
    QString readable;
  };
  // A line of two spaces counts while an empty one doesn't, which makes 3 lines of the second
  // text. Part of a value is enough to be readable: the name before the @, or the first eight card
  // digits. The key needs more than "um-ash".
  const Case cases[] = {
      {QString(), "text recognized: 0 lines; contains invoice: false",
       "after hiding, still readable: email false, card false, key false"},
      // Empty lines are not counted; the invoice number is matched as written.
      {"Invoice INV-2048\n\n  \nmara.lindqvist wrote", "text recognized: 3 lines; contains invoice: true",
       "after hiding, still readable: email true, card false, key false"},
      {"invoice inv-2048\nCard on file: 4242 4242 #### ####", "text recognized: 2 lines; contains invoice: false",
       "after hiding, still readable: email false, card true, key false"},
      // The demo key is known by its own leading text.
      {"API key: um-ashp-Cp9S", "text recognized: 1 lines; contains invoice: false",
       "after hiding, still readable: email false, card false, key true"},
      {"API key: um-ash", "text recognized: 1 lines; contains invoice: false",
       "after hiding, still readable: email false, card false, key false"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Measurements::recognizedLine(c.text), c.recognized) << c.text.toStdString();
    EXPECT_EQ(Measurements::readableLine(c.text), c.readable) << c.text.toStdString();
  }
}

TEST(MeasurementsLines, GiveTheGIFAndTheCompactCopyInWholePixelsAndKilobytes) {
  // Seconds are rounded to one decimal, so 3.99 reads as 4.0.
  EXPECT_EQ(Measurements::gifLine({57, 3.99, {1200, 750}}), QStringLiteral("GIF: 57 frames, 4.0 s, 1200×750"));
  EXPECT_EQ(Measurements::gifLine({0, 0, {0, 0}}), QStringLiteral("GIF: 0 frames, 0.0 s, 0×0"));
  const VideoExport::CompactPlan plan{{1280, 800}, 2'000'000, 64'000, 30};
  // A kilobyte is 1024 bytes, and the remainder is dropped: 1,537,023 is one byte short of 1501 ×
  // 1024 and gives 1500. Without a size the line reports 0 KB.
  EXPECT_EQ(Measurements::compactLine(plan, 1'537'023), QStringLiteral("compact copy: 1280×800, 1500 KB"));
  EXPECT_EQ(Measurements::compactLine(plan, std::nullopt), QStringLiteral("compact copy: 1280×800, 0 KB"));
}

TEST(Measurements, WithoutTheMailOnTheDesktopMeasureNothingAndSayWhy) {
  QTemporaryDir folder;
  WindowSnapshots shots(folder.path());
  DemoContent::Desktop desktop = DemoContent::desktop({1600, 1000}, 1);
  // Starts at x 1700, past the right edge of the 1600 point wide desktop, so no part of the mail
  // can be cut out. The run then returns no Items and leaves one line as the reason.
  desktop.mailWindow = Rect(1700, 120, 400, 300);
  const std::optional<Measurements::Items> items = QCoro::waitFor(Measurements::run(shots, desktop, 1));
  EXPECT_FALSE(items);
  EXPECT_EQ(shots.lines(), QStringList{"measurements skipped: the mail window lies outside the desktop picture"});
}

}  // namespace
}  // namespace tovi
