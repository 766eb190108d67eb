/*
 * Checks the parts of the snapshot mode that can be tested without starting it: the output folder
 * taken from the arguments, the report's first line, the name of its settings suite, and the demo
 * marks drawn on the editor's picture. Each is a function of its arguments, so the tests need no
 * fixture. The marks are compared with a table of design values at two scales, which shows both
 * what grows with the scale and what stays fixed.
 */
#include "Tovi/Snapshot/SnapshotMode.h"

#include "ToviKit/Model/RGBA.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Only the argument right after the flag counts. A flag at the end or a path before it gives no
// folder, and of two flags the first wins. A relative path is joined to the working folder and
// cleaned: "../shots/" climbs one level and loses its trailing slash.
TEST(SnapshotModeFolder, TakesTheFirstFlagsFolderResolvedAgainstTheWorkingFolder) {
  struct Case {
    QStringList arguments;
    std::optional<QString> folder;
  };
  const Case cases[] = {
      {{"pictavo", "--snapshot-windows", "/out"}, QStringLiteral("/out")},
      {{"pictavo", "--snapshot-windows"}, std::nullopt},
      {{"pictavo", "/out", "--snapshot-windows"}, std::nullopt},
      {{"pictavo"}, std::nullopt},
      {{"pictavo", "--snapshot-windows", "/one", "--snapshot-windows", "/two"}, QStringLiteral("/one")},
      {{"pictavo", "--snapshot-windows", "shots"}, QStringLiteral("/home/ann/work/shots")},
      {{"pictavo", "--snapshot-windows", "../shots/"}, QStringLiteral("/home/ann/shots")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SnapshotMode::folder(c.arguments, QStringLiteral("/home/ann/work")), c.folder) << c.arguments.join(' ').toStdString();
}

// A whole scale keeps one decimal, as in 1.0, while 1.25 keeps both of its digits.
TEST(SnapshotModeScreenLine, GivesTheSizeInPointsTheScaleWithItsFractionAndTheSystem) {
  EXPECT_EQ(SnapshotMode::screenLine({1600, 1000}, 1.0, QStringLiteral("Debian GNU/Linux 13 (trixie)")),
            QStringLiteral("screen 1600×1000 pt, scale 1.0, Debian GNU/Linux 13 (trixie)"));
  EXPECT_EQ(SnapshotMode::screenLine({1440, 900}, 2.0, QStringLiteral("Fedora Linux 41")),
            QStringLiteral("screen 1440×900 pt, scale 2.0, Fedora Linux 41"));
  EXPECT_EQ(SnapshotMode::screenLine({1280, 800}, 1.25, QStringLiteral("Linux")),
            QStringLiteral("screen 1280×800 pt, scale 1.25, Linux"));
  // A product name with "%" is taken as it stands.
  EXPECT_EQ(SnapshotMode::screenLine({800, 600}, 1.5, QStringLiteral("100% Linux %1")),
            QStringLiteral("screen 800×600 pt, scale 1.5, 100% Linux %1"));
}

// The suffix keeps the scratch settings of a snapshot run in a store apart from the user's own.
TEST(SnapshotModeSuite, IsTheApplicationsOwnNameWithSnapshots) {
  EXPECT_EQ(SnapshotMode::suiteName(), QStringLiteral("org.pictavo.Pictavo.snapshots"));
}

TEST(SnapshotModeSampleMarks, AreTheTenDemoMarksWithPositionsAndRelativeWidthsScaled) {
  using Kind = Annotation::Kind;
  // Positions, and the widths and sizes marked "k", are design points times k; the others
  // are absolute.
  struct Row {
    // The two flags say which values grow with k. At 2.0 a counter's font size goes from 24 to 48
    // while its line width stays 6; the arrow's line width goes from 4 to 8 while its font size
    // stays 36.
    Kind kind;
    RGBA colour;
    Point start, end;
    double lineWidth;
    bool lineWidthScales;
    double fontSize;
    bool fontSizeScales;
  };
  const Row rows[] = {
      {Kind::ellipse, RGBA::Green(), {10, 47}, {84, 77}, 3, true, 36, false},
      {Kind::blur, RGBA::Red(), {256, 214}, {572, 240}, 6, false, 36, false},
      {Kind::rectangle, RGBA::Orange(), {190, 244}, {572, 274}, 3, true, 36, false},
      {Kind::arrow, RGBA::Red(), {740, 196}, {580, 254}, 4, true, 36, false},
      {Kind::counter, RGBA::Blue(), {178, 139}, {178, 139}, 6, false, 24, true},
      {Kind::counter, RGBA::Blue(), {178, 259}, {178, 259}, 6, false, 24, true},
      {Kind::highlighter, RGBA::Yellow(), {436, 289}, {536, 289}, 5, true, 36, false},
      {Kind::text, RGBA::Purple(), {600, 300}, {600, 300}, 6, false, 17, true},
      {Kind::magnifier, RGBA::White(), {250, 108}, {352, 210}, 3, true, 36, false},
      {Kind::line, RGBA::Black(), {196, 336}, {470, 336}, 2, true, 36, false},
  };
  for (const double k : {1.0, 2.0}) {
    // The picture's size plays no part.
    const std::vector<Annotation> marks = SnapshotMode::sampleMarks({1000 * k, 700 * k}, k);
    // Even a picture of 10 × 10, smaller than the marks' positions, gets the full set: none is
    // dropped for lying outside.
    EXPECT_EQ(SnapshotMode::sampleMarks({10, 10}, k).size(), marks.size());
    ASSERT_EQ(marks.size(), std::size(rows));
    for (std::size_t i = 0; i < marks.size(); ++i) {
      // The trace counts marks from 1, but the conditions on i below count from 0.
      SCOPED_TRACE(testing::Message() << "k " << k << ", mark " << i + 1);
      const Annotation& mark = marks[i];
      const Row& row = rows[i];
      EXPECT_EQ(mark.kind, row.kind);
      EXPECT_EQ(mark.color, row.colour);
      EXPECT_EQ(mark.start, row.start * k);
      EXPECT_EQ(mark.end, row.end * k);
      EXPECT_EQ(mark.lineWidth, row.lineWidthScales ? row.lineWidth * k : row.lineWidth);
      EXPECT_EQ(mark.fontSize, row.fontSizeScales ? row.fontSize * k : row.fontSize);
      // These exceptions go by position in rows, so a row inserted or moved shifts them. Marks 4
      // and 5 are the counters, numbered 1 and 2; 6 is the highlighter, whose stroke is just its
      // start and end; 7 is the text, the only filled mark.
      EXPECT_EQ(mark.number, i == 4 ? 1 : i == 5 ? 2 : 0);
      const std::vector<Point> points =
          i == 6 ? std::vector<Point>{row.start * k, row.end * k} : std::vector<Point>{};
      EXPECT_EQ(mark.points, points);
      EXPECT_EQ(mark.text, i == 7 ? QStringLiteral("Check before Friday") : QString());
      EXPECT_EQ(mark.filled, i == 7);
      EXPECT_EQ(mark.sensitiveLabel, std::nullopt);
      EXPECT_EQ(mark.textStyle, std::nullopt);
      EXPECT_EQ(mark.smart, std::nullopt);
      EXPECT_FALSE(mark.id.isNull());
    }
  }
  // Fresh marks on every call.
  EXPECT_NE(SnapshotMode::sampleMarks({}, 1)[0].id, SnapshotMode::sampleMarks({}, 1)[0].id);
}

}  // namespace
}  // namespace tovi
