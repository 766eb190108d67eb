/*
 * Exercises the scrolling capture's widgets in-process, with no capture running. The tests write
 * to a ScrollingModel and check which signals it sends, or what a ScrollingPanel built on it then
 * displays. The panel tests share a fixture that resets the model and shows the panel first, so
 * each begins without a page and with the default status. The border test needs no model: it
 * compares the border window's mask with its drawn line, pixel by pixel.
 */
#include "Tovi/Scrolling/ScrollingPanel.h"

#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Scrolling/ScrollBorder.h"
#include "Tovi/Scrolling/ScrollingModel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegion>

namespace tovi {
namespace {

TEST(ScrollingModel, ResetClearsThePageKeepsTheControllerAndSignalsOnlyRealChanges) {
  ScrollingModel model;
  QImage page(10, 20, QImage::Format_RGB32);
  page.fill(Qt::red);
  // The pointer is only handed over and compared, so any non-null address serves; dereferencing it
  // would be undefined behaviour.
  auto* controller = reinterpret_cast<ScrollingCaptureController*>(&model);  // never called
  model.setController(controller);
  model.setPreview(page);
  model.setHeight(20);
  model.setAutoScrolling(true);

  // Connected only after the first round of setters, so the counters see just the repeated values
  // below.
  int previews = 0, heights = 0, statuses = 0, flags = 0, controllers = 0;
  QObject::connect(&model, &ScrollingModel::previewChanged, [&] { ++previews; });
  QObject::connect(&model, &ScrollingModel::heightChanged, [&] { ++heights; });
  QObject::connect(&model, &ScrollingModel::statusChanged, [&] { ++statuses; });
  QObject::connect(&model, &ScrollingModel::autoScrollingChanged, [&] { ++flags; });
  QObject::connect(&model, &ScrollingModel::controllerChanged, [&] { ++controllers; });
  // This QImage still shares its data with the one set before, so it counts as unchanged, unlike
  // the deep copy further down.
  model.setPreview(page);
  model.setHeight(20);
  model.setStatus({});
  model.setAutoScrolling(true);
  model.setController(controller);
  EXPECT_EQ(previews + heights + statuses + flags, 0);
  // The controller is the exception: setting the same pointer again still signals, which is why it
  // stays out of the sum above.
  EXPECT_EQ(controllers, 1);
  // Another picture with the same pixels is a change.
  model.setPreview(page.copy());
  EXPECT_EQ(previews, 1);

  model.reset();
  EXPECT_TRUE(model.preview().isNull());
  EXPECT_EQ(model.height(), 0);
  EXPECT_EQ(model.status(), "Scroll down slowly…");
  EXPECT_FALSE(model.autoScrolling());
  EXPECT_EQ(model.controller(), controller);
}

class ScrollingPanelView : public ::testing::Test {
 protected:
  ScrollingPanelView() {
    model.reset();
    panel.resize(240, 320);
    // A child widget's isVisible() is false until its window is shown, so the height label's
    // checks depend on this.
    panel.show();
  }

  // Declared before the panel, which is built on it, so that it is also destroyed after the panel.
  ScrollingModel model;
  ScrollingPanel panel{model, true};
};

TEST_F(ScrollingPanelView, BeforeTheFirstRowsASymbolAndNoHeightThenThePageAndItsHeight) {
  EXPECT_FALSE(panel.showsPage());
  EXPECT_FALSE(panel.heightLabel()->isVisible());
  EXPECT_EQ(panel.statusLabel()->text(), "Scroll down slowly…");

  QImage page(64, 130, QImage::Format_RGB32);
  page.fill(Qt::darkCyan);
  model.setPreview(page);
  model.setHeight(130);
  EXPECT_TRUE(panel.showsPage());
  EXPECT_TRUE(panel.heightLabel()->isVisible());
  EXPECT_EQ(panel.heightLabel()->text(), "130 px");
}

TEST_F(ScrollingPanelView, TheAutoScrollButtonReadsStopWithThePauseSymbolExactlyWhileOn) {
  // Cache keys match only if asking for the same symbol at the same size gives back the same
  // cached picture, hence the size taken from the button itself.
  const auto symbol = [&](const char* name) {
    return SymbolIcon::image(QString::fromLatin1(name), panel.autoScrollButton()->iconSize().width()).cacheKey();
  };
  QPushButton* button = panel.autoScrollButton();
  EXPECT_EQ(button->text(), "Auto-scroll");
  EXPECT_EQ(button->icon().cacheKey(), symbol("arrow.down.circle"));
  model.setAutoScrolling(true);
  EXPECT_EQ(button->text(), "Stop");
  EXPECT_EQ(button->icon().cacheKey(), symbol("pause.fill"));
  model.setAutoScrolling(false);
  EXPECT_EQ(button->text(), "Auto-scroll");
  EXPECT_EQ(button->icon().cacheKey(), symbol("arrow.down.circle"));
}

TEST_F(ScrollingPanelView, ALongStatusWrapsOntoFurtherLinesInsteadOfBeingCut) {
  model.setStatus(QStringLiteral("Too fast — scroll back a little and go slower"));
  QLabel* status = panel.statusLabel();
  // Lays out at once; otherwise the new height would wait for the event loop, which does not run
  // here.
  panel.layout()->activate();
  const int line = status->fontMetrics().height();
  EXPECT_GE(status->height(), 2 * line);
  // The height that wrapping needs at the label's actual width; anything less would cut the last
  // line.
  EXPECT_GE(status->height(), status->heightForWidth(status->width()));
  EXPECT_EQ(panel.width(), 240);
  EXPECT_LE(status->width(), 240 - 2 * ScrollingPanel::margin);
}

TEST_F(ScrollingPanelView, ButtonsWithoutAControllerDoNothing) {
  panel.autoScrollButton()->click();
  panel.cancelButton()->click();
  panel.doneButton()->click();
  EXPECT_FALSE(model.autoScrolling());
}

TEST(ScrollBorder, ItsDashesLieOneToThreePointsOutsideTheAreaWhichItsWindowLeavesUncovered) {
  // An area of 200 x 100 points at (4, 4) of the border window.
  ScrollBorder border(true);
  // The area plus 4 points on each side: 200 + 8 by 100 + 8.
  border.resize(208, 108);
  border.show();
  const QRect area(4, 4, 200, 100);
  const QRegion ring = border.mask();
  EXPECT_FALSE(ring.intersects(area));

  const QImage drawn = border.line();
  const auto painted = [&](int x, int y) { return qAlpha(drawn.pixel(x, y)) > 0; };
  int dashes = 0, gaps = 0;
  // Stays clear of the corners, where the side dashes would mix in. The 188 columns hold 14 whole
  // 13-point periods and 6 columns more, so 113 to 118 are dashes: a share of 0.60 to 0.63 around
  // 8/13.
  for (int x = 10; x < 198; ++x) {
    // The window shows the dashes and nothing else (its gaps would be black without a
    // compositor).
    EXPECT_EQ(ring.contains(QPoint(x, 2)), painted(x, 2)) << x;
    EXPECT_FALSE(ring.contains(QPoint(x, 0))) << x;
    // Nothing on the window's outermost point nor inside the area.
    EXPECT_FALSE(painted(x, 0)) << x;
    EXPECT_FALSE(painted(x, 4)) << x;
    // Row 103 is the area's last (4 + 100 - 1) and row 107 the window's last.
    EXPECT_FALSE(painted(x, 103)) << x;
    EXPECT_FALSE(painted(x, 107)) << x;
    (painted(x, 2) ? dashes : gaps)++;
  }
  // 8-point dashes and 5-point gaps along the top.
  EXPECT_NEAR(double(dashes) / (dashes + gaps), 8.0 / 13, 0.08);
}

}  // namespace
}  // namespace tovi
