/*
 * Checks how a ScrollStitcher joins overlapping frames of a scrolled view into one tall page.
 * Frames built from row ids fix exactly which rows match between two frames; scenes also give the
 * page that a right stitch must equal pixel for pixel. Tables of cases feed three parameterised
 * suites, and single tests cover frame sizes, row hashes, similarity and page ownership. Each test
 * makes its own stitcher and starts it with a first frame that later ones are measured against, so
 * the order of adds matters.
 */
#include "ScrollScenes.h"
#include "ToviKit/Scroll/ScrollStitcher.h"

#include <gtest/gtest.h>
#include <QPainter>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using tovi::ScrollStitcher;
using Outcome = tovi::ScrollStitcher::Outcome;
using tovi::test::firstDifferentRow;
using tovi::test::idRange;
using tovi::test::noiseImage;
using tovi::test::rowsFrame;
using tovi::test::ScrollScene;
namespace ImageOps = tovi::ImageOps;

namespace {

// Far above any page built with it, the tallest being 336 rows, so the limit plays no part outside
// the Limit suite.
constexpr int kLimit = 40000;

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> ids;
  for (const auto& part : parts) ids.insert(ids.end(), part.begin(), part.end());
  return ids;
}

// Rows that were not in the reference frame.
std::vector<int> fresh(int count, int first = 1000) { return idRange(first, count); }

TEST(ScrollStitcherTest, EmptyStitcherHasNoPage) {
  ScrollStitcher stitcher(kLimit);
  EXPECT_FALSE(stitcher.result());
  EXPECT_EQ(stitcher.add(QImage()), Outcome::unchanged());
  EXPECT_FALSE(stitcher.result());
  EXPECT_EQ(stitcher.frameCount(), 0);
  EXPECT_EQ(stitcher.resultHeight(), 0);
}

TEST(ScrollStitcherTest, FirstFrameStartsThePage) {
  ScrollStitcher stitcher(kLimit);
  const QImage frame = noiseImage(90, 70, 1);
  EXPECT_EQ(stitcher.add(frame), Outcome::started());
  EXPECT_EQ(stitcher.frameCount(), 1);
  EXPECT_EQ(stitcher.resultHeight(), 70);
  EXPECT_EQ(stitcher.contentHeight(), 70);
  const std::optional<QImage> page = stitcher.result();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->format(), QImage::Format_RGBA8888_Premultiplied);
  EXPECT_EQ(firstDifferentRow(*page, frame), -1);
}

// A second frame against a first frame of rows 0..99. The page must not change unless
// rows were appended; edges settle on the first shift, even when it is refused.
struct SecondFrameCase {
  std::string name;
  std::vector<int> first;
  std::vector<int> second;
  Outcome outcome;
  // The edges expected after the second frame, in rows. They stay 0 for a frame taken as unmoved,
  // even though its rows match in place.
  int header = 0;
  int footer = 0;
};

void PrintTo(const SecondFrameCase& c, std::ostream* os) { *os << c.name; }

class SecondFrame : public testing::TestWithParam<SecondFrameCase> {};

TEST_P(SecondFrame, GivesOutcomeAndEdges) {
  const SecondFrameCase& c = GetParam();
  ScrollStitcher stitcher(kLimit);
  const QImage first = rowsFrame(c.first);
  ASSERT_EQ(stitcher.add(first), Outcome::started());
  EXPECT_EQ(stitcher.add(rowsFrame(c.second)), c.outcome);
  EXPECT_EQ(stitcher.header(), c.header);
  EXPECT_EQ(stitcher.footer(), c.footer);
  if (c.outcome.kind == Outcome::Kind::appended) {
    EXPECT_EQ(stitcher.frameCount(), 2);
    EXPECT_EQ(stitcher.resultHeight(), 100 + c.outcome.rows);
  } else {
    EXPECT_EQ(stitcher.frameCount(), 1);
    EXPECT_EQ(stitcher.resultHeight(), 100);
    EXPECT_EQ(firstDifferentRow(*stitcher.result(), first), -1);
  }
}

// With period 10 each id occurs ten times in 100 rows, so a phase of 3 fits shifts of 3, 13, 23
// and so on, and none can be singled out.
std::vector<int> periodic(int count, int period, int phase) {
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back((i + phase) % period);
  return ids;
}

// Each id equals its row, so a second frame with id i at row y shows a shift of i - y. A negative
// shift, as in MovedDown, is refused.
const std::vector<int> kRows = idRange(0, 100);

// Several cases come in pairs around a threshold: 3 rows voting for a shift are too few and 4
// enough; 5 votes of 21 matched rows miss a quarter and 5 of 20 reach it; 60 of 100 rows in place
// is not yet unchanged and 61 is. In the tie, id 20 at row 0 votes for 20 and id 13 at row 10 for
// 3, four votes each, and 3 wins. Of 60 fixed rows at the top 50 count as header; of 40 at the
// bottom 33 count as footer.
INSTANTIATE_TEST_SUITE_P(
    ScrollStitcherTest, SecondFrame,
    testing::Values(
        SecondFrameCase{"IdenticalFrame", kRows, kRows, Outcome::unchanged()},
        SecondFrameCase{"MovedUp", kRows, join({idRange(5, 95), fresh(5)}), Outcome::appended(5)},
        SecondFrameCase{"MovedDown", kRows, join({fresh(10), idRange(0, 90)}), Outcome::tooFast()},
        SecondFrameCase{"ThreeVotes", kRows, join({idRange(10, 3), fresh(97)}), Outcome::tooFast()},
        SecondFrameCase{"FourVotes", kRows, join({idRange(10, 4), fresh(96)}), Outcome::appended(10)},
        // 5 votes against 5 + 16 and 5 + 15 matched rows (the 15 or 16 rows stay put).
        SecondFrameCase{"VotesUnderAQuarterOfMatched", kRows,
                        join({idRange(10, 5), fresh(75), idRange(80, 16), fresh(4, 2000)}),
                        Outcome::tooFast()},
        SecondFrameCase{"VotesAtAQuarterOfMatched", kRows,
                        join({idRange(10, 5), fresh(75), idRange(80, 15), fresh(5, 2000)}),
                        Outcome::appended(10)},
        SecondFrameCase{"TieTakesSmallerShift", kRows,
                        join({idRange(20, 4), fresh(6), idRange(13, 4), fresh(86, 2000)}),
                        Outcome::appended(3)},
        SecondFrameCase{"SixtyPercentInPlace", kRows, join({idRange(0, 60), fresh(40)}), Outcome::tooFast()},
        SecondFrameCase{"SixtyOnePercentInPlace", kRows, join({idRange(0, 61), fresh(39)}),
                        Outcome::unchanged()},
        SecondFrameCase{"RepeatedPatternHasNoUniqueRows", periodic(100, 10, 0), periodic(100, 10, 3),
                        Outcome::tooFast()},
        SecondFrameCase{"FixedBarAtTop", kRows, join({idRange(0, 10), idRange(15, 85), fresh(5)}),
                        Outcome::appended(5), 10, 0},
        SecondFrameCase{"HeaderAtMostHalfTheView", kRows, join({idRange(0, 60), idRange(65, 35), fresh(5)}),
                        Outcome::appended(5), 50, 0},
        SecondFrameCase{"FooterAtMostAThirdOfTheView", kRows,
                        join({idRange(5, 55), fresh(5), idRange(60, 40)}), Outcome::appended(5), 0, 33},
        SecondFrameCase{"BarsAtBothEnds", kRows,
                        join({idRange(0, 10), idRange(15, 75), fresh(5), idRange(90, 10)}),
                        Outcome::appended(5), 10, 10},
        // Rows 90..93 reappear at the top: a shift of 90, and the footer leaves a
        // scrolling region of exactly 90 rows.
        SecondFrameCase{"ShiftFillsTheScrollingRegion", kRows,
                        join({idRange(90, 4), fresh(86), idRange(90, 10)}), Outcome::tooFast(), 0, 10},
        SecondFrameCase{"ShiftJustInsideTheScrollingRegion", kRows,
                        join({idRange(89, 4), fresh(86), idRange(90, 10)}), Outcome::appended(89), 0, 10}),
    [](const testing::TestParamInfo<SecondFrameCase>& info) { return info.param.name; });

TEST(ScrollStitcherTest, FrameOfAnotherSizeChangesNothing) {
  ScrollStitcher stitcher(kLimit);
  const QImage first = rowsFrame(kRows);
  ASSERT_EQ(stitcher.add(first), Outcome::started());
  // The first two show the page scrolled by 5 rows, which could be appended if their width of 65
  // or height of 99 did not differ from the first frame's.
  for (const QImage& other : {rowsFrame(idRange(5, 100), 65), rowsFrame(idRange(5, 99)), QImage()}) {
    EXPECT_EQ(stitcher.add(other), Outcome::unchanged());
    EXPECT_EQ(stitcher.frameCount(), 1);
    EXPECT_EQ(firstDifferentRow(*stitcher.result(), first), -1);
  }
  // The reference frame is still the first one.
  EXPECT_EQ(stitcher.add(rowsFrame(join({idRange(7, 93), fresh(7)}))), Outcome::appended(7));
}

TEST(ScrollStitcherTest, EdgesSettleOnceEvenWhenTheirFrameIsRefused) {
  ScrollStitcher stitcher(kLimit);
  ASSERT_EQ(stitcher.add(rowsFrame(kRows)), Outcome::started());
  // Four rows vote for a shift of 90, but ten fixed rows at the bottom leave only 90 to scroll, so
  // the frame is refused while the footer settles at 10.
  ASSERT_EQ(stitcher.add(rowsFrame(join({idRange(90, 4), fresh(86), idRange(90, 10)}))), Outcome::tooFast());
  ASSERT_EQ(stitcher.footer(), 10);
  EXPECT_EQ(stitcher.contentHeight(), 90);
  // This frame has no fixed rows at all, yet the settled footer stays.
  EXPECT_EQ(stitcher.add(rowsFrame(join({idRange(6, 94), fresh(6)}))), Outcome::appended(6));
  EXPECT_EQ(stitcher.footer(), 10);
  EXPECT_EQ(stitcher.header(), 0);
  // That is 90 rows of content, 6 new ones and a single footer of 10.
  EXPECT_EQ(stitcher.resultHeight(), 106);
}

// Frames of a scrolling scene at the given steps: every step appends exactly its rows,
// and the page, read after every frame or only at the end, is the scene's page.
struct RebuildCase {
  std::string name;
  // Made when the test runs: text needs the application's fonts.
  std::function<ScrollScene()> scene;
  // Rows scrolled between frames. Each must be above 0, since an unmoved frame appends nothing,
  // and must leave enough overlap for the votes.
  std::vector<int> steps;
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class Rebuild : public testing::TestWithParam<RebuildCase> {};

TEST_P(Rebuild, PageIsExact) {
  const RebuildCase& c = GetParam();
  const ScrollScene scene = c.scene();
  // One pass calls result() between adds and the other not until the last add, since neither way
  // of reading may change the page.
  for (const bool readEveryFrame : {true, false}) {
    SCOPED_TRACE(readEveryFrame ? "read after every frame" : "read at the end");
    ScrollStitcher stitcher(kLimit);
    ASSERT_EQ(stitcher.add(scene.frame(0)), Outcome::started());
    // Pages read on the way, kept to check that later frames leave them alone.
    std::vector<std::pair<int, QImage>> held;
    int offset = 0;
    for (const int step : c.steps) {
      offset += step;
      const int before = stitcher.resultHeight();
      ASSERT_EQ(stitcher.add(scene.frame(offset)), Outcome::appended(step)) << "at offset " << offset;
      EXPECT_EQ(stitcher.resultHeight(), before + step);
      if (readEveryFrame) held.emplace_back(offset, *stitcher.result());
    }
    EXPECT_EQ(stitcher.header(), scene.header.height());
    EXPECT_EQ(stitcher.footer(), scene.footer.height());
    EXPECT_EQ(stitcher.frameCount(), int(c.steps.size()) + 1);
    EXPECT_EQ(firstDifferentRow(*stitcher.result(), scene.expectedPage(offset)), -1);
    // QImage copies share their pixels, so a stitcher that wrote new rows into a page already
    // handed out would be caught here.
    for (const auto& [at, page] : held)
      EXPECT_EQ(firstDifferentRow(page, scene.expectedPage(at)), -1) << "page read at offset " << at;
  }
}

// Different seeds keep bar rows from matching page rows. The 4000 page rows reach past every
// offset in use, and a bar height of 0 gives a null image, which draws nothing.
ScrollScene noiseScene(int width, int frameHeight, int header, int footer) {
  return {noiseImage(width, 4000, 7), noiseImage(width, header, 8), noiseImage(width, footer, 9),
          frameHeight};
}

QImage bar(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(colour);
  return image;
}

// A step of 73 leaves 7 votes out of 27 matched rows, just over a quarter; 74 would leave 6 of 26
// and fall short.
INSTANTIATE_TEST_SUITE_P(
    ScrollStitcherTest, Rebuild,
    testing::Values(
        // A scrolling region of 80 rows: 73 leaves 7 rows to vote against the 20 fixed
        // rows that match in place.
        RebuildCase{"HeaderAndFooter", [] { return noiseScene(120, 100, 12, 8); }, {30, 1, 7, 73, 2, 60, 1}},
        // 96 leaves the 4 votes a shift needs.
        RebuildCase{"NoFixedRows", [] { return noiseScene(64, 100, 0, 0); }, {1, 40, 96, 3, 96}},
        RebuildCase{"TextLinesUnderBars",
                    [] {
                      // The bars leave 140 - 22 - 16 = 102 scrolling rows. Steps of 18 and 36 are
                      // one and two text lines, so blank gaps land on blank gaps and match in
                      // place.
                      return ScrollScene{tovi::test::textPage(320, 3000), bar(320, 22, QColor(40, 60, 90)),
                                         bar(320, 16, QColor(230, 230, 235)), 140};
                    },
                    {17, 33, 1, 5, 60, 18, 36, 2}}),
    [](const testing::TestParamInfo<RebuildCase>& info) { return info.param.name; });

struct LimitCase {
  std::string name;
  int maxHeight;
  int footer;
  std::vector<Outcome> outcomes;  // of frames 20 rows apart
  int pageOffset;                 // the scene offset whose page the result equals
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class Limit : public testing::TestWithParam<LimitCase> {};

TEST_P(Limit, PageStopsAtTheLimit) {
  const LimitCase& c = GetParam();
  const ScrollScene scene = noiseScene(48, 100, 0, c.footer);
  ScrollStitcher stitcher(c.maxHeight);
  ASSERT_EQ(stitcher.add(scene.frame(0)), Outcome::started());
  for (size_t i = 0; i < c.outcomes.size(); ++i)
    EXPECT_EQ(stitcher.add(scene.frame(20 * int(i + 1))), c.outcomes[i]) << "frame " << i + 1;
  // Once full, even an unmoved frame is told so.
  EXPECT_EQ(stitcher.add(scene.frame(20 * int(c.outcomes.size()))), Outcome::full());
  // A limit of 50 does not cut a first frame of 100 rows, hence the larger of the two.
  EXPECT_EQ(stitcher.resultHeight(), std::max(c.maxHeight, 100));
  EXPECT_EQ(firstDifferentRow(*stitcher.result(), scene.expectedPage(c.pageOffset)), -1);
}

// With a limit of 130 the page grows from 100 to 120 rows, then takes 10 of the next 20 and is
// full. The result equals the scene at offset 30 although the last band came from the frame at
// offset 40, so a shortened band must keep its upper rows.
INSTANTIATE_TEST_SUITE_P(
    ScrollStitcherTest, Limit,
    testing::Values(
        LimitCase{
            "LastBandShortened", 130, 0, {Outcome::appended(20), Outcome::appended(10), Outcome::full()}, 30},
        LimitCase{"LastBandShortenedAboveFooter",
                  130,
                  10,
                  {Outcome::appended(20), Outcome::appended(10), Outcome::full()},
                  30},
        LimitCase{"ExactlyAtLimit", 120, 0, {Outcome::appended(20), Outcome::full()}, 20},
        LimitCase{"FirstFrameTallerThanLimit", 50, 0, {Outcome::full(), Outcome::full()}, 0}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

// Two pixels of four bytes take exactly the 8 characters. The fixed value pins the algorithm and
// byte order, which comparing one computed hash with another cannot do.
TEST(ScrollStitcherTest, RowHashIsFnv1a64OfTheRowBytes) {
  // Two pixels have no right margin.
  const std::string bytes = "Scroll!!";
  const ImageOps::Bitmap bitmap(2, 1, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_EQ(ScrollStitcher::rowHashes(bitmap), std::vector<std::uint64_t>{0x69d78f0bca5a9582ull});
}

// The rightmost `margin` columns never count: changing them alone leaves every row hash
// and the page as they were; the column just left of them counts.
TEST(ScrollStitcherTest, RightMarginIsIgnored) {
  // The pairs fit one rule in whole numbers: a quarter of the width, but at most the larger of 12
  // and a fortieth. So 3 gives 0, 40 gives 10, 479 gives 12 because 479 / 40 is only 11, and 2000
  // gives 50.
  const std::vector<std::pair<int, int>> widthAndMargin = {{3, 0},    {20, 5},   {40, 10},  {400, 12},
                                                           {479, 12}, {480, 12}, {800, 20}, {2000, 50}};
  for (const auto& [width, margin] : widthAndMargin) {
    SCOPED_TRACE(width);
    const QImage frame = noiseImage(width, 30, unsigned(width));
    const auto hashesOf = [](const QImage& image) {
      return ScrollStitcher::rowHashes(*ImageOps::Bitmap::fromImage(image));
    };
    QImage marginChanged = frame;
    QImage columnChanged = frame;
    for (int y = 0; y < frame.height(); ++y) {
      for (int x = width - margin; x < width; ++x) marginChanged.setPixel(x, y, qRgb(y, x % 256, 3));
      // Flipping every bit makes sure the colour changes; the OR restores the alpha of 255 that
      // the flip turned to 0.
      columnChanged.setPixel(width - margin - 1, y, ~frame.pixel(width - margin - 1, y) | 0xff000000u);
    }
    EXPECT_EQ(hashesOf(marginChanged), hashesOf(frame));
    const std::vector<std::uint64_t> changed = hashesOf(columnChanged);
    const std::vector<std::uint64_t> original = hashesOf(frame);
    for (size_t y = 0; y < changed.size(); ++y) EXPECT_NE(changed[y], original[y]) << "row " << y;

    ScrollStitcher stitcher(kLimit);
    ASSERT_EQ(stitcher.add(frame), Outcome::started());
    EXPECT_EQ(stitcher.add(marginChanged), Outcome::unchanged());
  }
}

// Two empty lists give 0, with no division by zero, and lists of different length give 0 though
// their first four rows agree. Three of five is 3 / 5, the same double as 0.6, so exact comparison
// holds.
TEST(ScrollStitcherTest, SimilarityIsShareOfRowsInPlace) {
  const std::vector<std::uint64_t> a = {1, 2, 3, 4, 5};
  EXPECT_EQ(ScrollStitcher::similarity({}, {}), 0);
  EXPECT_EQ(ScrollStitcher::similarity(a, {1, 2, 3, 4}), 0);
  EXPECT_EQ(ScrollStitcher::similarity(a, {1, 2, 3, 9, 9}), 0.6);
  EXPECT_EQ(ScrollStitcher::similarity(a, a), 1);
}

// X11 grabs come without alpha and with an undefined fourth byte.
TEST(ScrollStitcherTest, UndefinedFourthByteDoesNotTellRowsApart) {
  const ScrollScene scene = noiseScene(80, 100, 10, 10);
  // The junk factor changes the fourth byte but not the colour: at x = 1 in row 0 the byte is 3 in
  // the first grab and 5 in the second.
  const auto grab = [&](int offset, unsigned junk) {
    QImage image = scene.frame(offset).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) row[x] = (row[x] & 0xffffff) | (((x * junk + y) & 0xff) << 24);
    }
    return image;
  };
  ScrollStitcher stitcher(kLimit);
  ASSERT_EQ(stitcher.add(grab(0, 3)), Outcome::started());
  EXPECT_EQ(stitcher.add(grab(0, 5)), Outcome::unchanged());
  EXPECT_EQ(stitcher.add(grab(25, 7)), Outcome::appended(25));
  EXPECT_EQ(stitcher.header(), 10);
  const QImage page = *stitcher.result();
  EXPECT_EQ(firstDifferentRow(page, scene.expectedPage(25)), -1);
  EXPECT_FALSE(page.convertToFormat(QImage::Format_ARGB32).allGray());  // sanity: real content
  // The page format does have alpha, so a junk byte carried into the page would show as
  // transparency.
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) ASSERT_EQ(qAlpha(page.pixel(x, y)), 255) << x << ',' << y;
}

TEST(ScrollStitcherTest, PagesHandedOutAreOwnedByTheirHolder) {
  const ScrollScene scene = noiseScene(60, 80, 6, 6);
  ScrollStitcher stitcher(kLimit);
  ASSERT_EQ(stitcher.add(scene.frame(0)), Outcome::started());
  ASSERT_EQ(stitcher.add(scene.frame(9)), Outcome::appended(9));
  QImage first = *stitcher.result();
  // Unchanged page: the same image again, so observers can tell nothing changed.
  EXPECT_EQ(stitcher.result()->cacheKey(), first.cacheKey());
  ASSERT_EQ(stitcher.add(scene.frame(9)), Outcome::unchanged());
  EXPECT_EQ(stitcher.result()->cacheKey(), first.cacheKey());
  // Painting over a handed-out page leaves the stitcher's page alone.
  QPainter(&first).fillRect(first.rect(), Qt::red);
  EXPECT_EQ(firstDifferentRow(*stitcher.result(), scene.expectedPage(9)), -1);
  // From offset 9 to 20 is 11 rows. Had the red paint reached the stitcher's pixels, it would show
  // in this longer page too.
  ASSERT_EQ(stitcher.add(scene.frame(20)), Outcome::appended(11));
  EXPECT_EQ(firstDifferentRow(*stitcher.result(), scene.expectedPage(20)), -1);
  // A page outlives its stitcher.
  std::optional<ScrollStitcher> doomed(std::in_place, kLimit);
  doomed->add(scene.frame(0));
  doomed->add(scene.frame(30));
  const QImage kept = *doomed->result();
  doomed.reset();
  // The stitcher is gone, so the page must hold its pixels itself; a mere view into the stitcher's
  // memory would dangle here.
  EXPECT_EQ(firstDifferentRow(kept, scene.expectedPage(30)), -1);
}

}  // namespace
