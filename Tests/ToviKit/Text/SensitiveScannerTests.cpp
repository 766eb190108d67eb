/*
 * Checks how recognized text turns into boxes over sensitive items and then into redaction marks.
 * The first tests feed hand-built engine lines and findings, so each expected number can be worked
 * out on paper. The later ones draw text into images and run the whole scan, which needs the OCR
 * engine and its language data. Between them they follow the path of the data: lines with
 * character boxes, findings with padded pixel boxes, annotations. Scans hand back either findings
 * or an error, so outcomes are tested before they are read.
 */
#include "ToviKit/Text/SensitiveScanner.h"

#include "TextRecognizerFixtures.h"

#include <gtest/gtest.h>
#include <QPainter>

namespace tovi {
namespace {

using SensitiveDetector::Kind;
using SensitiveScanner::Finding;

// The margin is 0.18 of the line's height, at least 2, and goes on all four sides. Left and right
// come from the characters; top and bottom take whichever of characters and line reaches further.
// For the 100-pixel line the margin is 18: x runs from 100 - 18 = 82 to 300 + 18 = 318, y from 200
// - 18 = 182 to 300 + 18 = 318, hence 236 by 136.
TEST(SensitiveScannerBox, PadsTheCharactersAndTheWholeLineToWholePixels) {
  struct Case {
    const char* name;
    Rect characters;
    Rect line;
    Rect expected;
  };
  // Rectangles are x, y, width, height, so an expected width is the rounded right edge minus the
  // rounded left one, not a rounded width. The last case describes the same areas as the first
  // with negative sizes and must give the same box.
  const std::vector<Case> cases{
      // 0.18 x 10 = 1.8 is under the least margin of 2.
      {"a 10-pixel line gets 2 pixels", Rect(20, 100, 50, 10), Rect(0, 100, 300, 10), Rect(18, 98, 54, 14)},
      {"a 100-pixel line gets 18 pixels", Rect(100, 210, 200, 80), Rect(0, 200, 1000, 100),
       Rect(82, 182, 236, 136)},
      // Margin 3.6: 36.4 -> 36, 103.6 -> 104, 46.4 -> 46, 73.6 -> 74.
      {"characters inside their line span the line's height", Rect(40, 54, 60, 12), Rect(0, 50, 400, 20),
       Rect(36, 46, 68, 28)},
      {"characters reaching above the line move the top", Rect(40, 44, 60, 16), Rect(0, 50, 400, 20),
       Rect(36, 40, 68, 34)},
      // The bottom reaches the characters' bottom (80) plus the margin, not only the line's.
      {"characters hanging below the line move the bottom", Rect(40, 56, 60, 24), Rect(0, 50, 400, 20),
       Rect(36, 46, 68, 38)},
      {"characters taller than the line on both sides", Rect(40, 44, 60, 32), Rect(0, 50, 400, 20),
       Rect(36, 40, 68, 40)},
      {"fractions widen outward: 10.4 to 10, 50.2 to 51", Rect(12.4, 100, 35.8, 10), Rect(0, 100, 300, 10),
       Rect(10, 98, 41, 14)},
      {"no clipping at the image's edge", Rect(0, 0, 30, 10), Rect(0, 0, 100, 10), Rect(-2, -2, 34, 14)},
      {"boxes given by their far corners are measured standardized", Rect(70, 110, -50, -10),
       Rect(300, 110, -300, -10), Rect(18, 98, 54, 14)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SensitiveScanner::box(c.characters, c.line), c.expected) << c.name;
  }
}

// A line of text whose characters are 10 pixels wide each, starting at `x`; spaces
// have no box, as the engine gives them.
OcrEngine::Line line(const QString& text, double x, double y, double height) {
  // Character boxes sit one pixel inside the line at top and bottom, so a finding as tall as the
  // padded line shows that the line's box was used for the height.
  OcrEngine::Line l;
  l.text = text;
  l.box = Rect(x, y, 10 * double(text.size()), height);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Symbols carry their index in the text, and a skipped space leaves a gap in those indices. A
    // symbol's place in the list is therefore not its place in the text.
    if (text.at(i) != QLatin1Char(' '))
      l.symbols.push_back({i, 1, Rect(x + 10 * double(i), y + 1, 10, height - 2)});
  }
  return l;
}

// The first item runs from 100 + 50 = 150 to 100 + 140 = 240. With the margin that is 146.4 to
// 243.6, widened to 146 and 244, so 98 wide. Vertically 36.4 to 63.6 becomes 36 to 64, so 28 high.
TEST(SensitiveScannerFindings, EachItemGetsItsOwnExtentAndTheLinesPaddedHeight) {
  // Items at characters 5-13 and 18-26; margin 0.18 x 20 = 3.6.
  const std::vector<Finding> found =
      SensitiveScanner::findings({line(QStringLiteral("mail a@bcd.org or x@yz.info"), 100, 40, 20)});
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], (Finding{Kind::email, QStringLiteral("a@bcd.org"), Rect(146, 36, 98, 28)}));
  EXPECT_EQ(found[1], (Finding{Kind::email, QStringLiteral("x@yz.info"), Rect(276, 36, 98, 28)}));
}

TEST(SensitiveScannerFindings, KeepTheEnginesLineOrderAndFallBackToTheLineBox) {
  OcrEngine::Line withoutCharacters = line(QStringLiteral("10.0.0.1"), 0, 10, 10);
  // With no character boxes the item's extent is unknown, so the whole line is covered: 0 to 80
  // plus the least margin of 2 gives -2 to 82, 84 wide.
  withoutCharacters.symbols.clear();
  const std::vector<Finding> found = SensitiveScanner::findings({
      line(QStringLiteral("DE89 3704 0044 0532 0130 00"), 20, 200, 10),
      line(QStringLiteral("nothing to hide here"), 20, 100, 10),
      withoutCharacters,
  });
  // The spaces inside the IBAN have no boxes, yet one box must span from its first to its last
  // character: 27 places from 20 to 290, padded to 18 and 292. The harmless line adds no entry.
  ASSERT_EQ(found.size(), 2u);
  // The lower line first: lines are not put into reading order.
  EXPECT_EQ(found[0],
            (Finding{Kind::iban, QStringLiteral("DE89 3704 0044 0532 0130 00"), Rect(18, 198, 274, 14)}));
  EXPECT_EQ(found[1], (Finding{Kind::ipAddress, QStringLiteral("10.0.0.1"), Rect(-2, 8, 84, 14)}));
  EXPECT_TRUE(SensitiveScanner::findings({}).empty());
}

// Style is the caller's choice, while colour, line width and font size stay the same for both
// styles. The label depends on the finding's kind.
TEST(SensitiveScannerRedactions, OneLabelledMarkPerFindingWithTheFixedLook) {
  const std::vector<Finding> found{{Kind::iban, QStringLiteral("DE89"), Rect(10, 20, 30, 40)},
                                   {Kind::email, QStringLiteral("a@b.io"), Rect(-2, -3, 5, 7)}};
  for (const Annotation::Kind style : {Annotation::Kind::pixelate, Annotation::Kind::blur}) {
    const std::vector<Annotation> marks = SensitiveScanner::redactions(found, style);
    ASSERT_EQ(marks.size(), 2u);
    // A mark holds two corners instead of an origin and a size: 10 + 30 = 40 and 20 + 40 = 60, or
    // -2 + 5 = 3 and -3 + 7 = 4. Negative corners pass through unclipped.
    const struct {
      Point start, end;
      QString label;
    } expected[] = {{{10, 20}, {40, 60}, QStringLiteral("IBAN")},
                    {{-2, -3}, {3, 4}, QStringLiteral("E-mail")}};
    for (std::size_t i = 0; i < marks.size(); ++i) {
      const Annotation& mark = marks[i];
      SCOPED_TRACE(i);
      EXPECT_FALSE(mark.id.isNull());
      EXPECT_EQ(mark.kind, style);
      EXPECT_EQ(mark.start, expected[i].start);
      EXPECT_EQ(mark.end, expected[i].end);
      EXPECT_TRUE(mark.points.empty());
      EXPECT_EQ(mark.color, RGBA(0xFF3B30, 1));
      EXPECT_EQ(mark.lineWidth, 6);
      EXPECT_FALSE(mark.filled);
      // The text that was found is not carried into the mark; only the label tells what lies
      // beneath.
      EXPECT_EQ(mark.text, QString());
      EXPECT_EQ(mark.fontSize, 36);
      EXPECT_EQ(mark.number, 0);
      EXPECT_EQ(mark.sensitiveLabel, expected[i].label);
      EXPECT_EQ(mark.textStyle, std::nullopt);
      EXPECT_EQ(mark.smart, std::nullopt);
    }
    EXPECT_NE(marks[0].id, marks[1].id);
  }
  EXPECT_TRUE(SensitiveScanner::redactions({}, Annotation::Kind::pixelate).empty());
}

TEST(SensitiveScannerScan, FindsAnAddressAndAnIbanOnTheirOwnLinesOverTheirInk) {
  const std::vector<test::DrawnText> drawn{{"Contact:", {20, 20}},
                                           {"jane.doe@example.org", {170, 20}},
                                           {"Account:", {20, 80}},
                                           {"DE89 3704 0044 0532 0130 00", {170, 80}}};
  // Filled in drawing order, so even indices are the labels and odd ones the sensitive items.
  std::vector<QRect> ink;
  const QImage image = test::textImage({620, 130}, drawn, 22, &ink);
  const auto outcome = SensitiveScanner::scanSynchronously(image);
  ASSERT_TRUE(outcome);
  ASSERT_EQ(outcome->size(), 2u);
  const struct {
    Kind kind;
    QString text;
    QRect label, item;
  } expected[] = {{Kind::email, QStringLiteral("jane.doe@example.org"), ink[0], ink[1]},
                  {Kind::iban, QStringLiteral("DE89 3704 0044 0532 0130 00"), ink[2], ink[3]}};
  for (std::size_t i = 0; i < 2; ++i) {
    const Finding& finding = outcome->at(i);
    SCOPED_TRACE(expected[i].text.toStdString());
    EXPECT_EQ(finding.kind, expected[i].kind);
    EXPECT_EQ(finding.text, expected[i].text);
    EXPECT_TRUE(finding.box.contains(Rect::fromQRectF(QRectF(expected[i].item))));
    // The item's own extent, not the whole line: the label beside it stays readable.
    EXPECT_GT(finding.box.minX(), expected[i].label.right() + 1);
    // Within its line as the engine reads it, padded by the margin.
    const auto lines =
        OcrEngine::recognize(image.convertToFormat(QImage::Format_Grayscale8), SensitiveScanner::settings());
    ASSERT_TRUE(lines);
    // The line is searched by content because the engine may read label and item as one line or as
    // two.
    const auto read = std::find_if(lines->begin(), lines->end(), [&](const OcrEngine::Line& l) {
      return l.text.contains(expected[i].text);
    });
    ASSERT_NE(read, lines->end());
    // The same margin rule that the box tests check, applied here to the height the engine really
    // measured.
    const double m = std::max(0.18 * read->box.height(), 2.0);
    EXPECT_TRUE(read->box.insetBy(-m, -m).pixelAligned().contains(finding.box));
  }
}

// An image that was read and holds nothing sensitive succeeds with an empty list; only the null
// image is an error. Callers can thus tell "nothing found" from "could not look".
TEST(SensitiveScannerScan, CleanOrUnreadableImagesGiveNoFindingsOrTheReason) {
  struct Case {
    const char* name;
    QImage image;
    std::optional<RecognitionError> error;  // nothing: no findings
  };
  QImage onePixel(1, 1, QImage::Format_RGB32);
  onePixel.fill(Qt::white);
  const std::vector<Case> cases{
      {"null image", QImage(), RecognitionError::invalidImage},
      {"one pixel", onePixel, std::nullopt},
      {"blank", test::textImage({200, 60}, {}), std::nullopt},
      {"text without anything sensitive", test::textImage({360, 60}, {{"Quarterly numbers", {10, 10}}}),
       std::nullopt},
  };
  for (const Case& c : cases) {
    const auto outcome = SensitiveScanner::scanSynchronously(c.image);
    if (c.error) {
      ASSERT_FALSE(outcome) << c.name;
      EXPECT_EQ(outcome.error(), *c.error) << c.name;
    } else {
      ASSERT_TRUE(outcome) << c.name;
      EXPECT_TRUE(outcome->empty()) << c.name;
    }
  }
}

TEST(SensitiveScannerScan, WithoutLanguageDataTheScanFails) {
  const QImage image = test::textImage({360, 60}, {{"jane@example.org", {10, 10}}});
  // The lambda limits how long the language data is hidden: the scan finishes before `none` is
  // destroyed, and the environment is restored before the assertions, even if they fail.
  const auto outcome = [&] {
    const test::NoLanguageData none;
    return SensitiveScanner::scanSynchronously(image);
  }();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), RecognitionError::languageDataMissing);
}

TEST(SensitiveScannerScan, ATallScrollingCaptureIsReadOnAWorker) {
  // A scrolling page: 1600 x 30000 with an address near its foot.
  QImage page(1600, 30000, QImage::Format_RGB32);
  page.fill(Qt::white);
  const QImage foot = test::textImage({600, 60}, {{"ops@example.net", {10, 10}}});
  {
    // The inner block ends the painter before the page is handed to the scan.
    QPainter painter(&page);
    painter.drawImage(QPoint(40, 29800), foot);
  }
  // result() blocks until the worker is done.
  const auto outcome = SensitiveScanner::scan(page).result();
  ASSERT_TRUE(outcome) << int(outcome.error());
  ASSERT_EQ(outcome->size(), 1u);
  EXPECT_EQ(outcome->front().text, "ops@example.net");
  // The address is drawn about 10 pixels below 29800, so this holds only if the box is given in
  // the whole page's coordinates.
  EXPECT_GT(outcome->front().box.minY(), 29780);
}

}  // namespace
}  // namespace tovi
