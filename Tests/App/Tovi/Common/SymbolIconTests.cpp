/*
 * Checks the symbol drawings from name to pixels: a fixed list of names is compared with the names
 * that can be drawn, and each is then rendered, measured and wrapped as an icon. Names outside the
 * list must give nothing through each of the lookups. The remaining tests cover the sharing of
 * icons by name and size, and single pixels of two symbols, where a cut-out has to be fully clear
 * and a tint has to keep its exact colour.
 */
#include "IconTestSupport.h"

#include "Tovi/Common/SymbolIcon.h"

#include <gtest/gtest.h>

using namespace tovi;

namespace {

// Every symbol name that toasts, menus, toolbars and settings rows ask for.
const char* const requiredNames[] = {
    "arrow.counterclockwise", "arrow.down.circle", "arrow.down.circle.fill", "arrow.down.doc",
    "arrow.down.right.and.arrow.up.left", "arrow.triangle.2.circlepath", "arrow.uturn.backward",
    "arrow.uturn.backward.circle", "arrow.uturn.forward", "bell.badge", "bold", "checkmark",
    "checkmark.circle.fill", "checkmark.seal.fill", "checkmark.shield.fill", "command", "cursorarrow",
    "cursorarrow.click.2", "doc.on.clipboard", "doc.on.clipboard.fill", "dock.rectangle",
    "exclamationmark.triangle.fill", "eye.slash.fill", "eyedropper", "film", "folder", "folder.fill",
    "gearshape.fill", "hand.raised.fill", "info", "info.circle.fill", "italic", "keyboard",
    "keyboard.fill", "lock.fill", "magnifyingglass", "menubar.dock.rectangle", "mic.fill", "mic.slash",
    "mic.slash.fill", "paperplane", "paperplane.fill", "pause.fill", "photo", "photo.on.rectangle.angled",
    "photo.stack", "photo.stack.fill", "power", "rectangle.dashed.badge.record", "scissors",
    "slider.horizontal.3", "speaker.slash", "speaker.wave.2.fill", "speedometer", "square", "square.fill",
    "square.resize", "stop.fill", "strikethrough", "text.aligncenter", "text.alignleft", "text.alignright",
    "text.magnifyingglass", "text.viewfinder", "textformat.size.smaller", "trash", "underline",
    "video.fill", "xmark.circle.fill",
};

}  // namespace

TEST(SymbolIcon, EveryNameTheProgramUsesIsDrawnInsideItsBox) {
  QStringList required;
  for (const char* name : requiredNames) required << QString::fromLatin1(name);
  // The lists are compared in order, so this one is sorted to match. The comparison works both
  // ways: a listed name without a drawing fails, and so does a drawing whose name is not listed.
  required.sort();
  EXPECT_EQ(SymbolIcon::names(), required);

  for (const QString& name : required) {
    SCOPED_TRACE(name.toStdString());
    // This stops the test on a missing name, because the drawing is dereferenced below.
    ASSERT_TRUE(SymbolIcon::contains(name));
    for (qreal scale : {1.0, 2.0}) {
      const QImage image = SymbolIcon::render(name, 18, scale);
      ASSERT_EQ(image.size(), QSize(int(18 * scale), int(18 * scale)));
      // The least coverage grows with the area: more than 12 pixels at scale 1 and more than 48 at
      // scale 2, where the image is 36 by 36. An empty or nearly empty drawing fails.
      EXPECT_GT(test::coveredPixels(image), int(12 * scale * scale));
    }
    EXPECT_FALSE(test::drawsOutsideBox(*SymbolIcon::drawing(name)));
    const QIcon icon = SymbolIcon::image(name, 18);
    EXPECT_TRUE(icon.isMask());
    EXPECT_EQ(icon.name(), name);
  }
}

TEST(SymbolIcon, UnknownNamesGiveNoImage) {
  // Most of these are near misses: a trailing space, a capital letter, and the beginning of
  // "doc.on.clipboard". A lookup that trimmed, ignored case or matched prefixes would find them.
  for (const char* name : {"", "keyboard ", "Keyboard", "doc.on", "not.a.symbol"}) {
    SCOPED_TRACE(name);
    const QString text = QString::fromLatin1(name);
    EXPECT_FALSE(SymbolIcon::contains(text));
    EXPECT_FALSE(SymbolIcon::drawing(text));
    EXPECT_TRUE(SymbolIcon::image(text, 18).isNull());
    EXPECT_TRUE(SymbolIcon::render(text, 18, 1).isNull());
  }
}

TEST(SymbolIcon, SameNameAndSizeGiveTheSameIcon) {
  const QIcon a = SymbolIcon::image(u"keyboard", 18);
  // Equal cache keys mean that both icons share their contents, which is stricter than looking
  // alike. A change of size or of name has to give another key.
  EXPECT_EQ(a.cacheKey(), SymbolIcon::image(u"keyboard", 18).cacheKey());
  EXPECT_NE(a.cacheKey(), SymbolIcon::image(u"keyboard", 13).cacheKey());
  EXPECT_NE(a.cacheKey(), SymbolIcon::image(u"keyboard.fill", 18).cacheKey());
}

TEST(SymbolIcon, CutOutsAreClearAndTintKeepsOnlyTheColour) {
  // A filled circle with its mark cut out: the disc is opaque, the mark is a hole.
  const QImage check = SymbolIcon::render(u"checkmark.circle.fill", 36, 1, QColor(52, 199, 89));
  EXPECT_EQ(test::alphaAt(check, 3, 9), 255);
  EXPECT_EQ(test::alphaAt(check, 7.9, 11.9), 0);
  // With 36 pixels across 18 units, pixel (6, 18) is the point (3, 9) found opaque above. At full
  // alpha the tint reads back unmixed.
  EXPECT_EQ(QColor::fromRgba(check.pixel(6, 18)).rgb(), QColor(52, 199, 89).rgb());
  // The slash of a slashed symbol keeps a clear margin on both sides.
  const QImage mic = SymbolIcon::render(u"mic.slash.fill", 72, 1);
  EXPECT_EQ(test::alphaAt(mic, 9, 8.75), 255);     // on the slash
  EXPECT_EQ(test::alphaAt(mic, 8.06, 9.64), 0);    // 1.3 units beside it, inside the capsule
  EXPECT_EQ(test::alphaAt(mic, 7, 10), 255);       // the capsule further off
}
