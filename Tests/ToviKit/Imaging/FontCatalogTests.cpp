/*
 * Checks how fonts are looked up by PostScript name, turned italic, given another weight and
 * sized, then how the bundled font files are listed and registered. The checks read a chosen font
 * back through its PostScript name or QFontInfo, so they judge the face that serves, not just the
 * request. The FontCatalog tests need the test fonts to be registered already. Both BundledFonts
 * tests empty Qt's set of application fonts, which the whole process shares, so a test placed
 * after them cannot count on those fonts.
 */
#include "ToviKit/Imaging/BundledFonts.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace FontCatalog = tovi::FontCatalog;
namespace BundledFonts = tovi::BundledFonts;

TEST(FontCatalog, FindsFacesByPostScriptName) {
  for (const char* name : {"Caveat-Regular", "Caveat-Bold", "Inter-Black", "Inter-SemiBoldItalic", "DejaVuSerif",
                           "DejaVuSansMono-Oblique"}) {
    const auto font = FontCatalog::fontWithPostScriptName(QLatin1String(name), 30);
    ASSERT_TRUE(font) << name;
    EXPECT_EQ(FontCatalog::postScriptName(*font), QLatin1String(name));
    EXPECT_EQ(QFontInfo(*font).pixelSize(), 30);
    // A second lookup comes from the remembered faces, at its own size.
    const auto again = FontCatalog::fontWithPostScriptName(QLatin1String(name), 12);
    ASSERT_TRUE(again);
    EXPECT_EQ(FontCatalog::postScriptName(*again), QLatin1String(name));
    EXPECT_EQ(QFontInfo(*again).pixelSize(), 12);
  }
  // Near misses give nothing rather than a substitute: an absent style, the wrong case, an empty
  // name, a style without a family. A bare family name is no general shortcut either:
  // "DejaVuSerif" above is found, "Inter" is not.
  for (const char* name : {"Noteworthy-Light", "Caveat-Heavy", "caveat-regular", "", "-Bold", "Inter"}) {
    EXPECT_EQ(FontCatalog::fontWithPostScriptName(QLatin1String(name), 20), std::nullopt) << name;
  }
}

TEST(FontCatalog, ItalicCopyOnlyWhenARealItalicOrObliqueFaceServes) {
  using FontCatalog::Weight;
  // Heavy resolves to Inter's ExtraBold, not to its Black face, which the first test shows is
  // present too.
  const auto inter = FontCatalog::italicCopy(FontCatalog::systemFont(20, Weight::heavy));
  ASSERT_TRUE(inter);
  EXPECT_EQ(FontCatalog::postScriptName(*inter), QStringLiteral("Inter-ExtraBoldItalic"));
  // A slanted face named Oblique counts as much as one named Italic.
  const auto mono = FontCatalog::italicCopy(FontCatalog::monospacedSystemFont(20, Weight::regular));
  ASSERT_TRUE(mono);
  EXPECT_EQ(FontCatalog::postScriptName(*mono), QStringLiteral("DejaVuSansMono-Oblique"));
  // A face found by name keeps its weight in the italic copy.
  const auto semibold = FontCatalog::italicCopy(*FontCatalog::fontWithPostScriptName("Inter-SemiBold", 20));
  ASSERT_TRUE(semibold);
  EXPECT_EQ(FontCatalog::postScriptName(*semibold), QStringLiteral("Inter-SemiBoldItalic"));

  EXPECT_EQ(FontCatalog::italicCopy(*FontCatalog::fontWithPostScriptName("Caveat-Regular", 20)), std::nullopt);
}

TEST(FontCatalog, FaceWeightRoundsToTheNearestHundredOfTheSameFamily) {
  const QFont caveat = *FontCatalog::fontWithPostScriptName("Caveat-Regular", 20);
  // 560 rounds to 600, the SemiBold face; 449 rounds down to 400, the regular one. The 500 and 900
  // below show that a missing weight yields nothing instead of falling back to a neighbour such as
  // 400 or 600.
  EXPECT_EQ(FontCatalog::postScriptName(*FontCatalog::withFaceWeight(caveat, 560)), QStringLiteral("Caveat-SemiBold"));
  EXPECT_EQ(FontCatalog::postScriptName(*FontCatalog::withFaceWeight(caveat, 700)), QStringLiteral("Caveat-Bold"));
  EXPECT_EQ(FontCatalog::postScriptName(*FontCatalog::withFaceWeight(caveat, 449)), QStringLiteral("Caveat-Regular"));
  // The test fonts have no medium face of the family, nor a black one.
  EXPECT_EQ(FontCatalog::withFaceWeight(caveat, 500), std::nullopt);
  EXPECT_EQ(FontCatalog::withFaceWeight(caveat, 900), std::nullopt);
}

TEST(FontCatalog, PixelSizesAreWholeAndBounded) {
  EXPECT_EQ(FontCatalog::pixelSize(20.4), 20);
  // A half rounds up. The result then stays within 1 to 8192, so 0.2, which would round to 0,
  // gives 1, as do negative sizes and NaN.
  EXPECT_EQ(FontCatalog::pixelSize(20.5), 21);
  EXPECT_EQ(FontCatalog::pixelSize(0.2), 1);
  EXPECT_EQ(FontCatalog::pixelSize(-5), 1);
  EXPECT_EQ(FontCatalog::pixelSize(std::nan("")), 1);
  EXPECT_EQ(FontCatalog::pixelSize(1e300), 8192);
  // Making a font applies the same upper bound, not only the helper.
  EXPECT_EQ(QFontInfo(FontCatalog::systemFont(1e300, FontCatalog::Weight::regular)).pixelSize(), 8192);
}

TEST(FontCatalog, XHeightScalesWithSize) {
  const double small = FontCatalog::xHeight(FontCatalog::systemFont(20, FontCatalog::Weight::regular));
  const double large = FontCatalog::xHeight(FontCatalog::systemFont(40, FontCatalog::Weight::regular));
  // 20 * 0.55 is 11, so 9.5 to 12.5 passes.
  EXPECT_NEAR(small, 20 * 0.55, 1.5);  // Inter's x-height is about 0.55 em
  EXPECT_NEAR(large, 2 * small, 1);
}

TEST(BundledFonts, ResourcesHoldTheHandwritingFacesAndTheirLicence) {
  // The test fonts already hold these families; registering them again is harmless.
  EXPECT_TRUE(BundledFonts::registerAll().contains(QStringLiteral("Caveat")));
  const QDir folder(BundledFonts::folder());
  QFontDatabase::removeAllApplicationFonts();
  // Comparing the whole sorted list makes an extra file fail as well as a missing one.
  EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
            (QStringList{"Caveat-Bold.ttf", "Caveat-OFL.txt", "Caveat-Regular.ttf", "Caveat-SemiBold.ttf"}));
  QFile licence(folder.filePath(QStringLiteral("Caveat-OFL.txt")));
  ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
  EXPECT_TRUE(licence.readAll().contains("SIL Open Font License"));
}

TEST(BundledFonts, RegisterFolderSkipsWhatIsNoFont) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The new file name shares nothing with the family, so "Caveat" below can only come from the
  // font's own data.
  ASSERT_TRUE(QFile::copy(BundledFonts::folder() + "/Caveat-Bold.ttf", dir.filePath("Hand.ttf")));
  QFile junk(dir.filePath("Broken.ttf"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a font");
  // Closing flushes the junk to disk before the folder is scanned.
  junk.close();
  EXPECT_EQ(BundledFonts::registerFolder(dir.path()), QStringList{QStringLiteral("Caveat")});
  // A folder that does not exist gives an empty list.
  EXPECT_EQ(BundledFonts::registerFolder(dir.filePath("missing")), QStringList());
  // The registered file goes with the folder: later tests in this process must not find it.
  QFontDatabase::removeAllApplicationFonts();
}
