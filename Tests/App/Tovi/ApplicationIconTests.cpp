// The application's icon where windows keep a band for it: onboarding's welcome page, What's
// New and the About page show the icon the launch gives the application.
#include "Support/FakeOnboardingDesktop.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/ShortcutSettings.h"
#include "Tovi/Common/Updater.h"
#include "Tovi/Icons/Brand.h"
#include "Tovi/Onboarding/OnboardingModel.h"
#include "Tovi/Onboarding/OnboardingSettings.h"
#include "Tovi/Onboarding/OnboardingView.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/Settings/AboutPane.h"
#include "Tovi/WhatsNew/WhatsNewView.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tovi {
namespace {

// The application's icon for as long as it lives, as ToviMain sets it.
class WithApplicationIcon {
 public:
  WithApplicationIcon() { QApplication::setWindowIcon(Brand::applicationIcon()); }
  ~WithApplicationIcon() { QApplication::setWindowIcon(QIcon()); }
};

// The picture of `window` where its `side` x `side` icon band lies; null when it has none.
QImage band(QWidget& window, int side) {
  QLabel* found = nullptr;
  for (QLabel* label : window.findChildren<QLabel*>())
    if (label->size() == QSize(side, side)) found = label;
  if (!found) return {};
  const QImage picture = window.grab().toImage();
  const QPoint at = found->mapTo(&window, QPoint(0, 0)) * picture.devicePixelRatio();
  return picture.copy(QRect(at, QSize(side, side) * picture.devicePixelRatio()));
}

// The share of the band's pixels that are the icon's blue tile, and whether its middle is
// the white dot.
double blueShare(const QImage& band) {
  int blue = 0;
  for (int y = 0; y < band.height(); ++y)
    for (int x = 0; x < band.width(); ++x) {
      const QRgb p = band.pixel(x, y);
      blue += qBlue(p) >= 200 && qBlue(p) - qRed(p) >= 60;
    }
  return double(blue) / (band.width() * band.height());
}
bool whiteMiddle(const QImage& band) {
  const QColor middle = band.pixelColor(band.width() / 2, band.height() / 2);
  return middle.red() >= 245 && middle.green() >= 245 && middle.blue() >= 245;
}

TEST(ApplicationIcon, ShowsInTheBandsOfWelcomeWhatsNewAndAbout) {
  const WithApplicationIcon icon;
  test::ScratchPreferences prefs;
  const auto settings = PreferenceViews::onboarding(*prefs);
  test::FakeOnboardingDesktop desktop;
  OnboardingModel model(OnboardingModel::Step::welcome, *settings, desktop);
  Updater updater({}, [] { return nullptr; });
  updater.start();

  const struct {
    const char* window;
    std::function<std::unique_ptr<QWidget>()> make;
    int side;
    // The page's size in the settings window; the other two have sizes of their own.
    QSize size;
  } cases[] = {
      {"welcome", [&] { return std::make_unique<OnboardingView>(model); }, 112, {}},
      {"whats-new", [&] { return std::make_unique<WhatsNewView>(settings->shortcuts(), [] {}); }, 76, {}},
      {"about", [&] { return std::make_unique<AboutPane>(updater, QVariantMap()); }, 72, {560, 420}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    const std::unique_ptr<QWidget> window = c.make();
    if (c.size.isEmpty())
      window->adjustSize();
    else
      window->resize(c.size);
    const QImage shown = band(*window, c.side);
    ASSERT_FALSE(shown.isNull()) << "no band for the icon";
    // The tile fills most of the band (its margin and the white frame the rest).
    EXPECT_GT(blueShare(shown), 0.5);
    EXPECT_TRUE(whiteMiddle(shown));
  }
}

}  // namespace
}  // namespace tovi
