// The face of a toast: its natural size, the width cap, wrapping and the detail's two
// lines.
#include "Tovi/Common/ToastView.h"

#include "Support/ReferencePicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace tovi {
namespace {

const QString shortTitle = QStringLiteral("Copied to the clipboard");
const QString longText = QStringLiteral(
    "The system's screenshot keys are off while this is on. Change it in Settings › Shortcuts. "
    "Then press the keys again and see what happens to the next screenshot you take.");

// Pixels of the toast's green.
int greenPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.green() > 150 && c.red() < 120 && c.blue() < 150) ++count;
    }
  }
  return count;
}

TEST(ToastView, TakesItsNaturalSizeUpToTheCap) {
  const ToastView plain(shortTitle, std::nullopt, QStringLiteral("doc.on.clipboard.fill"));
  EXPECT_EQ(plain.titleLines(), QStringList{shortTitle});
  EXPECT_TRUE(plain.detailLines().isEmpty());
  EXPECT_LT(plain.width(), ToastView::maxWidth);

  const ToastView detailed(shortTitle, QStringLiteral("3 KB"), QStringLiteral("doc.on.clipboard.fill"));
  EXPECT_EQ(detailed.width(), plain.width()) << "a shorter detail leaves the width to the title";
  EXPECT_GT(detailed.height(), plain.height());
  EXPECT_EQ(detailed.detailLines(), QStringList{QStringLiteral("3 KB")});

  // An unknown symbol shows nothing and takes no room.
  const ToastView bare(shortTitle, std::nullopt, QStringLiteral("no.such.symbol"));
  EXPECT_EQ(bare.width(), plain.width() - 18 - 10);
  EXPECT_LE(bare.height(), plain.height());
}

TEST(ToastView, LongTextsWrapAndTheDetailStopsAtFourLines) {
  // Three lines of detail are shown whole: a reason and a whole path fit.
  const ToastView threeLines(shortTitle, longText, QStringLiteral("keyboard"));
  EXPECT_EQ(threeLines.detailLines().join(QLatin1Char(' ')), longText);
  EXPECT_FALSE(threeLines.detailLines().join(QString()).contains(QChar(0x2026)));

  const QString longerText = longText + QLatin1Char(' ') + longText;
  ToastView longDetail(shortTitle, longerText, QStringLiteral("keyboard"));
  EXPECT_TRUE(test::matchesReferencePicture(longDetail.grab().toImage(), QStringLiteral("toast-wrapped")));
  EXPECT_EQ(longDetail.width(), ToastView::maxWidth);
  ASSERT_EQ(longDetail.detailLines().size(), 4);
  EXPECT_TRUE(longerText.startsWith(longDetail.detailLines()[0]));
  EXPECT_TRUE(longDetail.detailLines()[3].endsWith(QChar(0x2026)))
      << longDetail.detailLines()[3].toStdString();

  // The title keeps every word, on as many lines as it needs.
  const ToastView longTitle(longText, std::nullopt, QStringLiteral("keyboard"));
  EXPECT_EQ(longTitle.width(), ToastView::maxWidth);
  EXPECT_GT(longTitle.titleLines().size(), 2);
  EXPECT_EQ(longTitle.titleLines().join(QLatin1Char(' ')), longText);
  EXPECT_GT(longTitle.height(), ToastView(shortTitle, std::nullopt, QStringLiteral("keyboard")).height());

  // A word longer than the line is broken anywhere rather than overflowing.
  const QString word(200, QLatin1Char('W'));
  const ToastView longWord(word, std::nullopt, QStringLiteral("keyboard"));
  EXPECT_EQ(longWord.width(), ToastView::maxWidth);
  EXPECT_EQ(longWord.titleLines().join(QString()), word);
}

TEST(ToastView, DrawsTheSymbolInGreenOnlyWhenItKnowsIt) {
  ToastView known(QStringLiteral("Copied 7 lines of text"),
                  QStringLiteral("Quarterly report draft Send to the design team by Friday"),
                  QStringLiteral("text.viewfinder"));
  const QImage image = known.grab().toImage();
  EXPECT_TRUE(test::matchesReferencePicture(image, QStringLiteral("toast-view")));
  EXPECT_GT(greenPixels(image), 20);

  ToastView unknown(QStringLiteral("Copied 7 lines of text"), std::nullopt, QStringLiteral("no.such.symbol"));
  EXPECT_EQ(greenPixels(unknown.grab().toImage()), 0);
}

}  // namespace
}  // namespace tovi
